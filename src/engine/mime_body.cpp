/*
 * Takes an HTML body out of the MIME text file by scanning its lines, wraps it behind a multipart
 * header and lets GMime decode it back into the HTML file. Image files held as MIME entities are
 * decoded in place the same way. WrapHtmlBodyAsMime and ExtractHtmlFileRTF differ only in their
 * tests for start and closing lines. Both go through FindHtmlPart and WriteEnvelopedPart and then
 * call SaveFirstMimePartBody. Both decoders rename the file to a temporary name, parse it through
 * EntityOf, remove the temporary and write the decoded body back, so a failure leaves neither
 * file.
 */
#include "engine/mime_body.h"

#include "engine/work_folder_files.h"
#include "platform/mime/gmime_objects.h"
#include "platform/outlook/stoppable_work.h"
#include "shared/work_files.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <functional>

namespace {

const QByteArray kBoundary = "------------070404010201060604000708";

// The MIME header put in front of the HTML part.
QByteArray Envelope(const QByteArray &charset)
{
    // The header declares quoted-printable, so GMime decodes the copied text as such. No closing
    // boundary is written, so the part's body is everything after this header.
    return "Content-Type: multipart/mixed;\r\n boundary=\"" + kBoundary
        + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n--" + kBoundary
        + "\r\nContent-Transfer-Encoding: quoted-printable\r\nContent-Type: text/html;\r\n\tcharset=\"" + charset
        + "\"\r\n\r\n";
}

QList<QByteArray> LinesOf(const QByteArray &bytes)
{
    // Splitting at LF and chopping a trailing CR reads both LF and CRLF text alike. A final
    // newline yields one empty last line.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

bool ContainsAny(const QByteArray &line, std::initializer_list<const char *> texts)
{
    for (const char *text : texts)
        if (line.contains(text))
            return true;
    return false;
}

// A quoted-printable line ending in "=" continues on the next line.
QByteArray WithoutSoftBreak(QByteArray line)
{
    if (line.endsWith('='))
        line.chop(1);
    return line;
}

struct HtmlPart {
    QByteArray text;
    bool found = false;
    bool complete = false;
    bool cutByBase64 = false;
    QByteArray charset; // the last charset named before or in the part
};

// The first HTML part of the lines: from a start line (cut before its first "<")
// to the line that completes it. A part cut off by a base64 line is dropped and
// the search goes on.
HtmlPart FindHtmlPart(const QList<QByteArray> &lines, const std::function<bool(const QByteArray &)> &isStart,
                      const std::function<bool(const QByteArray &)> &isClosingLine, bool writeClosingLine)
{
    // The charset is read from every line, before and inside the part, and the last match wins.
    // The capture stops at any other character, so charset="iso-8859-1"; gives iso-8859-1.
    static const QRegularExpression charsetName(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    HtmlPart part;
    bool copying = false;
    for (const QByteArray &line : lines) {
        const QRegularExpressionMatch match = charsetName.match(QString::fromLatin1(line));
        if (match.hasMatch())
            part.charset = match.captured(1).toLatin1();
        if (!copying) {
            if (!isStart(line))
                continue;
            QByteArray first = WithoutSoftBreak(line);
            // The start line is cut back to its first "<". A line without one (indexOf -1, raised
            // to 0) is kept whole.
            first.remove(0, qMax<qsizetype>(first.indexOf('<'), 0));
            part.text = first;
            part.found = true;
            // A start after a base64 cut begins a fresh part, so the earlier cut no longer counts.
            part.cutByBase64 = false;
            copying = true;
            // When writeClosingLine is false, a start line that also closes is not treated as the
            // end. The search goes on to a later closing line.
            if (isClosingLine(line) && writeClosingLine) {
                part.complete = true;
                return part;
            }
            continue;
        }
        // A base64 header abandons the part. The text gathered so far stays, but cutByBase64 makes
        // WriteEnvelopedPart refuse it unless a later start line begins again.
        if (line.contains("Content-Transfer-Encoding: base64")) {
            part.cutByBase64 = true;
            copying = false;
            continue;
        }
        if (isClosingLine(line)) {
            if (writeClosingLine)
                part.text += WithoutSoftBreak(line);
            part.complete = true;
            return part;
        }
        part.text += WithoutSoftBreak(line);
    }
    // Reaching the end without a closing line returns the part with complete false;
    // WriteEnvelopedPart may still write it.
    return part;
}

bool WriteEnvelopedPart(const QString &folder, const HtmlPart &part, bool needCharset, CLogManager *log)
{
    const QString html = folder + shared::kEngineHtmlFile.toString();
    // The old HTML file is removed first, so a part that is not kept leaves no file behind.
    QFile::remove(html);
    // With needCharset, a part whose text named no charset is refused. Otherwise a missing charset
    // falls back to utf-8 in the header.
    const bool keep = part.found && !part.text.isEmpty() && !part.cutByBase64 && (!needCharset || !part.charset.isEmpty());
    if (keep)
        WriteWorkFile(html, Envelope(part.charset.isEmpty() ? QByteArray("utf-8") : part.charset) + part.text,
                      ferry::WorkFileMode::Replace, log);
    return keep;
}

std::optional<QByteArray> MimeText(const QString &folder, CLogManager *log)
{
    return ReadWorkFile(folder + shared::kMimeTextFile.toString(), log);
}

// The MIME entity of the work file; empty when it cannot be read or holds none.
// GMime cannot be asked to stop: it reads on a thread that an engine asked to
// end does not wait for.
gmime::Object<GMimeObject> EntityOf(const QString &path, CLogManager *log)
{
    const std::optional<QByteArray> bytes = ReadWorkFile(path, log);
    if (!bytes)
        return {};
    // The bytes are captured by value because the parse may still run after this call has stopped
    // waiting for it.
    return outlook::runUnlessStopped<gmime::Object<GMimeObject>>([bytes = *bytes] { return gmime::ParseEntity(bytes); });
}

} // namespace

bool WrapHtmlBodyAsMime(const QString &folder, CLogManager *log)
{
    bool complete = false;
    if (const std::optional<QByteArray> text = MimeText(folder, log)) {
        const HtmlPart part = FindHtmlPart(
            LinesOf(*text),
            [](const QByteArray &line) {
                return ContainsAny(line, {"<html", "DOCTYPE html", "DOCTYPE HTML", "meta name", "meta http", "<META HTTP",
                                          "html lang"});
            },
            [](const QByteArray &line) { return ContainsAny(line, {"</html>", "</HTML>"}); }, true);
        // True only when the part was written and its closing line was found.
        complete = WriteEnvelopedPart(folder, part, true, log) && part.complete;
    }
    // This runs even when nothing was written. Then the rename in SaveFirstMimePartBody fails, and
    // its false is not used here.
    SaveFirstMimePartBody(folder, shared::kEngineHtmlFile.toString(), log);
    return complete;
}

bool ExtractHtmlFileRTF(const QString &folder, CLogManager *log)
{
    bool found = false;
    if (const std::optional<QByteArray> text = MimeText(folder, log)) {
        const HtmlPart part = FindHtmlPart(
            LinesOf(*text), [](const QByteArray &line) { return line.contains("font face"); },
            [](const QByteArray &line) { return ContainsAny(line, {"--=_related", "--=_alternative"}); }, false);
        found = WriteEnvelopedPart(folder, part, false, log);
    }
    SaveFirstMimePartBody(folder, shared::kEngineHtmlFile.toString(), log);
    return found;
}

bool SaveFirstMimePartBody(const QString &folder, const QString &fileName, CLogManager *log)
{
    const QString path = folder + fileName;
    const QString temporary = folder + shared::kEngineHtmlTempFile.toString();
    QFile::remove(temporary);
    // With no file under path, the rename fails and false comes back without any read or log.
    if (!QFile::rename(path, temporary))
        return false;
    std::optional<QByteArray> body;
    if (const gmime::Object<GMimeObject> entity = EntityOf(temporary, log)) {
        // Only a multipart with at least one part gives a body. A single-part entity gives none,
        // and the file is not written back.
        if (GMIME_IS_MULTIPART(entity.get()) && g_mime_multipart_get_count(GMIME_MULTIPART(entity.get())) > 0)
            body = gmime::TextAsUtf8(g_mime_multipart_get_part(GMIME_MULTIPART(entity.get()), 0));
    }
    QFile::remove(temporary);
    return body && WriteWorkFile(path, *body, ferry::WorkFileMode::Replace, log);
}

bool ConvertMimeToBinary(const QString &folder, const QString &fileName, CLogManager *log)
{
    const QString path = folder + fileName;
    const QString temporary = folder + shared::kEngineImageTempFile.toString();
    QFile::remove(temporary);
    if (!QFile::rename(path, temporary))
        return false;
    std::optional<QByteArray> body;
    if (const gmime::Object<GMimeObject> entity = EntityOf(temporary, log))
        body = gmime::DecodedContent(entity.get());
    QFile::remove(temporary);
    return body && WriteWorkFile(path, *body, ferry::WorkFileMode::Replace, log);
}
