// The import of command 1126 and the seven savers: each kind saved with its
// class, every failure answered 0 with its reason, the follow-up flag, the
// contact photo and the files the import may use.
#include "engine/engine_folders.h"
#include "engine/item_record_reader.h"

#include "engine_driver.h"
#include "engine_test_support.h"
#include "export/item_record.h"
#include "import_test_support.h"
#include "platform/text/utf16_file.h"
#include "shared/engine_messages.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/errors.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

using namespace enginetest;
using outlook::DispatchRef;
using outlook::Variant;
namespace item = outlook::dispid::item;

namespace {

// An item that takes every call but refuses Save.
class UnsavableItem : public outlook::DispatchObject
{
public:
    // Answers every call with an empty Variant except the Save method, which throws NoSupport with
    // the text "Save refused". The not-saved test expects a saver to return 0 and to hand back
    // that text as its error.
    Variant invoke(outlook::DispId id, outlook::CallKind kind, const std::vector<Variant> &) override
    {
        if (id == item::Save && kind == outlook::CallKind::Method)
            throw outlook::DispatchException(outlook::scode::NoSupport, QStringLiteral("Save refused"));
        return Variant();
    }
};

// An item collection whose Add refuses, or gives items that cannot be saved.
class FailingItems : public outlook::DispatchObject
{
public:
    // The flag chooses which of the two failures the collection stages: a refused Add, or an Add
    // that succeeds but gives an item whose Save is refused.
    explicit FailingItems(bool addFails) : m_addFails(addFails) {}
    // The dispatch id and call kind are ignored, so any call on the collection, Add among them,
    // either throws "Add refused" or returns a new UnsavableItem.
    Variant invoke(outlook::DispId, outlook::CallKind, const std::vector<Variant> &) override
    {
        if (m_addFails)
            throw outlook::DispatchException(outlook::scode::NoSupport, QStringLiteral("Add refused"));
        return Variant(std::make_shared<UnsavableItem>());
    }

private:
    bool m_addFails;
};

using Saver = int (CFenraOutlookHandler::*)(const DispatchRef &, const QString &, const ItemRecordFields &, QString &);

// Ties a record keyword to the saver that handles it and to the MessageClass that an item saved
// for that keyword must carry.
struct Kind {
    const char *keyword;
    Saver saver;
    const char *messageClass;
};

// The seven kinds, keywords spelt as the record gives them; every per-kind loop in this file walks
// this table.
const Kind kKinds[] = {
    {"EMAIL", &CFenraOutlookHandler::SaveEmailItem, "IPM.Note"},
    {"CALENDER", &CFenraOutlookHandler::SaveCalenderItem, "IPM.Appointment"},
    {"TASK", &CFenraOutlookHandler::SaveTaskItem, "IPM.Task"},
    {"CONTACT", &CFenraOutlookHandler::SaveContactItem, "IPM.Contact"},
    {"JOURNAL", &CFenraOutlookHandler::SaveJournalItem, "IPM.Activity"},
    {"NOTES", &CFenraOutlookHandler::SaveNoteItem, "IPM.StickyNote"},
    {"DIST_LIST", &CFenraOutlookHandler::SaveDistListItem, "IPM.DistList"},
};

class ItemSavers : public ImportTest
{
protected:
    // Runs ImportItem on the fixture's folder and work folder, with the attachment list
    // "Attchment.txt" of the work folder. The optional out-parameter receives the handler's error
    // text, and the return value is whether the item was saved.
    bool import(QString *error = nullptr)
    {
        QString text;
        const bool saved = handler.ImportItem(folder, work(), QString(), workFile(QStringLiteral("Attchment.txt")), text);
        if (error)
            *error = text;
        return saved;
    }
};

} // namespace

TEST_F(ItemSavers, EachKindIsSavedWithItsClass)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.keyword);
        // The kind keyword is the record's first line, and the subject is among the fixed lines;
        // the Categories line gives each kind an item property to carry.
        writeRecord(fixedLines(QString::fromLatin1(kind.keyword), QString(), QString(), QString(), QStringLiteral("Subject")),
                    QStringLiteral("<ITEM>Categories : Work</ITEM>\r\n"));
        ASSERT_TRUE(import());
        // savedItem(savedCount()) is the newest item, so each pass checks only the item that its
        // own record produced.
        EXPECT_EQ(savedItem(savedCount()).getProperty(item::MessageClass).toString(), QString::fromLatin1(kind.messageClass));
    }
    // The same command twice adds two items.
    const int before = savedCount();
    ASSERT_TRUE(import());
    EXPECT_EQ(savedCount(), before + 1);
}

