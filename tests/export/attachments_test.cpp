/*
 * Tests the naming and detaching of attachments into a work folder. An AttachmentNamer turns each
 * attachment's name into the name of a plain file of its own in that folder. DetachAttachmentsTo
 * writes each attachment of an IAttachmentSource under such a name, records losses, and returns a
 * list of "stored\tshown\r\n" lines. DeleteDetachedFiles then removes only the files that list
 * names. FakeAttachments stands in for the source and writes each attachment's index as its bytes.
 */
#include "export/attachment_detach.h"
#include "export/attachment_names.h"
#include "export_test_util.h"
#include "shared/work_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Attachments held in memory; detaching writes their bytes (or fails for "fail").
class FakeAttachments : public IAttachmentSource {
public:
    // One entry per attachment: the index into it is the attachment's index.
    QStringList names;
    int AttachmentCount() const override { return int(names.size()); }
    QString AttachmentName(int index) const override { return names.at(index); }
    bool DetachTo(int index, const QString &path, QString *error) const override
    {
        QFile file(path);
        // The name "fail" or a file that cannot be opened makes a detach fail with "cannot write",
        // which the detach test's loss message quotes.
        if (names.at(index) == u"fail" || !file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write");
            return false;
        }
        // The index is written as text, so a test can tell which attachment went to which file:
        // the first "a.txt" holds "0" and its twin "1".
        file.write(QByteArray::number(index));
        return true;
    }
};

void Touch(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // In a void helper a failed ASSERT returns only from Touch, but the test is still marked
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(AttachmentNames, HostileNamesStayPlainFilesOfTheirOwn)
{
    QTemporaryDir dir;
    const QString w = dir.path() + u'/';
    // The namer remembers the names it gave, so the cases depend on their order: "report.pdf",
    // then "Report.PDF" becomes "Report (2).PDF" and the third "report (3).pdf".
    AttachmentNamer namer(w);
    struct Case { QString original, stored; };
    const Case cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("Report.PDF"), QStringLiteral("Report (2).PDF")},            // same name, other case
        {QStringLiteral("report.pdf"), QStringLiteral("report (3).pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd")},
        {QStringLiteral(".."), QStringLiteral("attachment")},
        {QStringLiteral("a\\b.txt"), QStringLiteral("a_b.txt")},
        {QStringLiteral("line\r\nbreak\t.txt"), QStringLiteral("line__break_.txt")},
        {QStringLiteral("11comtextjj.txt"), QStringLiteral("11comtextjj (2).txt")},
        {QStringLiteral("ATTCHMENT.TXT"), QStringLiteral("ATTCHMENT (2).TXT")},
        {QStringLiteral("EmlFile.Eml"), QStringLiteral("EmlFile (2).Eml")},
        {QStringLiteral("aasesedd.eml"), QStringLiteral("aasesedd (2).eml")},
        {QStringLiteral("ch2111.rtf"), QStringLiteral("ch2111 (2).rtf")},
        {QStringLiteral("nul.txt"), QStringLiteral("_nul.txt")},
        // Names the engine or the body conversion use for files of their own, and
        // more device names.
        {QStringLiteral("TextFile2.txt"), QStringLiteral("TextFile2 (2).txt")},
        {QStringLiteral("textfile5.TXT"), QStringLiteral("textfile5 (2).TXT")},
        {QStringLiteral("HtmlTemFile.txt"), QStringLiteral("HtmlTemFile (2).txt")},
        {QStringLiteral("Temp.min"), QStringLiteral("Temp (2).min")},
        {QStringLiteral("ContactPicture.tmp"), QStringLiteral("ContactPicture (2).tmp")},
        {QStringLiteral("CONIN$"), QStringLiteral("_CONIN$")},
        {QStringLiteral("conout$.log"), QStringLiteral("_conout$.log")},
        {QStringLiteral("COM0.txt"), QStringLiteral("_COM0.txt")},
        {QStringLiteral("lpt0"), QStringLiteral("_lpt0")},
        {QStringLiteral("LPT9.doc"), QStringLiteral("_LPT9.doc")},
        {QStringLiteral("COM10.txt"), QStringLiteral("COM10.txt")},  // no device
        {QStringLiteral("TextFile6.txt"), QStringLiteral("TextFile6.txt")},
        {QString(), QStringLiteral("attachment (2)")},
        {QString(200, u'x') + QStringLiteral(".doc"), QString(96, u'x') + QStringLiteral(".doc")},
        // Cut by the bytes of the name as the file system counts them (UTF-8), never
        // inside a character: 3 bytes a character here, 4 for the emoji.
        {QString(90, u'漢') + QStringLiteral(".doc"), QString(65, u'漢') + QStringLiteral(".doc")},
        {QString(90, u'漢') + QStringLiteral(".doc"), QString(64, u'漢') + QStringLiteral(" (2).doc")},
        {QStringLiteral("😀").repeated(60) + QStringLiteral(".txt"), QStringLiteral("😀").repeated(48) + QStringLiteral(".txt")},
    };
    // Worked cuts: 96 "x" plus ".doc" is 100 characters. 65 "漢" plus ".doc" is 199 UTF-8 bytes.
    // With " (2)" only 64 fit, 200 bytes. 48 emoji plus ".txt" is 196 bytes and 100 UTF-16 units.
    for (const Case &c : cases)
        EXPECT_EQ(namer.StoredName(c.original), c.stored) << c.original.toStdString();
    // No stored name may equal a fixed work-folder file, compared without case.
    for (QStringView fixed : shared::kWorkFolderFiles)
        EXPECT_NE(namer.StoredName(fixed.toString()).compare(fixed, Qt::CaseInsensitive), 0);

    // A file already in the work folder (an image of the HTML rendering, say) is not taken over.
    Touch(w + QStringLiteral("image1.png"), "keep");
    // A fresh namer still finds the file on disk, so the name is taken with " (2)".
    EXPECT_EQ(AttachmentNamer(w).StoredName(QStringLiteral("image1.png")), QStringLiteral("image1 (2).png"));

    // The shown name only replaces tabs and line breaks; path parts such as "../" stay, since it
    // is never a file name.
    EXPECT_EQ(ShownAttachmentName(QStringLiteral("a\tb\r\n.txt")), QStringLiteral("a_b__.txt"));
    EXPECT_EQ(ShownAttachmentName(QStringLiteral("../x")), QStringLiteral("../x"));
    // A list line pairs the stored and the shown name; these read each half back.
    EXPECT_EQ(StoredNameOfListLine(AttachmentListLine(QStringLiteral("a (2).txt"), QStringLiteral("a.txt"))),
              QStringLiteral("a (2).txt"));
    EXPECT_EQ(ShownNameOfListLine(AttachmentListLine(QStringLiteral("a (2).txt"), QStringLiteral("a.txt"))),
              QStringLiteral("a.txt"));
    // A line without a tab is its own shown name, less the line break.
    EXPECT_EQ(ShownNameOfListLine(QStringLiteral("b.txt\r\n")), QStringLiteral("b.txt"));
}

