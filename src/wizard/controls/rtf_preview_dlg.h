#pragma once

// CRtfPreviewDlg: the host that shows rich text and the status messages in the
// preview pane: RTF read into a text document (rtf_reader.h), or plain text. It is
// read-only: clicking or typing neither selects nor changes anything, and it has
// no context menu; it scrolls.
//
// A body is read into a document of its own, apart from the host, and then shown
// whole, so that the host does not lay its text out again after every piece read.
// A large body (over kReadApartBytes) is read on a worker thread: meanwhile the
// host goes on showing what it showed and the window answers; the body is shown
// when it has been read (bodyShown), unless another text was shown since, which
// also stops the reading. The worker touches no widget: it fills the document,
// which the host then takes.

#include "wizard/controls/rtf_reader.h"

#include <QTextEdit>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CRtfPreviewDlg : public QTextEdit
{
    Q_OBJECT
public:
    // RTF bodies larger than this are read on a worker thread.
    static constexpr qsizetype kReadApartBytes = 256 * 1024;

    explicit CRtfPreviewDlg(QWidget *parent = nullptr);
    // Stops the readings still running and waits for them; what they read is
    // not shown.
    ~CRtfPreviewDlg() override;

    // Shows an RTF text (or a plain one).
    ferry::controls::RtfReading SetRtfText(const QString &text);
    // Shows an RTF file; a file that cannot be read shows why.
    ferry::controls::RtfReading LoadRtfFile(const QString &path);
    // Shows the document that `read` fills (a new one with the look of the
    // host's): read at once when `bytes`, what it reads, is at most
    // kReadApartBytes, else apart on a worker thread, where `read` touches no
    // widget and ends early once its stop flag is set (the body is not wanted
    // any more). bodyShown tells when it is shown.
    using BodyRead = std::function<void(QTextDocument *document, const std::atomic<bool> *stop)>;
    void ShowRead(qsizetype bytes, BodyRead read);
    // Whether a body is being read to be shown.
    bool IsReadingBody() const { return m_pPending != nullptr; }
    // Forgets the body being read, if any: its reading stops and it is not shown.
    void DropPendingBody();

Q_SIGNALS:
    void bodyShown();

private:
    struct BodyReading;

    // A new document with the look of the one shown (its default font, text
    // options and margin), without undo.
    std::unique_ptr<QTextDocument> NewDocument() const;
    // Shows the document instead of the one shown, which goes when it is the host's.
    void ShowDocument(std::unique_ptr<QTextDocument> document);
    void OnReadingEnded(BodyReading *reading);

    std::vector<std::unique_ptr<BodyReading>> m_readings;
    BodyReading *m_pPending = nullptr;
};
