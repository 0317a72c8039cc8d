// Benchmark of the preview of a large rich-text body: the real wizard window,
// offscreen, on a database.
//
// First the preview itself: the folder page lists the file's folders and the
// documents of "($All)"; then, timed, a click previews the document whose
// rich-text body is the largest, the size question answered with OK, until the
// pane shows the body, and on while the body is laid out. A timer of 1 ms on the
// user-interface thread measures the longest time the window did not answer
// meanwhile. Prints "preview N s" and "longest stall N ms" (goals: under 5 s
// for 8,000,000 characters, no stall of 1,000 ms), with the time until the body
// was laid out to its end and the most processor time the window's thread used
// within one stall.
//
// Then the user leaves that preview, in a fresh window each time: by a sort of
// the list by subject, a folder click ("($Inbox)"), Back and Exit, each once
// while the preview's worker decodes the body (at once after the click, before
// the question), while it converts the body (just after the question), while
// it renders the body as HTML (its converter's log is in the work folder) and
// while the body is read apart for the pane. One line each: whether the
// header is right (the clicked document's after the sort, none after the folder
// click, the page left after Back, the window gone after Exit), the questions
// asked after the size question (goal 0), the preview files left in the work
// and system temporary folders (goal none) and the longest stall from the click
// on (goal under 1,000 ms). For Exit the stall is the longest while the window
// showed, up to its going; then come the time the closing took until the
// window had gone, what the closing waited for after that (the workers' ends)
// and the destruction of the window object, and when a next start could have
// taken the single-instance lock, which the window's program holds until its
// window object is destroyed (goal: within a second of Exit).
//
//   preview [--characters N] [FILE]
// FILE is generated with nsfgen when it does not exist: besides the sample set
// of every kind, four mails of N characters each, or one above 8,000,000
// (default N 8,000,000, FILE "preview-N.nsf"). The wizard's profile and user
// folders go to a temporary folder of their own.

#include "common/bench_figures.h"
#include "common/bench_usage.h"
#include "common/wizard_window_bench.h"
#include "platform/folders/user_folders.h"
#include "platform/instance/single_instance_lock.h"
#include "platform/msgbox/scripted_message_box.h"
#include "shared/work_files.h"
#include "wizard/controls/item_preview_pane.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard/controls/rtf_preview_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr int kDefaultCharacters = 8000000;
const QString kFolder = QStringLiteral("($All)\\");
const QString kOtherFolder = QStringLiteral("($Inbox)\\");

