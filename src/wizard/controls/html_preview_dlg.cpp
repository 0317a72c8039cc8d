#include "wizard/controls/html_preview_dlg.h"

#include "platform/folders/work_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

// The image a data: address carries, or a null image.
QImage DataUrlImage(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return QImage();
    const QString header = text.mid(5, comma - 5); // after "data:"
    if (!header.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        return QImage();
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1).toLatin1());
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
        ? QByteArray::fromBase64(payload)
        : payload;
    return QImage::fromData(bytes);
}

} // namespace

QString DecodeHtmlFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        return decoder.decode(bytes);
    }
    static const QRegularExpression kCharset(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kCharset.match(QString::fromLatin1(bytes.left(2048)));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

CHtmlPreviewDlg::CHtmlPreviewDlg(QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
}

void CHtmlPreviewDlg::Navigate(const QString &path)
{
    // The page lies in a private folder that another process of the user can
    // put anything into: it is read as a work file, so a FIFO or a link under
    // its name is refused at once instead of holding the window.
    ferry::WorkFileError error;
    const std::optional<QByteArray> bytes = ferry::readWorkFile(path, &error);
    if (!bytes) {
        SetHtml(QString(), QString());
        setPlainText(tr("The preview page cannot be read: %1").arg(error.reason));
        return;
    }
    SetHtml(DecodeHtmlFile(*bytes), QFileInfo(path).absolutePath());
}

void CHtmlPreviewDlg::SetHtml(const QString &html, const QString &folder)
{
    m_loaded.clear();
    m_refused.clear();
    m_strFolder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    // Relative addresses are taken from the page's folder (and checked there).
    document()->setBaseUrl(m_strFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_strFolder + u'/'));
    setHtml(html);
}

QVariant CHtmlPreviewDlg::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        const QVariant image = LoadImage(name);
        if (image.isValid()) {
            m_loaded.append(name);
            return image;
        }
    }
    m_refused.append(name);
    return QVariant();
}

QVariant CHtmlPreviewDlg::LoadImage(const QUrl &name)
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        const QImage image = DataUrlImage(name);
        return image.isNull() ? QVariant() : QVariant(image);
    }
    if (m_strFolder.isEmpty())
        return QVariant();
    const QUrl resolved = document()->baseUrl().resolved(name);
    if (!resolved.isLocalFile())
        return QVariant();
    // Only a regular file inside the page's own folder, also after links are
    // followed.
    const QFileInfo info(resolved.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()
        || !canonical.startsWith(m_strFolder + u'/'))
        return QVariant();
    // Read as a work file, as the page is.
    const std::optional<QByteArray> bytes = ferry::readWorkFile(canonical);
    if (!bytes)
        return QVariant();
    const QImage image = QImage::fromData(*bytes);
    return image.isNull() ? QVariant() : QVariant(image);
}
