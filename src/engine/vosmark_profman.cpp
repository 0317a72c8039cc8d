/*
 * Creates and deletes temporary Outlook profiles through the ProfMan automation objects. Each
 * create operation first calls AddProfileWithService, which gets the cached Profiles object, adds
 * a profile under a new GUID name and adds one service to it. The Exchange variants then run their
 * configuration inside FinishProfile, which removes the profile again if the configuration throws.
 * Guarded turns failures into error texts, and the text of a failed object creation is trimmed by
 * systemText and followed by the Outlook advice.
 */
#include "engine/vosmark_profman.h"

#include "engine/error_text.h"
#include "platform/folders/descriptor_io.h"
#include "platform/folders/program_folder.h"
#include "platform/guid/guid.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/profile_tags.h"
#include "platform/outlook/pst_file.h"

#include <QFile>

#include <unistd.h>

using namespace outlook;
namespace tag = outlook::profile_tag;

namespace {

const QString kOutlookAdvice = QStringLiteral("Please make sure Outlook is installed and configured properly.");
const QString kPstTemplateName = QStringLiteral("Personal Folders.pst");

// What the Boolean profile properties receive.
constexpr int kBooleanValue = 384;

// The system's text of a failure, as the profile errors show it: at most 254
// characters, without line breaks and without trailing dots.
QString systemText(const QString &text)
{
    // The text is cut to 254 characters before the line breaks are removed, so the result can be
    // shorter than that; "Access denied.\r\n" becomes "Access denied".
    QString cleaned = text.left(254);
    cleaned.remove(u'\n').remove(u'\r');
    while (cleaned.endsWith(u'.'))
        cleaned.chop(1);
    return cleaned;
}

void putAll(const DispatchRef &section, const std::vector<std::pair<int, Variant>> &values)
{
    // Each value is a separate write in the given order, with no guard of its own.
    for (const auto &[tag, value] : values)
        section.setProperty(dispid::section::Item, { tag }, value);
}

// The template copied into a new file at pstPath, made as the logon opens PST
// files: never over an existing file, nor in a mailbox folder of the site; the
// file takes its name only once the whole copy is on the disk.
void copyPstTemplate(const QString &templatePath, const QString &pstPath)
{
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return;
    // The whole template is read into memory first; if the template cannot be opened, the logon is
    // left to create the file.
    const QByteArray bytes = source.readAll();
    try {
        std::optional<outlook::PstFile> file = outlook::PstFile::open(pstPath, outlook::PstFile::Mode::CreateNew);
        // The file is named only after every byte has been written and synced to disk, so a short
        // write or a failed sync leaves no named file.
        if (ferry::writeAll(file->descriptor(), bytes) == 0 && ::fdatasync(file->descriptor()) == 0)
            file->giveName();
    } catch (const outlook::OutlookError &) {
        // Nothing was made: the logon's open of the file makes a new one, or
        // refuses the path with the same reason.
    }
}

} // namespace

QString NewGuidString()
{
    return ferry::newGuidString();
}

CVosmarkProfman::CVosmarkProfman(QString programFolder)
    : m_strProgramFolder(programFolder.isEmpty() ? ferry::programFolder() : std::move(programFolder))
{
}

bool CVosmarkProfman::GetProfiles(QString &errorText, const QString &separator)
{
    // The Profiles object is created once and reused by every later call on this object.
    if (m_objProfiles)
        return true;
    QString failure;
    if (m_objProfiles.createDispatch(QStringLiteral("ProfMan.Profiles"), &failure))
        return true;
    // With the separator ". ", the text reads as the system's text, then ". ", then the Outlook
    // advice.
    errorText = systemText(failure) + separator + kOutlookAdvice;
    return false;
}

