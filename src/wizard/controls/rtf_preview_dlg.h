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
// when it has been read (bodyShown), unless another text was shown since. The
// worker touches no widget: it fills the document, which the host then takes.

#include "wizard/controls/rtf_reader.h"

#include <QTextEdit>

#include <memory>
#include <vector>

class CRtfPreviewDlg : public QTextEdit
{
    Q_OBJECT
public:
    // RTF bodies larger than this are read on a worker thread.
    static constexpr qsizetype kReadApartBytes = 256 * 1024;

    explicit CRtfPreviewDlg(QWidget *parent = nullptr);
    // Waits for the readings still running; what they read is not shown.
    ~CRtfPreviewDlg() override;

    // Shows an RTF text (or a plain one).
    ferry::controls::RtfReading SetRtfText(const QString &text);
    // Shows an RTF file; a file that cannot be read shows why.
    ferry::controls::RtfReading LoadRtfFile(const QString &path);
    // Shows plain lines followed by an RTF body (the fields of an item and its
    // formatted body); bodyShown tells when they are shown, at once for a body
    // that is not read apart.
    void SetTextAndRtfBody(const QString &text, const QByteArray &bodyRtf);
    // Whether a body is being read to be shown.
    bool IsReadingBody() const { return m_pPending != nullptr; }
    // Forgets the body being read, if any: it is not shown.
    void DropPendingBody() { m_pPending = nullptr; }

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
