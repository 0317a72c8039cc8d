#pragma once

// CItemPreviewPane: the lower right of the folder page; shows one Notes document.
// A painted header (the picture of the document's kind, the subject, the sender in
// orange and the date), a strip with the attachments and their file icons (only
// while there are any), and below them the body in one of two hosts: the RTF host
// for rich text, plain text and the status messages, the HTML host for an HTML
// body. While the page works the pane shows fixed status messages.
//
// What the pane shows of a preview (ShowPreview) is what the Notes source built
// (CNotesSource::BuildItemPreview): the preview text, the attachment lists, the
// HTML flag and the files of that preview:
// - an HTML body: the page "ch111.html" of the system temporary folder, pictures
//   only from that page itself or its folder; without the page, the text itself;
// - any other body: the preview text (RTF or plain); when the body conversion of
//   this preview left the formatted body ("ch111.rtf" in the work folder) and the
//   preview text ends with that body's plain text ("TextFile1.txt"), the text's
//   field lines are shown followed by the formatted body.
// The pane never shows a file left by an earlier preview: status 4 (shown when a
// preview starts) removes those files, and a preview's files are removed once
// shown.
//
// Threads: the text setters, SetKind and ShowStatus may be called from any thread
// (carried to the pane's thread); ShowPreview on the user-interface thread.

#include <QPixmap>
#include <QStringList>
#include <QWidget>

class CHtmlPreviewDlg;
class CRtfPreviewDlg;
class QListWidget;

class CItemPreviewPane : public QWidget
{
    Q_OBJECT
public:
    // Kinds of documents (as the Notes source gives them) and their pictures.
    enum Kind { KindNone = -1, KindMail = 0, KindCalendar = 1, KindTask = 2, KindContact = 3, KindJournal = 4,
                KindOther = 5 };
    // Status messages.
    enum Status { StatusEnumerating = 0, StatusNoItem = 2, StatusSelectFolder = 3, StatusGenerating = 4,
                  StatusNoBody = 5, StatusFillingList = 6 };
    // The header at its smallest, and the attachment strip.
    static constexpr int kHeaderHeight = 70;
    static constexpr int kAttachmentStripHeight = 40;

    explicit CItemPreviewPane(QWidget *parent = nullptr);

    void SetPreviewText(const QString &text);
    void SetSubject(const QString &text);
    void SetSender(const QString &text);
    void SetDate(const QString &text);
    void SetKind(int kind);
    void ShowStatus(int status);
    // Shows a built preview (see above); names and sizes are the attachments'.
    // previewShown tells when it is shown: a large formatted body is read apart
    // (CRtfPreviewDlg), and the status shown before it stays until it is.
    void ShowPreview(const QString &text, const QStringList &names, const QStringList &sizes, int isHtml);

    // The RTF text of a status message; "" for a status that does not exist.
    static QString StatusRtf(int status);
    // The header picture of a kind (null for none).
    static QPixmap KindPicture(int kind);

    // What is shown, for the page and for tests.
    QString Subject() const { return m_strSubject; }
    QString Sender() const { return m_strSender; }
    QString Date() const { return m_strDate; }
    int Kind() const { return m_nKind; }
    bool HasAttachments() const { return m_bHasAttachments; }
    bool IsHtml() const { return m_bHtml; }
    QStringList AttachmentTexts() const;
    CRtfPreviewDlg *RtfHost() const { return m_pRtf; }
    CHtmlPreviewDlg *HtmlHost() const { return m_pHtml; }
    QListWidget *AttachmentList() const { return m_pAttachments; }

    // Where the header shows the subject, the sender and the date, each row as
    // tall as the pane's font needs; the header's height, its rule two pixels
    // above its end; and the attachment strip's height, as tall as its row needs.
    struct HeaderPlaces {
        QRect subject, sender, date;
        int height;
    };
    HeaderPlaces HeaderLayout() const;
    int AttachmentStripHeight() const;

    // The files a preview is read from.
    static QString HtmlPageFile();
    static QString RtfBodyFile();
    static QString TextBodyFile();
    // Removes them.
    static void RemovePreviewFiles();

Q_SIGNALS:
    void previewShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyStatus(int status);
    void ApplyPreview(const QString &text, const QStringList &names, const QStringList &sizes, int isHtml);
    void ShowBody(const QString &text);
    void FillAttachments(const QStringList &names, const QStringList &sizes);
    void LayOut();

    QString m_strSender, m_strSubject, m_strDate;
    int m_nKind = KindNone;
    QListWidget *m_pAttachments;
    bool m_bHasAttachments = false;
    QStringList m_arrAttachNames, m_arrAttachSizes;
    CRtfPreviewDlg *m_pRtf;
    CHtmlPreviewDlg *m_pHtml;
    QString m_strPreviewText;
    bool m_bHtml = false;
    // A preview waits for its body to be read.
    bool m_bBodyPending = false;
};