DispatchRef CVosmarkProfman::AddProfileWithService(const QString &serviceName, const QString &displayName,
                                                   QString &profileName, QString &errorText, int parentWindow,
                                                   const QString &separator)
{
    errorText.clear();
    profileName.clear();
    if (!GetProfiles(errorText, separator))
        return {};
    const QString name = NewGuidString();
    DispatchRef profile;
    // The profile name is handed out only after Add has succeeded, so a failure here leaves
    // profileName empty and nothing to delete.
    if (!Guarded([&] { profile = m_objProfiles.invokeMethod(dispid::profiles::Add, { name, false, false, parentWindow }).toDispatch(); },
                 &errorText))
        return {};
    profileName = name;
    DispatchRef service;
    const bool added = Guarded(
        [&] {
            const DispatchRef services = profile.getProperty(dispid::profile::Services).toDispatch();
            service = services.invokeMethod(dispid::services::Add, { serviceName, displayName, false, parentWindow })
                          .toDispatch();
        },
        &errorText);
    // A thrown error has already put its reason in errorText, so only an Add that returned no
    // service needs its own text. In either case, the profile just added is removed and the name
    // is cleared.
    if (added && service)
        return service;
    if (added)
        errorText = QStringLiteral("The service \"%1\" could not be added to the Outlook profile").arg(displayName);
    DeleteProfile(profileName);
    profileName.clear();
    return {};
}

template <typename Configure>
int CVosmarkProfman::FinishProfile(QString &profileName, QString &errorText, Configure &&configure)
{
    // An exception from configure, such as a failed property bag, lands in errorText.
    // DeleteProfile gets no error pointer, so that reason stays in errorText and a failed delete
    // adds nothing to it.
    if (Guarded(std::forward<Configure>(configure), &errorText))
        return 1;
    DeleteProfile(profileName);
    profileName.clear();
    return 0;
}

int CVosmarkProfman::CreatePstProfile(const QString &pstPath, QString &profileName, QString &errorText,
                                      int parentWindow)
{
    const QString separator = QStringLiteral(". ");
    if (!AddProfileWithService(QStringLiteral("MSPST MS"), QStringLiteral("Personal Folders"), profileName, errorText,
                               parentWindow, separator))
        return 0;
    // Without a template, or when the copy fails, the logon creates a new file.
    const QString templatePath = m_strProgramFolder + kPstTemplateName;
    // The program folder is joined to the template name with no separator, so it must end with
    // one. The result is 1 even when the template is missing or the copy fails.
    if (QFile::exists(templatePath))
        copyPstTemplate(templatePath, pstPath);
    return 1;
}

int CVosmarkProfman::CreateExchangeProfile(const QString &userName, const QString &server, QString &profileName,
                                           QString &errorText, int parentWindow)
{
    const DispatchRef service = AddProfileWithService(QStringLiteral("MSEMS"), QStringLiteral("Microsoft Exchange"),
                                                      profileName, errorText, parentWindow, QStringLiteral(". "));
    if (!service)
        return 0;
    return FinishProfile(profileName, errorText, [&] {
        DispatchRef bag;
        QString failure;
        // Throwing here, rather than returning, lets FinishProfile delete the profile with this
        // text as the reason.
        if (!bag.createDispatch(QStringLiteral("ProfMan.PropertyBag"), &failure))
            throw DispatchException(scode::ClassNotRegistered, systemText(failure) + QStringLiteral(". ") + kOutlookAdvice);
        bag.invokeMethod(dispid::propertyBag::Add, { tag::RohFlags, 35 });
        bag.invokeMethod(dispid::propertyBag::Add, { tag::UnresolvedServer, server });
        bag.invokeMethod(dispid::propertyBag::Add, { tag::UnresolvedName, userName });
        // A refused configuration is made good by writing the server and the
        // mailbox into the providers directly.
        if (!Guarded([&] { service.invokeMethod(dispid::service::Configure, { 0, parentWindow, bag }); }))
            SetProviderProperties(userName, server, service);
    });
}

void CVosmarkProfman::SetProviderProperties(const QString &userName, const QString &server, const DispatchRef &service)
{
    DispatchRef providers;
    int count = 0;
    // If the providers or their count cannot be read, nothing is written and the caller is not
    // told.
    if (!Guarded([&] {
            providers = service.getProperty(dispid::service::Providers).toDispatch();
            count = providers.getProperty(dispid::providers::Count).toInt32();
        }))
        return;
    // Providers are indexed from 1 to Count; a provider whose section cannot be read is skipped,
    // and the others still receive the values.
    for (int i = 1; i <= count; ++i) {
        DispatchRef section;
        if (!Guarded([&] {
                section = providers.getProperty(dispid::providers::Item, { i }).toDispatch()
                              .getProperty(dispid::provider::ProfileSection).toDispatch();
            }))
            continue;
        putAll(section, { { tag::UnresolvedServer, server }, { tag::UnresolvedName, userName } });
    }
}

