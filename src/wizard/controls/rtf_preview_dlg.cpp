/*
 * Shows rich text in a read-only QTextEdit by reading each body into a separate QTextDocument that
 * then replaces the shown one whole. ShowRead reads a small body at once on the calling thread. A
 * larger one gets a BodyReading whose QThread fills the document and hands it back to the host's
 * thread; the finished signal then reaches OnReadingEnded, which shows the document only if its
 * reading is still m_pPending. Every call that shows something first calls DropPendingBody, so at
 * most one reading is pending. Older readings run on with their stop flag set until their thread
 * ends and m_readings lets them go.
 */
#include "wizard/controls/rtf_preview_dlg.h"

#include "platform/folders/work_file.h"

#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <utility>

using ferry::controls::RtfReading;

// One body read on a worker thread into a document of its own, which the worker
// hands to the host's thread when it is done.
struct CRtfPreviewDlg::BodyReading {
    BodyRead read;
    std::unique_ptr<QTextDocument> document;
    std::atomic<bool> stop{false};
    QThread *thread = nullptr;

    // The thread is waited for here, before the members are destroyed, because the worker uses
    // read, document and stop until it ends.
    ~BodyReading()
    {
        if (thread) {
            thread->wait();
            delete thread;
        }
    }
};

CRtfPreviewDlg::CRtfPreviewDlg(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
}

CRtfPreviewDlg::~CRtfPreviewDlg()
{
    // Every stop flag is set before clear, so each BodyReading destructor waits for a worker that
    // is already ending early.
    m_pPending = nullptr;
    for (const std::unique_ptr<BodyReading> &reading : m_readings)
        reading->stop = true;
    m_readings.clear();
}

void CRtfPreviewDlg::DropPendingBody()
{
    // The reading stays in m_readings until its thread finishes; only its flag is set here, and
    // OnReadingEnded then throws away what it read.
    if (BodyReading *dropped = std::exchange(m_pPending, nullptr))
        dropped->stop = true;
}

RtfReading CRtfPreviewDlg::SetRtfText(const QString &text)
{
    DropPendingBody();
    return ferry::controls::ReadRtf(text, document());
}

RtfReading CRtfPreviewDlg::LoadRtfFile(const QString &path)
{
    DropPendingBody();
    // The body files lie in the work folder: read as work files.
    ferry::WorkFileError error;
    // On failure, error.reason is shown in the pane and is also returned as the problem.
    const std::optional<QByteArray> bytes = ferry::readWorkFile(path, &error);
    if (!bytes) {
        const QString problem = tr("The preview file cannot be read: %1").arg(error.reason);
        setPlainText(problem);
        return RtfReading{false, false, problem};
    }
    return ferry::controls::ReadRtfFile(*bytes, document());
}

void CRtfPreviewDlg::ShowRead(qsizetype bytes, BodyRead read)
{
    DropPendingBody();
    // Example: a 100 KiB body (102400 bytes) is read and shown before ShowRead returns, with a
    // null stop flag; a 300 KiB body goes to a worker.
    if (bytes <= kReadApartBytes) {
        std::unique_ptr<QTextDocument> built = NewDocument();
        read(built.get(), nullptr);
        ShowDocument(std::move(built));
        Q_EMIT bodyShown();
        return;
    }
    auto reading = std::make_unique<BodyReading>();
    BodyReading *raw = reading.get();
    raw->read = std::move(read);
    raw->document = NewDocument();
    // raw stays valid for the thread's whole life, because the BodyReading that owns it waits for
    // the thread when destroyed. The worker moves the document back to the host's thread itself,
    // since it owns the document at that point.
    raw->thread = QThread::create([raw, host = thread()] {
        raw->read(raw->document.get(), &raw->stop);
        raw->document->moveToThread(host);
    });
    raw->thread->setObjectName(QStringLiteral("preview body"));
    // Moved before start, while the host's thread still owns the document, so that the worker can
    // fill it.
    raw->document->moveToThread(raw->thread);
    // With this as the context object, the slot runs on the host's thread once the worker has
    // ended.
    connect(raw->thread, &QThread::finished, this, [this, raw] { OnReadingEnded(raw); });
    m_readings.push_back(std::move(reading));
    m_pPending = raw;
    raw->thread->start();
}

void CRtfPreviewDlg::OnReadingEnded(BodyReading *reading)
{
    const auto found = std::find_if(m_readings.begin(), m_readings.end(),
                                    [reading](const std::unique_ptr<BodyReading> &r) { return r.get() == reading; });
    if (found == m_readings.end())
        return;
    // Taken out of the list so that it is destroyed when this returns, whether it is shown or not.
    const std::unique_ptr<BodyReading> ended = std::move(*found);
    m_readings.erase(found);
    // finished is emitted while the thread is still winding down; waiting makes sure it has ended
    // before the BodyReading and its QThread are deleted.
    ended->thread->wait();
    // A reading that was dropped, or overtaken by a later one, ends here unshown.
    if (ended.get() != m_pPending)
        return;
    m_pPending = nullptr;
    ShowDocument(std::move(ended->document));
    Q_EMIT bodyShown();
}

std::unique_ptr<QTextDocument> CRtfPreviewDlg::NewDocument() const
{
    const QTextDocument *shown = document();
    auto built = std::make_unique<QTextDocument>();
    // Copied so that the new body looks like the text the host already shows.
    built->setDefaultFont(shown->defaultFont());
    built->setDefaultTextOption(shown->defaultTextOption());
    built->setDocumentMargin(shown->documentMargin());
    built->setUndoRedoEnabled(false);
    return built;
}

void CRtfPreviewDlg::ShowDocument(std::unique_ptr<QTextDocument> document)
{
    // The text control deletes a document of its own when it takes another; one
    // of the host's goes here.
    QTextDocument *previous = this->document();
    const bool hostsOwn = previous->parent() == this;
    document->setParent(this);
    setDocument(document.release());
    if (hostsOwn)
        delete previous;
}
