#pragma once

// The whole run of the wizard's job operations: a Notes database with one
// document of every item kind, each in a folder of its own, saved the way the
// saving worker saves a source file. The run is tested against the test engine
// (tests/wizard) and against the real engine (tests/engine).

#include "platform/notes/database_builder.h"

#include <gtest/gtest.h>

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
    const LNDatetime when = LNDatetime::fromParts(QDate(2024, 5, 1), QTime(10, 0));
    notesrt::DatabaseBuilder builder(path);
    notesrt::DocumentSpec mail;
    mail.items = { ItemSpec::text(QStringLiteral("Subject"), QStringLiteral("Hello")),
                   ItemSpec::text(QStringLiteral("From"), QStringLiteral("CN=Ann Lee/O=Acme")),
                   ItemSpec::text(QStringLiteral("SendTo"), QStringLiteral("bob@example.com")) };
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
    const std::vector<std::pair<QString, notesrt::DocumentSpec>> folders = {
        { QStringLiteral("($Inbox)"), mail },       { QStringLiteral("($Calendar)"), calendar },
        { QStringLiteral("($Contacts)"), contact }, { QStringLiteral("(To Do)"), task },
        { QStringLiteral("($Journal)"), journal },  { QStringLiteral("Groups"), group },
    };
    for (const auto &[name, document] : folders)
        builder.addViewFolder(name, true, { notesrt::EntrySpec::document(builder.addDocument(document)) });
    builder.finish();
}

// The folders of that database the saving worker saves, in order.
inline const QStringList kWholeRunFolders = { QStringLiteral("($Inbox)\\"),   QStringLiteral("($Calendar)\\"),
                                              QStringLiteral("($Contacts)\\"), QStringLiteral("(To Do)\\"),
                                              QStringLiteral("($Journal)\\"),  QStringLiteral("Groups\\") };

// What the saving worker does for that database as a source file of a PST job,
// twice (its contact, calendar and task folders are saved both times); the frame
// is a main frame core, notes its Notes source.
template <typename Frame, typename NotesSource>
void SaveWholeRunTwice(Frame &frame, NotesSource &notes, const QString &dbPath, const QString &pstFolder,
                       const QString &pstName)
{
    ASSERT_EQ(notes.InitNotes(), 1);
    frame.SetSourcePath(dbPath);
    frame.SetPstFolder(pstFolder);
    frame.SetPstFileName(pstName);
    frame.SetSavingMode(1);
    frame.SetMarkUnread(0);
    frame.SetSaveMails(1);
    frame.SetSaveContacts(1);
    frame.SetSaveCalendars(1);
    frame.SetSaveTasks(1);
    for (int run = 0; run < 2; ++run) {
        frame.SetNsfPath(dbPath);
        ASSERT_EQ(frame.CreatePstTarget(), 1);
        QStringList listed;
        ASSERT_EQ(frame.GetFolderList(listed, 1), 1);
        for (const QString &folder : kWholeRunFolders)
            EXPECT_EQ(frame.SaveFolder(folder), 1);
    }
    frame.DeleteTargetSession();
    notes.CloseNotes();
}

} // namespace ferrytest