int CVosmarkProfman::CreateExchangeHttpProfile(const QString &userName, const QString &server, QString &profileName,
                                               QString &errorText, int parentWindow, std::uint8_t manualProfileFlag)
{
    // This operation's text of a missing Outlook has no blank after the dot.
    const DispatchRef service = AddProfileWithService(QStringLiteral("MSEMS"), QStringLiteral("Microsoft Exchange"),
                                                      profileName, errorText, parentWindow, QStringLiteral("."));
    if (!service)
        return 0;
    return FinishProfile(profileName, errorText, [&] {
        // The service's own section receives the server before the bag and the providers are
        // filled.
        service.getProperty(dispid::service::ProfileSection).toDispatch()
            .setProperty(dispid::section::Item, { tag::RohServerW }, server);

        DispatchRef bag;
        QString failure;
        if (!bag.createDispatch(QStringLiteral("ProfMan.PropertyBag"), &failure))
            throw DispatchException(scode::ClassNotRegistered, systemText(failure) + QStringLiteral(".") + kOutlookAdvice);
        const std::vector<std::pair<int, Variant>> bagValues = {
            { tag::RohServerW, server },       { tag::DisplayNameA, userName },     { tag::HomeServerW, server },
            { tag::UnresolvedName, userName }, { tag::UnresolvedServer, server },   { tag::RohFlags, 41 },
            { tag::RohProxyAuthScheme, 2 },    { tag::RohProxyPrincipalW, QString() }, { tag::RohProxyServerW, server },
            { tag::ServerFlagB, kBooleanValue }, { tag::ServerFlags, 16640 },
        };
        for (const auto &[tag, value] : bagValues)
            bag.invokeMethod(dispid::propertyBag::Add, { tag, value });

        DispatchRef providers;
        int count = 0;
        // A failure here is ignored and leaves count at 0, so no provider is written and the bag
        // alone configures the service.
        Guarded([&] {
            providers = service.getProperty(dispid::service::Providers).toDispatch();
            count = providers.getProperty(dispid::providers::Count).toInt32();
        });
        for (int i = 1; i <= count; ++i) {
            DispatchRef provider;
            if (!Guarded([&] { provider = providers.getProperty(dispid::providers::Item, { i }).toDispatch(); }))
                continue;
            // These two reads have no inner guard, so one failing provider ends the whole
            // configuration and FinishProfile deletes the profile.
            const int type = provider.getProperty(dispid::provider::ResourceType).toInt32();
            const DispatchRef section = provider.getProperty(dispid::provider::ProfileSection).toDispatch();
            // Store, address book and transport providers each get their own subset of values; any
            // other type receives the full set that also went into the bag.
            switch (type) {
            case kStoreProvider:
                putAll(section, { { tag::DisplayNameA, userName }, { tag::RohServerW, server }, { tag::ServerNameW, server },
                                  { tag::StoreOption, 1 }, { tag::ServerFlagB, kBooleanValue } });
                break;
            case kAddressBookProvider:
                putAll(section, { { tag::RohServerW, server }, { tag::ServerFlagB, kBooleanValue } });
                break;
            case kTransportProvider:
                putAll(section, { { tag::RohServerW, server }, { tag::ServerNameW, server }, { tag::ServerFlagB, kBooleanValue } });
                break;
            default:
                putAll(section, { { tag::DisplayNameA, userName }, { tag::RohServerW, server }, { tag::HomeServerW, server },
                                  { tag::UnresolvedName, userName }, { tag::UnresolvedServer, server },
                                  { tag::RohProxyPrincipalW, QString() }, { tag::RohProxyServerW, server },
                                  { tag::RohProxyAuthScheme, 2 }, { tag::RohFlags, 41 }, { tag::ServerFlagB, kBooleanValue } });
                break;
            }
        }
        // A refused configuration leaves the values written above in place.
        Guarded([&] { service.invokeMethod(dispid::service::Configure, { int(manualProfileFlag), parentWindow, bag }); });
    });
}

int CVosmarkProfman::DeleteProfile(const QString &profileName, QString *errorText)
{
    QString failure;
    // Profiles are reached through the same cached object, which is created here if needed. Either
    // failure returns 0 and fills *errorText only when a pointer was given.
    if (!GetProfiles(failure, QStringLiteral(". "))
        || !Guarded([&] { m_objProfiles.invokeMethod(dispid::profiles::Remove, { profileName }); }, &failure)) {
        if (errorText)
            *errorText = failure;
        return 0;
    }
    return 1;
}
