#pragma once

// What the engine tests share: fresh folders, the profiles of the profile
// store, the folder tree of a PST file and a site with an Exchange directory.

#include <QSet>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable values in the messages of failed expectations.
inline void PrintTo(const QString &text, std::ostream *out)
{
    QString shown = text;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    *out << '"' << shown.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << "{ " << texts.join(QStringLiteral(", ")).toStdString() << " }";
}

namespace enginetest {

// A new, empty folder in the test's sandbox.
QString freshFolder(const QString &name);

// The session logs of the log folder (every text file but the step log), by name.
QSet<QString> sessionLogs();
// The lines of a session log of the log folder (UTF-16LE, CR LF).
QStringList sessionLogLines(const QString &name);

// The names of the user's Outlook profiles.
QStringList profiles();

// Every folder below the top of the PST file's visible tree, parents first, as
// "Parent/Child [container class]".
QStringList folderTree(const QString &pstPath);
// Every item of the PST file's visible tree, folder by folder, as
// "Parent/Child: subject (number of attachments)".
QStringList storedItems(const QString &pstPath);

// A site with an Exchange directory, made for one test and named by
// FERRYMAIL_SITE while it lives (so engines started meanwhile use it too):
// the domain ferry.example (controller dc01.ferry.example), the server EX01
// whose only administrator is alice, and the mailboxes of alice, bob and carol,
// each account's password being its name followed by "-pw".
class ExchangeSite
{
public:
    enum Directory {
        Test,          // the directory above
        Demonstration, // the bundled site's demonstration directory (docs/notes-site.md)
    };
    explicit ExchangeSite(Directory directory = Test);
    ~ExchangeSite();
    ExchangeSite(const ExchangeSite &) = delete;
    ExchangeSite &operator=(const ExchangeSite &) = delete;

    static QString signIn(const QString &user) { return user + QStringLiteral("@ferry.example"); }
    static QString password(const QString &user) { return user + QStringLiteral("-pw"); }
    static QString legacyDN(const QString &user)
    {
        return QStringLiteral("/o=Ferry/ou=Exchange Administrative Group/cn=Recipients/cn=") + user;
    }
    // The PST file that holds the user's mailbox.
    QString mailboxStore(const QString &user) const;

private:
    QString m_folder;
};

} // namespace enginetest