// Only Outlook renders an RTF body; every other reader shows the plain text.
TEST_F(ItemSavers, EveryKindWithAnRtfBodyCarriesItsPlainTextBesideIt)
{
    // The expected plain text is this RTF rendered: the two hex escapes become ü and ß, the braces
    // and \b vanish, and each \par becomes a CRLF line end.
    const QByteArray rtf = "{\\rtf1\\ansi Gr\\'fc\\'dfe, {\\b bold} words\\par line two\\par}";
    const QString text = QStringLiteral("Grüße, bold words\r\nline two\r\n");
    // Writes the RTF under both of the RTF file names the test uses and the plain text as UTF-16
    // in TextFile1.txt; the flags add either a MIME text file or an empty HTML body.
    const auto writeBody = [&](bool mimeText, bool emptyHtml) {
        writeFile(QStringLiteral("ch2111.rtf"), rtf);
        writeFile(QStringLiteral("ch111.rtf"), rtf);
        writeUtf16(QStringLiteral("TextFile1.txt"), text);
        if (mimeText)
            writeFile(QStringLiteral("ssaa.txt"), "Content-Type: text/plain\r\n\r\nno HTML\r\n");
        if (emptyHtml)
            writeFile(QStringLiteral("ch111.html"), QByteArray());
    };
    const auto expectBothBodies = [&] {
        const DispatchRef saved = savedItem(savedCount());
        // RTFBody is compared byte for byte through Latin-1, which holds because the RTF is pure
        // ASCII.
        EXPECT_EQ(saved.getProperty(item::RTFBody).toString().toLatin1(), rtf);
        EXPECT_EQ(saved.getProperty(item::Body).toString(), text);
    };
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.keyword);
        writeRecord(fixedLines(QString::fromLatin1(kind.keyword), QString(), QString(), QString(), QStringLiteral("Subject")),
                    QStringLiteral("<ITEM>Categories : Work</ITEM>\r\n"));
        writeBody(false, false);
        ASSERT_TRUE(import());
        expectBothBodies();
    }
    // The other ways to an RTF body: beside a MIME text, and after an empty HTML body.
    for (const bool mimeText : {true, false}) {
        SCOPED_TRACE(mimeText ? "MIME text" : "empty HTML");
        // Reruns the fixture setup so that each extra case starts fresh, without the files and
        // items of the previous loop.
        SetUp();
        writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
        writeBody(mimeText, !mimeText);
        ASSERT_TRUE(import());
        expectBothBodies();
    }
}

TEST_F(ItemSavers, AnItemThatIsNotSavedIsAnswered0WithItsReason)
{
    // One parsed EMAIL record serves every saver, because the savers are called directly here with
    // the failing collection rather than through ImportItem.
    const ItemRecordFields fields = ParseItemRecord(QStringLiteral("EMAIL\r\n"));
    for (const Kind &kind : kKinds) {
        for (const bool addFails : {true, false}) {
            SCOPED_TRACE(std::string(kind.keyword) + (addFails ? " add" : " save"));
            QString error;
            const DispatchRef items(std::make_shared<FailingItems>(addFails));
            // Through the member pointer, each saver must return 0 and copy the exception's text
            // into error, for both a refused Add and a refused Save.
            EXPECT_EQ((handler.*kind.saver)(items, work(), fields, error), 0);
            EXPECT_EQ(error, addFails ? QStringLiteral("Add refused") : QStringLiteral("Save refused"));
        }
    }
    // The email saver logs a different step marker for each of its two catches, and the calendar
    // saver logs one marker.
    EXPECT_TRUE(stepLog().contains(QStringLiteral("SaveEmailItem11_0_catch\r\n")));
    EXPECT_TRUE(stepLog().contains(QStringLiteral("SaveEmailItem11_0_catch1\r\n")));
    EXPECT_TRUE(stepLog().contains(QStringLiteral("SaveCalenderItem11_catch\r\n")));
}

