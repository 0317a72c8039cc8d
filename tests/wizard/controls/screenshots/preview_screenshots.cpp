// Draws the screenshots of docs/images offscreen: the preview pane showing the
// sample rich-text mail, the sample HTML mail and a status message, and the
// folder tree, item list and preview pane together in their splitters. Works in a
// private sandbox folder, so the user's own data is never touched.
//
//   preview_screenshots <output folder>

#include "platform/screen/offscreen_settings.h"
#include "preview_samples.h"
#include "wizard/controls/bitmaps.h"
#include "wizard/controls/folder_tree_ctrl.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/pane_splitter.h"
#include "wizard/main_frame_core.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Derived only to give main a way to start the frame's notes source; Start reports success only
// when InitNotes returns exactly 1.
class FrameWithNotes : public CMainFrameCore
{
public:
    bool Start() { return m_notesSource.InitNotes() == 1; }
};

// The id stays 0 until the builder in main has added the sample's document, and the three texts
// are what the pane shows as the mail's header.
struct Sample {
    NOTEID id;
    QString subject, sender, date;
};

// What the folder page does for a clicked row.
void Preview(FrameWithNotes &frame, CItemPreviewPane &pane, const Sample &sample)
{
    pane.ShowStatus(CItemPreviewPane::StatusGenerating);
    // ShowItemPreview fills these four through their pointers; kind starts at -1 and the html flag
    // at 0.
    int kind = -1, html = 0;
    QStringList names, sizes;
    const QString text = frame.ShowItemPreview(sample.id, &kind, &html, &names, &sizes, QString());
    pane.SetKind(kind);
    pane.SetPreviewText(text);
    // Only mail and journal kinds get the header texts; for any other kind these setters are not
    // called.
    if (kind == CItemPreviewPane::KindMail || kind == CItemPreviewPane::KindJournal) {
        pane.SetSubject(sample.subject);
        pane.SetSender(sample.sender);
        pane.SetDate(sample.date);
    }
    // The text from ShowItemPreview goes to the pane a second time here, together with the names,
    // sizes and html flag it filled.
    pane.ShowPreview(text, names, sizes, html);
}