TEST(AttachmentDetach, EveryAttachmentSurvivesAndOnlyItsFilesAreDeleted)
{
    QTemporaryDir dir;
    const QString w = dir.path() + QStringLiteral("/work/");
    QDir().mkpath(w);
    // A body file already in the work folder: a same-named attachment must not overwrite it or get
    // it deleted.
    Touch(w + QStringLiteral("TextFile1.txt"), "body");
    // The file "../outside" would reach if names were used as they stand.
    Touch(dir.path() + QStringLiteral("/outside"), "outside");

    FakeAttachments source;
    const QString longName = QString(120, u'漢') + QStringLiteral(".pdf");
    source.names = {QStringLiteral("a.txt"), QStringLiteral("a.txt"), QStringLiteral("fail"),
                    QStringLiteral("TextFile1.txt"), QStringLiteral("../outside"), longName};
    QStringList losses;
    const QString list = DetachAttachmentsTo(source, w, {}, &losses);
    const QString longStored = QString(65, u'漢') + QStringLiteral(".pdf");
    // The failed "fail" still has its line.
    EXPECT_EQ(list, QStringLiteral("a.txt\ta.txt\r\na (2).txt\ta.txt\r\nfail\tfail\r\n"
                                   "TextFile1 (2).txt\tTextFile1.txt\r\n_outside\t../outside\r\n")
                        + longStored + u'\t' + longName + QStringLiteral("\r\n"));
    EXPECT_EQ(exporttest::ReadBytes(w + QStringLiteral("a.txt")), QByteArray("0"));
    EXPECT_EQ(exporttest::ReadBytes(w + QStringLiteral("a (2).txt")), QByteArray("1"));
    EXPECT_EQ(exporttest::ReadBytes(w + QStringLiteral("TextFile1.txt")), QByteArray("body"));
    EXPECT_EQ(exporttest::ReadBytes(dir.path() + QStringLiteral("/outside")), QByteArray("outside"));
    // 120 "漢" are cut to 65 before ".pdf", and the file exists under that name.
    EXPECT_EQ(exporttest::ReadBytes(w + longStored), QByteArray("5"));  // the file system took the name
    EXPECT_EQ(losses, QStringList{QStringLiteral("The attachment \"fail\" could not be detached: cannot write")});

    // Only listed files go: "TextFile1.txt" and the outside file stay.
    DeleteDetachedFiles(list, w);
    EXPECT_EQ(QDir(w).entryList(QDir::Files), QStringList{QStringLiteral("TextFile1.txt")});
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/outside")));

    // A stop request after the second attachment: two listed, each one left is a loss.
    int asked = 0;
    losses.clear();
    // The callback returns true from its third call on. The result is two lines, and the four
    // attachments left are each a loss, starting with "fail".
    const QString stopped = DetachAttachmentsTo(source, w, [&] { return ++asked > 2; }, &losses);
    EXPECT_EQ(stopped.count(QStringLiteral("\r\n")), 2);
    ASSERT_EQ(losses.size(), 4);
    EXPECT_EQ(losses.first(), QStringLiteral("The attachment \"fail\" was not detached: the run was stopped."));
    // Removes the two files of the stopped run.
    DeleteDetachedFiles(stopped, w);
}
