#pragma once

// CVosmarkProfman: the Outlook profiles the engine makes and deletes, through the
// ProfMan objects ("ProfMan.Profiles", "ProfMan.PropertyBag") of the Outlook
// layer. A PST job logs on with a temporary profile that is deleted right after
// the logon; an Exchange job whose record names no profile logs on with one that
// the engine deletes when it ends. Every profile made here is named by a new GUID
// text, so it never meets a user's own profile.
//
// A caller makes one object on its stack for one operation. The create
// operations set the error text to "" first and to the reason of a failure; a
// profile whose creation fails after it was added is removed again, so a failed
// operation leaves no profile and an empty profile name.

#include "platform/outlook/dispatch.h"

#include <QString>

#include <cstdint>

class CVosmarkProfman
{
public:
    // programFolder: the folder of the template "Personal Folders.pst"; by
    // default the engine program's own.
    explicit CVosmarkProfman(QString programFolder = QString());
    virtual ~CVosmarkProfman() = default;
    CVosmarkProfman(const CVosmarkProfman &) = delete;
    CVosmarkProfman &operator=(const CVosmarkProfman &) = delete;

    // A new profile with a "MSPST MS" service ("Personal Folders"). The PST
    // path is not written into the profile: the logon opens the file itself.
    // When the template lies beside the program and no file exists at the PST
    // path, the template is copied there; an existing file is never replaced.
    // 1 when made, 0 otherwise.
    int CreatePstProfile(const QString &pstPath, QString &profileName, QString &errorText, int parentWindow);
    // A new profile with a "MSEMS" service ("Microsoft Exchange") for the
    // mailbox of the user on the server. 1 when made, 0 otherwise.
    int CreateExchangeProfile(const QString &userName, const QString &server, QString &profileName,
                              QString &errorText, int parentWindow);
    // The same, configured for RPC over HTTP; manualProfileFlag is passed on as
    // the flags of the service's configure call. 1 when made, 0 otherwise.
    int CreateExchangeHttpProfile(const QString &userName, const QString &server, QString &profileName,
                                  QString &errorText, int parentWindow, std::uint8_t manualProfileFlag);
    // Deletes the first profile whose name equals the given one exactly, found
    // and removed in one step under the profile store's lock, so engines that
    // make and delete profiles at once never remove each other's; a missing
    // profile is no error. 0, with the reason in *errorText, when the
    // profiles cannot be reached or changed; else 1.
    int DeleteProfile(const QString &profileName, QString *errorText = nullptr);

    // Writes the unresolved server and user name into every provider of the
    // service (when its configure call was refused).
    void SetProviderProperties(const QString &userName, const QString &server, const outlook::DispatchRef &service);

private:
    // Creates the Profiles object when there is none; false with the text for a
    // missing Outlook (separator between the system's text and the advice).
    bool GetProfiles(QString &errorText, const QString &separator);
    // Steps common to the create operations: a new profile of a new name with the
    // service added. The service, or an empty reference with errorText set.
    outlook::DispatchRef AddProfileWithService(const QString &serviceName, const QString &displayName,
                                               QString &profileName, QString &errorText, int parentWindow,
                                               const QString &separator);
    // Runs configure(service) after the profile was added; on a failure the
    // profile is removed again and the result is 0.
    template <typename Configure>
    int FinishProfile(QString &profileName, QString &errorText, Configure &&configure);

    QString m_strProgramFolder;
    outlook::DispatchRef m_objProfiles;
};

// The text of a new GUID: 38 characters, braces and upper-case hex digits.
QString NewGuidString();