bool Generate(const QString &path, int characters)
{
    const int documents = characters > kDefaultCharacters ? 1 : 4;
    std::printf("generating %s (%d mail(s) of %d characters) ...\n", qPrintable(path), documents, characters);
    return QProcess::execute(QStringLiteral(FERRY_NSFGEN),
                             {QStringLiteral("mailbox"), path, QStringLiteral("--documents"), QString::number(documents),
                              QStringLiteral("--body-bytes"), QString::number(characters), QStringLiteral("--seed"),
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

// The wizard window on the folder page of the database, the documents of
// "($All)" listed; the grid row (from 0) of the document.
struct PreviewWindow {
    std::unique_ptr<CMainFrame> frame = std::make_unique<CMainFrame>();
    C2FenraFolderTreeView *page = nullptr;
    int row = -1;

    const char *Open(const QString &database, quint32 noteId)
    {
        const char *failure = nullptr;
        page = bench::OpenFolderPage(*frame, database, &failure);
        if (!page)
            return failure;
        page->OnFolderClicked(kFolder);
        if (page->IsBusy() && !bench::WaitFor(page, &C2FenraFolderTreeView::listingFinished))
            return "the documents were not listed";
        CMailItemList &list = *page->ItemList();
        for (int r = 1; r <= list.GetDataRowCount(); ++r)
            if (list.GetRowData(r) == noteId)
                row = r - 1;
        if (row < 0)
            return "the document is not listed in ($All)";
        bench::Settle(200);
        return nullptr;
    }
    void ClickRow() const
    {
        QTableView *grid = page->ItemList()->Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
    }
};

// *rendersHtml tells whether the body's conversion renders it as HTML (an RTF
// export too large to copy).
int TimePreview(const QString &database, quint32 noteId, int characters, bool *rendersHtml)
{
    const QString converterLog = ferry::workFolder().path + shared::kConverterLogFile.toString();
    QTimer htmlWatch;
    htmlWatch.setInterval(5);
    QObject::connect(&htmlWatch, &QTimer::timeout, [&] { *rendersHtml = *rendersHtml || QFileInfo::exists(converterLog); });
    htmlWatch.start();
    PreviewWindow window;
    if (const char *failure = window.Open(database, noteId))
        return Fail(failure);
    QTimer answering;
    int answered = 0;
    AnswerSizeQuestionsWithOk(answering, &answered);
    CItemPreviewPane &pane = *window.page->Preview();
    bool shown = false;
    QObject::connect(&pane, &CItemPreviewPane::previewShown, [&shown] { shown = true; });

    const bench::StallProbe probe;
    QElapsedTimer timer;
    timer.start();
    window.ClickRow();
    if (!shown && !bench::WaitFor(&pane, &CItemPreviewPane::previewShown))
        return Fail("the preview was not shown");
    const double previewSeconds = timer.nsecsElapsed() / 1e9;
    const QTextDocument *document = pane.RtfHost()->document();
    std::printf("size questions answered %d, characters shown %d\n", answered, document->characterCount());
    if (document->characterCount() < characters / 100)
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
    return 0;
}

// ---- Leaving the preview ----

enum class Way { Sort, FolderClick, Back, Exit };
enum class Phase { Decoding, Converting, RenderingHtml, Reading };

const char *PhaseName(Phase phase)
{
    switch (phase) {
    case Phase::Decoding: return "decoded";
    case Phase::Converting: return "converted";
    case Phase::RenderingHtml: return "rendered as HTML";
    case Phase::Reading: return "read apart";
    }
    return "";
}

// The single-instance lock of the program whose window is left by Exit, held
// as the program holds it, and a next start trying it every millisecond from
// Exit on.
class NextStart
{
public:
    explicit NextStart(const QString &folder) : m_folder(folder)
    {
        m_held.emplace(ferry::kFerrymailInstanceName, folder);
        m_holding = m_held->tryAcquire() == ferry::SingleInstanceLock::Result::Acquired;
    }
    ~NextStart()
    {
        if (m_trying.joinable())
            m_trying.join();
    }
    bool Holding() const { return m_holding; }
    // Exit: from now on a next start tries the lock.
    void Start()
    {
        m_clock.start();
        m_trying = std::thread([this] {
            ferry::SingleInstanceLock next(ferry::kFerrymailInstanceName, m_folder);
            while (next.tryAcquire() != ferry::SingleInstanceLock::Result::Acquired)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_takenMs = m_clock.nsecsElapsed() / 1e6;
        });
    }
    // The program has ended: its lock goes.
    void End() { m_held.reset(); }
    // When the next start took the lock, in ms after Exit.
    double TakenMs()
    {
        m_trying.join();
        return m_takenMs;
    }

private:
    QString m_folder;
    std::optional<ferry::SingleInstanceLock> m_held;
    bool m_holding = false;
    QElapsedTimer m_clock;
    std::thread m_trying;
    double m_takenMs = -1;
};

const char *WayName(Way way)
{
    switch (way) {
    case Way::Sort: return "sort";
    case Way::FolderClick: return "folder click";
    case Way::Back: return "Back";
    case Way::Exit: return "Exit";
    }
    return "";
}

// When a window is hidden: the time on the clock given then, in ms (-1 before).
class HideWatch : public QObject
{
public:
    HideWatch(QWidget &window, const QElapsedTimer &clock) : m_window(window), m_clock(clock)
    {
        m_window.installEventFilter(this);
    }
    ~HideWatch() override { m_window.removeEventFilter(this); }
    double Ms() const { return m_ms; }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Hide && m_ms < 0)
            m_ms = m_clock.nsecsElapsed() / 1e6;
        return false;
    }

private:
    QWidget &m_window;
    const QElapsedTimer &m_clock;
    double m_ms = -1;
};

// The preview's files found in the work folder and the system temporary folder.
QStringList FilesLeft(const QString &workFolder, const QString &tempFolder)
{
    QStringList left;
    for (const QString &path : {tempFolder + QStringLiteral("ch111.html"), workFolder + QStringLiteral("ch111.rtf"),
                                workFolder + QStringLiteral("ch2111.rtf"), workFolder + QStringLiteral("TextFile1.txt")})
        if (QFileInfo::exists(path))
            left << QFileInfo(path).fileName();
    return left;
}

int LeavePreview(const QString &database, quint32 noteId, Way way, Phase phase)
{
    // Asked for once here: asking for a folder makes it.
    const QString workFolder = ferry::workFolder().path;
    const QString tempFolder = ferry::systemTempFolder().path;
    PreviewWindow window;
    if (const char *failure = window.Open(database, noteId))
        return Fail(failure);
    C2FenraFolderTreeView &page = *window.page;
    CItemPreviewPane &pane = *page.Preview();
    CMailItemList &list = *page.ItemList();
    const QString subject = list.GetCellText(window.row + 1, CMailItemList::ColumnSubject);
    QTimer answering;
    int answered = 0;
    AnswerSizeQuestionsWithOk(answering, &answered);

    const QString converterLog = workFolder + shared::kConverterLogFile.toString();
    // The program that Exit ends holds its lock while its window object lives.
    std::unique_ptr<NextStart> nextStart;
    if (way == Way::Exit) {
        nextStart = std::make_unique<NextStart>(QString());
        if (!nextStart->Holding())
            return Fail("the single-instance lock cannot be taken");
    }
    // The stalls from here on, the click's first.
    const bench::StallProbe probe;
    // The way is taken as soon as the phase is reached.
    bool taken = false;
    int questionsBefore = 0;
    double stallBeforeExitMs = 0, hiddenMs = 0, closingMs = 0, destroyedMs = 0;
    bool closed = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // After Exit the page is gone.
        if (taken)
            return;
        bool reached = false;
        switch (phase) {
        case Phase::Decoding:
            reached = answered == 0 && page.IsPreviewing();
            break;
        case Phase::Converting:
            reached = answered > 0 && page.IsPreviewing();
            break;
        case Phase::RenderingHtml:
            reached = page.IsPreviewing() && QFileInfo::exists(converterLog);
            break;
        case Phase::Reading:
            reached = !page.IsPreviewing() && pane.RtfHost()->IsReadingBody();
            break;
        }
        if (!reached)
            return;
        taken = true;
        questionsBefore = answered;
        switch (way) {
        case Way::Sort: {
            QHeaderView *header = list.Grid()->horizontalHeader();
            const QPoint subjectCaption(header->sectionViewportPosition(CMailItemList::ColumnSubject) + 10,
                                        header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subjectCaption);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subjectCaption);
            break;
        }
        case Way::FolderClick:
            page.OnFolderClicked(kOtherFolder);
            break;
        case Way::Back:
            page.OnBack();
            break;
        case Way::Exit: {
            // The window closes, and the program ends: the window goes.
            auto boxes = std::make_shared<ferry::ScriptedMessageBoxService>();
            boxes->setDefaultAnswer(ferry::MessageAnswer::Yes);
            ferry::MessageBoxService::setInstance(boxes);
            stallBeforeExitMs = probe.LongestMs();
            nextStart->Start();
            QElapsedTimer closing;
            closing.start();
            {
                const HideWatch hidden(*window.frame, closing);
                window.frame->close();
                closingMs = closing.nsecsElapsed() / 1e6;
                hiddenMs = hidden.Ms();
            }
            closed = !window.frame->isVisible() && hiddenMs >= 0;
            closing.restart();
            window.frame.reset();
            destroyedMs = closing.nsecsElapsed() / 1e6;
            nextStart->End();
            ferry::MessageBoxService::setInstance(std::make_shared<ferry::HeadlessMessageBoxService>());
            break;
        }
        }
    });

    bool shown = false;
    QObject::connect(&pane, &CItemPreviewPane::previewShown, [&shown] { shown = true; });
    watch.start();
    window.ClickRow();
    if (!QTest::qWaitFor([&] { return taken; }, bench::kWaitMs))
        return Fail("the phase was not reached");
    // What follows the way: the preview shown after the sort, the listing, and
    // time for a body that would still show. A preview left ends on its own.
    if (way == Way::Sort && !shown && !bench::WaitFor(&pane, &CItemPreviewPane::previewShown))
        return Fail("the preview was not shown after the sort");
    if (way != Way::Exit
        && !QTest::qWaitFor(
            [&] { return !page.IsBusy() && page.LeftPreviewCount() == 0 && !pane.RtfHost()->IsReadingBody(); },
            bench::kWaitMs))
        return Fail("the page did not come to rest");
    bench::Settle(1000);
    watch.stop();

    bool right = closed;
    switch (way) {
    case Way::Sort:
        right = pane.Subject() == subject && pane.RtfHost()->document()->characterCount() > 1000;
        break;
    case Way::FolderClick:
        right = pane.Subject().isEmpty() && pane.RtfHost()->document()->characterCount() < 1000
            && list.GetDataRowCount() > 0;
        break;
    case Way::Back:
        right = window.frame->MainView()->currentIndex() == 0 && !page.IsBusy();
        break;
    case Way::Exit:
        break;
    }
    const QStringList left = FilesLeft(workFolder, tempFolder);
    const double stallMs = way == Way::Exit ? std::max(stallBeforeExitMs, hiddenMs) : probe.LongestMs();
    std::printf("%s while the body is %s: header %s, questions after the first %d, files left %s, "
                "longest stall %.0f ms",
                WayName(way), PhaseName(phase), right ? "right" : "WRONG",
                std::max(0, answered - std::max(questionsBefore, 1)), left.isEmpty() ? "none" : qPrintable(left.join(u' ')),
                stallMs);
    if (way == Way::Exit)
        std::printf(", window gone after %.0f ms, closing ended %.0f ms later, window object destroyed %.0f ms later, "
                    "a next start took the lock %.0f ms after Exit",
                    hiddenMs, closingMs - hiddenMs, destroyedMs, nextStart->TakenMs());
    std::printf("\n");
    return 0;
}

} // namespace

