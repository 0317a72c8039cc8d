/*
 * The database is built with notesrt::DatabaseBuilder: six document specs are filled with text and
 * date-time items, each document is added and placed alone in a view folder, and finish completes
 * the file. kWholeRunFolders names the same six folders in the same order, each ended with a
 * backslash.
 */
#pragma once

// The Notes database of the whole-run tests of the wizard's job operations: one
// document of every item kind, each in a folder of its own, and the folders the
// saving worker selects, in order. The run is tested against the test engine
// (tests/wizard) and against the real engine (tests/engine).

#include "platform/notes/database_builder.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <utility>
#include <vector>

namespace ferrytest {

inline void BuildWholeRunDatabase(const QString &path)
{
    using notesrt::ItemSpec;
    // One fixed instant, 1 May 2024 at 10:00, serves for every date-time item, so no result
    // depends on the clock.
    const LNDatetime when = LNDatetime::fromParts(QDate(2024, 5, 1), QTime(10, 0));
    notesrt::DatabaseBuilder builder(path);
    notesrt::DocumentSpec mail;
    mail.items = { ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Hello")),
                   ItemSpec::text(QStringLiteral("From"), QStringLiteral("CN=Ann Lee/O=Acme")),
                   ItemSpec::text(QStringLiteral("SendTo"), QStringLiteral("bob@example.com")) };
    // Three attachments, each a file name and its bytes; the second name holds two ../ parts.
    mail.attachments = { { QByteArray("report.txt"), QByteArray("report") },
                         { QByteArray("../../evil.sh"), QByteArray("evil") },
                         { QByteArray("11comtextjj.txt"), QByteArray("inject") } };
    notesrt::DocumentSpec calendar;
    calendar.items = { ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Meet")),
                       ItemSpec::text(QStringLiteral("Location"), QStringLiteral("Room 1")),
                       ItemSpec::datetimes(QStringLiteral("STARTDATETIME"), { when }),
                       ItemSpec::datetimes(QStringLiteral("EndDateTime"), { when }) };
    notesrt::DocumentSpec contact;
    contact.items = { ItemSpec::text(QStringLiteral("FirstName"), QStringLiteral("Ann")),
                      ItemSpec::text(QStringLiteral("LastName"), QStringLiteral("Lee")) };
    notesrt::DocumentSpec task;
    task.items = { ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Do")),
                   ItemSpec::datetimes(QStringLiteral("DueDate"), { when }) };
    notesrt::DocumentSpec journal;
    journal.items = { ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Day")),
                      ItemSpec::datetimes(QStringLiteral("DiaryDate"), { when }),
                      ItemSpec::text(QStringLiteral("Categories"), QStringLiteral("Diary")) };
    notesrt::DocumentSpec group;
    group.items = { ItemSpec::text(QStringLiteral("ListName"), QStringLiteral("Team")),
                    ItemSpec::text(QStringLiteral("Members"),
                                   QStringList { QStringLiteral("a@x.org"), QStringLiteral("b@y.org") }) };
    // The order of these pairs is the order the folders are added, the order kWholeRunFolders
    // repeats.
    const std::vector<std::pair<QString, notesrt::DocumentSpec>> folders = {
        { QStringLiteral("($Inbox)"), mail },       { QStringLiteral("($Calendar)"), calendar },
        { QStringLiteral("($Contacts)"), contact }, { QStringLiteral("(To Do)"), task },
        { QStringLiteral("($Journal)"), journal },  { QStringLiteral("Groups"), group },
    };
    // Each document is added first, and the single entry of its folder refers to what addDocument
    // returns; the second argument is true for every folder.
    for (const auto &[name, document] : folders)
        builder.addViewFolder(name, true, { notesrt::EntrySpec::document(builder.addDocument(document)) });
    // finish is called once, after every folder has been added.
    builder.finish();
}

// The folders of that database the saving worker saves, in order.
inline const QStringList kWholeRunFolders = { QStringLiteral("($Inbox)\\"),   QStringLiteral("($Calendar)\\"),
                                              QStringLiteral("($Contacts)\\"), QStringLiteral("(To Do)\\"),
                                              QStringLiteral("($Journal)\\"),  QStringLiteral("Groups\\") };

} // namespace ferrytest
