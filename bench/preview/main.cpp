// Benchmark of the preview of a large rich-text body: the real wizard window,
// offscreen, on a database. The folder page lists the file's folders and the
// documents of "($All)"; then, timed, a click previews the document whose rich-text
// body is the largest, the size question answered with OK, until the pane shows
// the body, and on while the body is laid out. A timer of 1 ms on the
// user-interface thread measures the longest time the window did not answer
// meanwhile.
//   preview [FILE]
// Prints "preview N s" and "longest stall N ms" (goals: under 5 s, no stall of
// 1,000 ms), with the time until the body was laid out to its end and the most
// processor time the window's thread used within one stall. FILE is generated
// with nsfgen when it does not exist: four mails of 8,000,000 characters each
// besides the sample set of every kind (default "preview-8000000.nsf"). The
// wizard's profile and user folders go to a temporary folder of their own.

#include "common/bench_figures.h"
#include "common/wizard_window_bench.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard/controls/rtf_preview_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <optional>

namespace {

constexpr int kBodyCharacters = 8000000;
const QString kFolder = QStringLiteral("($All)\\");

bool Generate(const QString &path)
{
    std::printf("generating %s (4 mails of %d characters) ...\n", qPrintable(path), kBodyCharacters);
    return QProcess::execute(QStringLiteral(FERRY_NSFGEN),
                             {QStringLiteral("mailbox"), path, QStringLiteral("--documents"), QStringLiteral("4"),
                              QStringLiteral("--body-bytes"), QString::number(kBodyCharacters), QStringLiteral("--seed"),
                              QStringLiteral("3")})
        == 0;
}

// The note id of the document whose rich-text "Body" is the largest.
std::optional<quint32> LargestRichTextBody(const QString &database)
{
    sqlite3 *db = nullptr;
    std::optional<quint32> found;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT note_id FROM items WHERE name = CAST('Body' AS BLOB) AND type = 1 "
                               "ORDER BY length(value) DESC LIMIT 1",
                               -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            found = quint32(sqlite3_column_int64(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return found;
}

// Answers every large-preview question with OK as soon as it is shown.
void AnswerSizeQuestionsWithOk(QTimer &timer, int *answered)
{
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [answered] {
        if (auto *question = qobject_cast<CPreviewSizeWarningDlg *>(QApplication::activeModalWidget())) {
            question->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            ++*answered;
        }
    });
    timer.start();
}

int Fail(const char *what)
{
    std::fprintf(stderr, "preview: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preview-%1.nsf").arg(kBodyCharacters);
    if (!QFileInfo::exists(file) && !Generate(file))
        return Fail("nsfgen failed");
    const QString database = QFileInfo(file).absoluteFilePath();
    const std::optional<quint32> noteId = LargestRichTextBody(database);
    if (!noteId)
        return Fail("the file holds no document with a rich-text body");

    QTemporaryDir privateFolders;
    if (!privateFolders.isValid())
        return Fail("no temporary folder");
    bench::PrepareWizardProcess(privateFolders.path());
    QApplication app(argc, argv);

    CMainFrame frame;
    const char *failure = nullptr;
    C2FenraFolderTreeView *const page = bench::OpenFolderPage(frame, database, &failure);
    if (!page)
        return Fail(failure);
    page->OnFolderClicked(kFolder);
    if (page->IsBusy() && !bench::WaitFor(page, &C2FenraFolderTreeView::listingFinished))
        return Fail("the documents were not listed");
    CMailItemList &list = *page->ItemList();
    int row = 1;
    while (row <= list.GetDataRowCount() && list.GetRowData(row) != *noteId)
        ++row;
    if (row > list.GetDataRowCount())
        return Fail("the document is not listed in ($All)");
    bench::Settle(200);

    QTimer answering;
    int answered = 0;
    AnswerSizeQuestionsWithOk(answering, &answered);
    CItemPreviewPane &pane = *page->Preview();
    bool shown = false;
    QObject::connect(&pane, &CItemPreviewPane::previewShown, [&shown] { shown = true; });
    QTableView *grid = list.Grid();

    const bench::StallProbe probe;
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row - 1, 1)).center());
    if (!shown && !bench::WaitFor(&pane, &CItemPreviewPane::previewShown))
        return Fail("the preview was not shown");
    const double previewSeconds = timer.nsecsElapsed() / 1e9;
    const QTextDocument *document = pane.RtfHost()->document();
    std::printf("size questions answered %d, characters shown %d\n", answered, document->characterCount());
    if (document->characterCount() < kBodyCharacters / 100)
        return Fail("the body was not shown");

    // The body is laid out after it is shown, a part at a time, and the scroll
    // bar grows with it: the window goes on answering until the layout has
    // reached its end (asking the layout for the document's size would finish it
    // at once).
    const QScrollBar *scrollBar = pane.RtfHost()->verticalScrollBar();
    for (int range = -1; range != scrollBar->maximum();) {
        range = scrollBar->maximum();
        bench::Settle(500);
    }
    const double laidOutSeconds = timer.nsecsElapsed() / 1e9 - 0.5;

    std::printf("laid out to the end %.2f s\n", laidOutSeconds);
    std::printf("preview %.2f s\n", previewSeconds);
    std::printf("longest stall %.0f ms\n", probe.LongestMs());
    std::printf("processor time within a stall at most %.0f ms\n", probe.BusiestMs());
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    return 0;
}