TEST_F(ItemSavers, TheImportAnswers0WhereThereIsNothingToSave)
{
    QString error;
    // A record of no kind.
    writeRecord(fixedLines(QStringLiteral("LETTER")));
    EXPECT_FALSE(import(&error));
    EXPECT_FALSE(error.isEmpty());
    // No record.
    QFile::remove(workFile(QStringLiteral("11comtextjj.txt")));
    EXPECT_FALSE(import(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("the item record cannot be read")));
    // No folder.
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    // A null folder fails before any save.
    EXPECT_FALSE(handler.ImportItem(DispatchRef(), work(), QString(), QString(), error));
    // The count is still 0 here, so neither of the earlier failures saved an item either.
    EXPECT_EQ(savedCount(), 0);
    // The step log begins with the ImportItem_1 marker followed by two empty lines.
    EXPECT_TRUE(stepLog().startsWith(QStringLiteral("ImportItem_1\r\n\r\n\r\n")));
}

TEST_F(ItemSavers, AnAttachmentListOutsideTheWorkFolderIsRefused)
{
    // The list lies in the work folder's parent, beside the work folder rather than in it.
    const QString outside = work() + QStringLiteral("../Attchment.txt");
    writeFile(QStringLiteral("../Attchment.txt"), QByteArray());
    ASSERT_TRUE(QFile::remove(outside));
    writeFile(QStringLiteral("file.txt"), "file");
    // The listed file.txt does exist in the work folder, so the refusal depends only on where the
    // list itself lies.
    writeUtf16(QStringLiteral("../Attchment.txt"), QStringLiteral("file.txt\r\n"));
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    QString error;
    // The refused list does not fail the import: the item is saved with no attachments, file.txt
    // is left in place, and the refusal goes to the session log.
    ASSERT_TRUE(handler.ImportItem(folder, work(), QString(), outside, error));
    EXPECT_EQ(savedItem().getProperty(item::Attachments).toDispatch().getProperty(outlook::dispid::attachments::Count).toInt32(), 0);
    EXPECT_TRUE(QFile::exists(workFile(QStringLiteral("file.txt"))));
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Refused : the attachment list")));
}

