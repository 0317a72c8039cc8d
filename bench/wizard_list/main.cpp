// Benchmark of the folder page's item list: the real wizard window, offscreen, on a
// database. The page lists the file's folders; then, timed, it lists the folder's
// documents, previews the first row and sorts by the date (twice), size, subject
// and sender columns by clicks on the header. A timer of 1 ms on the user-interface
// thread measures the longest time the window did not answer meanwhile.
//   wizard_list [FILE [FOLDER]]
// Prints "listing N s", "longest stall N ms" and "peak memory N MiB" (goals at
// 200,000 rows: no stall over 100 ms, under 200 MiB), with the rows, the preview,
// each sort and the most processor time the window's thread used within one stall
// (a stall much longer than that was a wait for a processor). FOLDER is a Notes folder or view name (default "($All)"). FILE is
// generated with nsfgen when it does not exist: 200,000 mails besides the sample set
// of every kind, every fifth with an attachment (default "wizard_list-200000.nsf").
// The wizard's profile and user folders go to a temporary folder of their own.

#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "common/wizard_window_bench.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using bench::kWaitMs;

constexpr int kDocuments = 200000;

bool Generate(const QString &path)
{
    std::printf("generating %s (%d documents) ...\n", qPrintable(path), kDocuments);
    return QProcess::execute(QStringLiteral(FERRY_NSFGEN),
                             {QStringLiteral("mailbox"), path, QStringLiteral("--documents"), QString::number(kDocuments),
                              QStringLiteral("--attachment-bytes"), QStringLiteral("1000"),
                              QStringLiteral("--attachment-every"), QStringLiteral("5")})
        == 0;
}

int Fail(const char *what)
{
    std::fprintf(stderr, "wizard_list: %s\n", what);
    return 1;
}

} // namespace

constexpr char kUsage[] =
    "usage: wizard_list [FILE [FOLDER]]\n"
    "Times the folder page of the wizard window (offscreen) listing the documents of\n"
    "FOLDER (default \"($All)\"), a preview and sorts by column, and the longest stall\n"
    "of the window. FILE is generated with nsfgen when it does not exist (200,000\n"
    "mails, default wizard_list-200000.nsf).\n";

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage);
    if (argc > 3)
        bench::refuseArguments(kUsage, "more than FILE and FOLDER");
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("wizard_list-%1.nsf").arg(kDocuments);
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("($All)");
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    if (!QFileInfo::exists(file) && !Generate(file))
        return Fail("nsfgen failed");
    const QString database = QFileInfo(file).absoluteFilePath();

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
    bench::Settle(200);

    const bench::StallProbe probe;
    CMailItemList &list = *page->ItemList();
    QTableView *grid = list.Grid();
    QElapsedTimer timer;
    timer.start();
    page->OnFolderClicked(folder);
    if (page->IsBusy() && !bench::WaitFor(page, &C2FenraFolderTreeView::listingFinished))
        return Fail("the documents were not listed");
    const double listingSeconds = timer.nsecsElapsed() / 1e9;
    const int rows = list.GetDataRowCount();
    std::printf("rows %d in %s\n", rows, qPrintable(folder));
    std::printf("longest stall while listing %.0f ms (processor time within a stall at most %.0f ms)\n",
                probe.LongestMs(), probe.BusiestMs());
    if (rows == 0)
        return Fail("the folder holds no documents");
    bench::Settle(200);

    timer.restart();
    bool previewed = false;
    const QMetaObject::Connection shown =
        QObject::connect(page->Preview(), &CItemPreviewPane::previewShown, [&previewed] { previewed = true; });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    if (!previewed && !bench::WaitFor(page->Preview(), &CItemPreviewPane::previewShown))
        return Fail("the preview was not shown");
    QObject::disconnect(shown);
    std::printf("preview %.3f s\n", timer.nsecsElapsed() / 1e9);
    bench::Settle(200);

    QHeaderView *columns = grid->horizontalHeader();
    for (const int column : {CMailItemList::ColumnDate, CMailItemList::ColumnDate, CMailItemList::ColumnSize,
                             CMailItemList::ColumnSubject, CMailItemList::ColumnFrom}) {
        // The rows are in their new order when the model says that its layout or
        // its data changed, during the click or after it.
        QEventLoop loop;
        bool sorted = false;
        const auto done = [&] {
            sorted = true;
            loop.quit();
        };
        const QMetaObject::Connection connections[] = {
            QObject::connect(grid->model(), &QAbstractItemModel::layoutChanged, &loop, done),
            QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, &loop, done)};
        timer.restart();
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, {},
                          QPoint(columns->sectionViewportPosition(column) + columns->sectionSize(column) / 2,
                                 columns->height() / 2));
        if (!sorted) {
            QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        if (!sorted)
            return Fail("a sort did not end");
        std::printf("sort by %s %.3f s\n", qPrintable(list.GetCellText(0, column)), timer.nsecsElapsed() / 1e9);
        bench::Settle(100);
    }

    std::printf("listing %.2f s\n", listingSeconds);
    std::printf("longest stall %.0f ms\n", probe.LongestMs());
    std::printf("processor time within a stall at most %.0f ms\n", probe.BusiestMs());
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    return 0;
}
