#pragma once

// CHtmlPreviewDlg: the host that shows an HTML body in the preview pane. It is a
// text browser that never fetches anything: no scripts run, links are not
// followed, and the only resources it loads are pictures inside the page itself
// (data: addresses) and picture files in the page's own folder. Every other
// address, remote or local, is refused and noted. No context menu.

#include <QTextBrowser>
#include <QUrl>

class CHtmlPreviewDlg : public QTextBrowser
{
    Q_OBJECT
public:
    explicit CHtmlPreviewDlg(QWidget *parent = nullptr);

    // Shows the HTML file; pictures may come from files beside it. A file that
    // cannot be read shows why.
    void Navigate(const QString &path);
    // Shows the HTML text; pictures may come from files in folder ("" for none).
    void SetHtml(const QString &html, const QString &folder);

    // The addresses loaded and refused since the last page was shown.
    QList<QUrl> LoadedUrls() const { return m_loaded; }
    QList<QUrl> RefusedUrls() const { return m_refused; }

    QVariant loadResource(int type, const QUrl &name) override;

private:
    QVariant LoadImage(const QUrl &name);

    QString m_strFolder; // canonical; "" when no file may be read
    QList<QUrl> m_loaded;
    QList<QUrl> m_refused;
};

// The text of an HTML file: by its byte-order mark or its declared character set,
// else one byte per character (how the preview page is written).
QString DecodeHtmlFile(const QByteArray &bytes);