constexpr char kUsage[] =
    "usage: preview [--characters N] [FILE]\n"
    "Times the preview of the largest rich-text body of FILE in the wizard window\n"
    "(offscreen) and the longest stall of the window, then leaves that preview by a\n"
    "sort, a folder click, Back and Exit at four points of its making, and times when\n"
    "a next start could take the single-instance lock after Exit. FILE is generated\n"
    "with nsfgen when it does not exist, with mails of N characters (default\n"
    "8000000, FILE preview-N.nsf).\n";

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::answerUsage(argc, argv, kUsage, {{"--characters", true}});
    int characters = kDefaultCharacters;
    QString file;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--characters")) {
            characters = bench::countOption(kUsage, argv[i], argv[i + 1]);
            ++i;
        } else if (file.isEmpty()) {
            file = argument;
        } else {
            bench::refuseArguments(kUsage, "more than one FILE");
        }
    }
    if (file.isEmpty())
        file = QStringLiteral("preview-%1.nsf").arg(characters);
    if (!QFileInfo::exists(file) && !Generate(file, characters))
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
    // Exit closes a window after another; the benchmark goes on.
    QApplication::setQuitOnLastWindowClosed(false);

    bool rendersHtml = false;
    if (const int failed = TimePreview(database, *noteId, characters, &rendersHtml))
        return failed;
    for (const Phase phase : {Phase::Decoding, Phase::Converting, Phase::RenderingHtml, Phase::Reading}) {
        if (phase == Phase::RenderingHtml && !rendersHtml) {
            std::printf("the body's RTF export is copied, not rendered as HTML: no leaving while it is rendered\n");
            continue;
        }
        for (const Way way : {Way::Sort, Way::FolderClick, Way::Back, Way::Exit})
            if (const int failed = LeavePreview(database, *noteId, way, phase))
                return failed;
    }
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    return 0;
}