// Returns false and writes to stderr when the PNG cannot be written; on success the full path goes
// to stdout.
bool Save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    // Pending show and layout events are handled here, before grab paints the widget.
    QApplication::processEvents();
    const QString path = folder + u'/' + name;
    // The format is given explicitly, so it does not depend on the file name.
    if (!widget.grab().save(path, "PNG")) {
        std::fprintf(stderr, "preview_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 means a usage or sandbox problem; 1 means the notes source failed or a
    // screenshot could not be saved.
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview_screenshots <output folder>\n");
        return 2;
    }
    // QTemporaryDir replaces the XXXXXX with a unique name and removes the folder again when main
    // returns.
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/ferry-shots-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    // Each variable gets its own created subfolder in the sandbox, all set before QApplication and
    // the frame exist.
    for (const char *name : {"FERRYMAIL_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"}) {
        const QString path = sandbox.path() + u'/' + QString::fromLatin1(name);
        QDir().mkpath(path);
        setenv(name, QFile::encodeName(path).constData(), 1);
    }
    // A platform already chosen by the caller is kept; only an unset variable becomes offscreen,
    // before QApplication picks its platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ferry::leaveDesktopSettingsOffscreen();
    QApplication app(argc, argv);
    // A relative output folder is resolved against the current folder, so the printed paths are
    // absolute.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    FrameWithNotes frame;
    if (!frame.Start()) {
        std::fprintf(stderr, "preview_screenshots: %s\n", qPrintable(frame.GetNotesErrorText()));
        return 1;
    }
    const QString database = sandbox.path() + QStringLiteral("/samples.nsf");
    // html copies the header texts of rich; the two get their own ids from the builder below.
    Sample rich{0, QStringLiteral("Q3 figures and next steps"), QStringLiteral("Ann Smith"),
                QStringLiteral("10/04/2021 09:30:00 AM")};
    Sample html = rich;
    {
        // The builder lives in its own block, so it is finished and destroyed before the frame is
        // pointed at the file.
        notesrt::DatabaseBuilder builder(database);
        rich.id = builder.addDocument(previewsamples::FormattedMail());
        html.id = builder.addDocument(previewsamples::HtmlMail());
        builder.finish();
    }
    frame.SetSourcePath(database);
    QStringList folders;
    // A result other than 1 ends the run with the frame's error text before any screenshot is
    // taken.
    if (frame.GetFolderList(folders, 1) != 1) {
        std::fprintf(stderr, "preview_screenshots: %s\n", qPrintable(frame.GetNotesErrorText()));
        return 1;
    }

    bool ok = true;
    CItemPreviewPane pane;
    pane.resize(720, 600);
    Preview(frame, pane, rich);
    // Save comes first in each expression, so a failure earlier does not skip the later
    // screenshots.
    ok = Save(pane, out, QStringLiteral("preview-rich-text-mail.png")) && ok;
    Preview(frame, pane, html);
    ok = Save(pane, out, QStringLiteral("preview-html-mail.png")) && ok;
    pane.resize(720, 200);
    // The header texts left from the HTML mail are cleared through member pointers, so the status
    // shot shows no header.
    for (const auto setter : {&CItemPreviewPane::SetSubject, &CItemPreviewPane::SetSender, &CItemPreviewPane::SetDate})
        (pane.*setter)(QString());
    pane.ShowStatus(CItemPreviewPane::StatusSelectFolder);
    ok = Save(pane, out, QStringLiteral("preview-status.png")) && ok;

    // The three controls together, as the folder page holds them.
    const CImageList images = ferry::controls::MakeTreeImageList();
    auto *tree = new CFolderTreeCtrl;
    // The image list is passed by address; it stays alive until main returns.
    tree->SetImageList(&images);
    // Each path uses backslashes with a trailing one, parents come before their subfolders, the
    // image serves for both states and entries is stored as the item's data.
    const struct {
        const char *path;
        int image;
        quint64 entries;
    } folderList[] = {{"($Inbox)\\", 8, 2},   {"($Sent)\\", 10, 14},   {"($Drafts)\\", 1, 0},
                      {"($Meetings)\\", 3, 6}, {"($ToDo)\\", 5, 3},     {"Projects\\", 1, 0},
                      {"Projects\\Q3\\", 2, 9}, {"Projects\\Ferry\\", 2, 4}, {"($Trash)\\", 7, 0}};
    for (const auto &folder : folderList) {
        const IFolderTree::Item item = tree->AddFolderPath(QString::fromLatin1(folder.path), folder.image, folder.image);
        tree->SetItemData(item, folder.entries);
        tree->Expand(item);
    }
    // FindItem's result is used unchecked; the Inbox row was added by the loop above.
    tree->FindItem(QStringLiteral("($Inbox)\\"))->setCheckState(0, Qt::Checked);
    tree->setCurrentItem(tree->FindItem(QStringLiteral("($Inbox)\\")));
    auto *list = new CMailItemList;
    list->SetImageList(&images);
    // AddRow takes the first column's text and an image index; SetLastRowText fills columns 1 to 4
    // of the row just added, and the third row leaves column 4 empty.
    list->AddRow(QStringLiteral("Ann Smith"), 2);
    list->SetLastRowText(1, rich.subject);
    list->SetLastRowText(2, rich.date);
    list->SetLastRowText(3, QStringLiteral("41872"));
    list->SetLastRowText(4, QStringLiteral("Q3 orders.xlsx, minutes.pdf"));
    list->AddRow(QStringLiteral("Ann Smith"), 2);
    list->SetLastRowText(1, QStringLiteral("Q3 figures (web)"));
    list->SetLastRowText(2, QStringLiteral("10/05/2021 08:10:00 AM"));
    list->SetLastRowText(3, QStringLiteral("2210"));
    list->AddRow(QStringLiteral("Bob Jones"), 3);
    list->SetLastRowText(1, QStringLiteral("Planning meeting"));
    list->SetLastRowText(2, QStringLiteral("10/07/2021 02:00:00 PM"));
    list->SetLastRowText(3, QStringLiteral("3384"));
    auto *preview = new CItemPreviewPane;
    Preview(frame, *preview, rich);

    QWidget page;
    page.resize(1100, 760);
    auto *items = new CPaneSplitter;
    auto *main = new CPaneSplitter(&page);
    // Sized once before Create and again after it holds the tree and the item splitter.
    main->resize(page.size());
    items->Create(CPaneSplitter::SplitHorizontal, list, preview, 59397, 10, 10);
    main->Create(CPaneSplitter::SplitVertical, tree, items, 61191, 10, 10);
    main->resize(page.size());
    page.show();
    // The user drags the bar up: the preview shows more of the mail.
    const QPoint bar(200, items->SplitPosition());
    QTest::mousePress(items, Qt::LeftButton, {}, bar);
    QTest::mouseMove(items, QPoint(200, 170));
    QTest::mouseRelease(items, Qt::LeftButton, {}, QPoint(200, 170));
    ok = Save(page, out, QStringLiteral("controls-together.png")) && ok;
    // Exit code 0 only when all four screenshots were written.
    return ok ? 0 : 1;
}