TEST_F(ItemSavers, TheFollowUpLineSetsTheFlagItGives)
{
    // The expected flag state for one follow-up line: FlagStatus, FlagIcon, whether FlagDueBy is
    // set, and FlagRequest.
    struct Case {
        const char *keyword;
        const char *line;
        int status;
        int icon;
        bool due;
        const char *request;
    };
    // The line is split at semicolons into status, due date and request. For EMAIL, a first field
    // of 2 or 1 both give status 2 and icon 6, and a full line sets the request "Follow Up". For
    // CALENDER, "2;;Call back" gives status 2, no icon and the request "Call back". Empty or
    // non-numeric fields leave everything unset.
    const Case cases[] = {
        {"EMAIL", "2;05/01/2024 10:00:00 AM;Call back", 2, 6, true, "Follow Up"},
        {"EMAIL", "; ;", 0, 0, false, ""},
        // A due date that does not parse is no due date.
        {"EMAIL", "1;tomorrow;", 2, 6, false, ""},
        // The request is set whenever its field holds text.
        {"CALENDER", "2;;Call back", 2, 0, false, "Call back"},
        {"TASK", "x;;", 0, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        QStringList lines = fixedLines(QString::fromLatin1(c.keyword));
        // The follow-up line is the record's second line.
        lines[1] = QString::fromLatin1(c.line);
        writeRecord(lines << QString());
        ASSERT_TRUE(import());
        const DispatchRef saved = savedItem(savedCount());
        // An unset property reads as empty and is compared as 0, so "not set" and "set to 0" both
        // match an expected 0.
        EXPECT_EQ(saved.getProperty(item::FlagStatus).isEmpty() ? 0 : saved.getProperty(item::FlagStatus).toInt32(), c.status);
        EXPECT_EQ(saved.getProperty(item::FlagIcon).isEmpty() ? 0 : saved.getProperty(item::FlagIcon).toInt32(), c.icon);
        EXPECT_EQ(!saved.getProperty(item::FlagDueBy).isEmpty(), c.due);
        EXPECT_EQ(saved.getProperty(item::FlagRequest).toString(), QString::fromLatin1(c.request));
    }
}

TEST_F(ItemSavers, TheLastPhotoAttachmentBecomesTheContactsPictureAndNoneStays)
{
    writeFile(QStringLiteral("ContactPhoto.png"), "first photo");
    writeFile(QStringLiteral("report.doc"), "report");
    writeFile(QStringLiteral("contactphoto (2).jpg"), "second photo");
    // Each list line holds a work-folder file and, after a tab, an optional display name. Both
    // photo names match whatever the case, so only the last photo may survive.
    writeUtf16(QStringLiteral("Attchment.txt"),
               QStringLiteral("ContactPhoto.png\tphoto.png\r\nreport.doc\r\ncontactphoto (2).jpg\tme.jpg\r\n"));
    writeRecord(fixedLines(QStringLiteral("CONTACT")), QStringLiteral("<ITEM>First Name : Ann</ITEM>\r\n"));
    ASSERT_TRUE(import());
    const DispatchRef attachments = savedItem().getProperty(item::Attachments).toDispatch();
    QStringList names;
    QByteArray picture;
    // Attachment indexes run from 1 up to Count.
    for (int i = 1; i <= attachments.getProperty(outlook::dispid::attachments::Count).toInt32(); ++i) {
        const DispatchRef attachment = attachments.getProperty(outlook::dispid::attachments::Item, {i}).toDispatch();
        names << attachment.getProperty(outlook::dispid::attachment::FileName).toString();
        if (names.last() == u"ContactPicture.jpg") {
            const QString path = workFile(QStringLiteral("picture"));
            attachment.invokeMethod(outlook::dispid::attachment::SaveAsFile, {path});
            picture = fileBytes(path);
        }
    }
    // Neither photo stays as an ordinary attachment; only the picture under the fixed name
    // ContactPicture.jpg and the ordinary file remain.
    EXPECT_EQ(names, (QStringList{"report.doc", "ContactPicture.jpg"}));
    EXPECT_EQ(picture, QByteArray("second photo"));
    // The temporary picture file that the import works through is gone once the import ends.
    EXPECT_FALSE(QFile::exists(workFile(QStringLiteral("ContactPicture.tmp"))));
}

TEST_F(ItemSavers, TheWorkFolderIsResolvedAtTheFirstItemAndKeptUntilTheJobEnds)
{
    writeRecord(fixedLines(QStringLiteral("EMAIL")) << QString());
    ASSERT_TRUE(import());
    // The data folder named afresh: the job's items still come from the work
    // folder resolved and checked for its first item.
    const QByteArray home = qgetenv("FERRYMAIL_HOME");
    // The guard restores the variable even when an assertion returns early.
    const auto restoreHome = qScopeGuard([&home] { qputenv("FERRYMAIL_HOME", home); });
    const QString otherHome = freshFolder(QStringLiteral("other-home"));
    // With the data folder moved, the second import of the same job must still use the work folder
    // resolved for the first item.
    qputenv("FERRYMAIL_HOME", QFile::encodeName(otherHome));
    QString error;
    EXPECT_TRUE(import(&error)) << error.toStdString();
    EXPECT_EQ(savedCount(), 2);
    EXPECT_EQ(handler.WorkFolder(), work());

    // The next job resolves it again.
    handler.ReleaseObjects();
    EXPECT_EQ(handler.WorkFolder(), otherHome + QStringLiteral("/Temp/"));
}

TEST(ItemCommand, TheEngineAnswersEachItemAndLogsWhyOneWasNotSaved)
{
    // A work folder without another test's files (an attachment list among them).
    const QString work = GetEngineWorkFolder();
    ASSERT_FALSE(work.isEmpty());
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    EngineRun engine;
    ASSERT_NO_FATAL_FAILURE(openPstInbox(engine, QStringLiteral("command"), QStringLiteral("ITEMS.pst")));
    // The engine answers 1 for an EMAIL record that is saved and 0 for LETTER, which names no
    // kind.
    const std::pair<const char *, qint64> records[] = {{"EMAIL", 1}, {"LETTER", 0}};
    for (const auto &[keyword, answer] : records) {
        ASSERT_TRUE(ferry::writeUtf16File(work + QStringLiteral("11comtextjj.txt"),
                                          ItemRecordText(fixedLines(QString::fromLatin1(keyword)) << QString(), QString())));
        EXPECT_EQ(engine.send(shared::EngineMsgSaveItem, saveItemCommand(work)), answer) << keyword;
    }
    EXPECT_TRUE(engine.close());
    const QString log = logText(engine.sessionLogPath());
    // Exactly one success line for the two records.
    EXPECT_EQ(log.count(QStringLiteral("Saving Item: Success....")), 1);
    // The failure reason and the Fail line must be consecutive lines of the log.
    EXPECT_TRUE(log.contains(QStringLiteral("Failed : Saving Item with error : the item record names no item kind on its first line\r\n"
                                            "Saving Item: Fail...")));
}
