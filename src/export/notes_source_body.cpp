// CNotesSource::ConvertBody: the body of one document as work-folder files for the
// engine: "EmlFile.Eml" for a MIME document, "TextFile1.txt" with the plain text,
// "ch333.html" with a stored HTML body, "ch2111.rtf" and its copy "ch111.rtf"
// with the RTF export of a rich-text body.

#include "export/body_items.h"
#include "export/rich_text_pieces.h"
#include "notes/main_frame_link.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "platform/folders/work_file.h"
#include "platform/richtext/stop_question.h"
#include "platform/text/code_page.h"
#include "platform/text/utf8_text.h"
#include "platform/text/utf16_work_file.h"
#include "shared/work_files.h"

#include <QFile>

namespace {

// An RTF export of this size or more is not copied to "ch111.rtf".
constexpr qint64 kRtfCopyLimit = 53477376;

// Copies the opened RTF export `from` to the work file `to`; an export that
// grows to kRtfCopyLimit bytes meanwhile is not copied, so the reading is
// bounded. Work files live for one item, so the copy is not synced to the disk;
// a copy that fails, or is asked to stop between its chunks, is removed, never
// left partial. Why the copy failed, naming
// the file; empty when it was made.
QString CopyRtfExport(QFile &source, const QString &from, const QString &to)
{
    QFile copy;
    ferry::WorkFileError error;
    if (!ferry::openWorkFile(copy, to, ferry::WorkFileMode::Replace, &error))
        return error.reason;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    QString failure;
    for (qint64 copied = 0;;) {
        if (richtext::stopRequested()) {
            failure = QStringLiteral("the copy of \"%1\" was stopped").arg(from);
            break;
        }
        const qint64 read = source.read(chunk.data(), chunk.size());
        if (read == 0)
            break;
        if (read < 0) {
            failure = QStringLiteral("\"%1\" cannot be read: %2").arg(from, source.errorString());
            break;
        }
        copied += read;
        if (copied >= kRtfCopyLimit) {
            failure = QStringLiteral("\"%1\" grew to %2 bytes while it was copied").arg(from).arg(copied);
            break;
        }
        if (copy.write(chunk.constData(), read) != read) {
            failure = QStringLiteral("\"%1\" cannot be written: %2").arg(to, copy.errorString());
            break;
        }
    }
    if (!failure.isEmpty()) {
        copy.close();
        QFile::remove(to);
    }
    return failure;
}

} // namespace

QString HtmlItemText(const LNItem &item)
{
    const LNINT size = item.GetValueSize();
    QByteArray bytes(2 * qsizetype(size) + 8, '\0');
    try {
        item.Read(0, size, bytes.data());
    } catch (const LNStatusError &) {
    }
    qsizetype start = 0, length = size;
    if (size > 0 && quint8(bytes.at(0)) == LNITEMTYPE_HTML) {
        start = 2;
        length = size - 2;
    }
    QString text;
    for (qsizetype i = start; i + 1 < start + length + 2 && i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(quint8(bytes.at(i)) | (quint8(bytes.at(i + 1)) << 8));
        if (unit != 0)
            text += QChar(unit);
    }
    return text;
}

QString TextListText(const LNText &list, TextFaults *faults)
{
    return ToCStringJoined(list, QStringLiteral(";"), faults);
}

namespace {

// The plain text of a rich text: one read from a cursor; when that read is cut
// short, the text is read piece by piece up to the end cursor
// (ReadRichTextPieces). A zero inside the rich text is dropped rather than taken
// for the end of the text (ToCString): the RTF keeps what follows it, and so does
// the plain text. When no text comes out, the raw 8-bit text of the item is taken
// through the system code page.
QString RichTextPlainText(const LNNote &note, const QString &itemName, const LNRichText &richText)
{
    QString text;
    try {
        LNRTCursor cursor;
        richText.GetCursor(&cursor);
        LNString first;
        const LNSTATUS status = richText.GetText(&first, cursor);
        if (status == LNWARN_TOO_MUCH_TEXT) {
            LNRichText again;
            note.GetItem(ToLNString(itemName), &again);
            LNRTCursor start, end;
            again.GetCursor(&start);
            again.GetEndCursor(&end);
            text = ReadRichTextPieces(start, end, [&again](const LNRTCursor &from, const LNRTCursor &to,
                                                           LNRTCursor *next) {
                LNString piece;
                try {
                    again.GetText(from, to, &piece, next);
                } catch (const LNStatusError &) {
                    // A failed read ends the reading; the text read so far stays.
                    return QString();
                }
                return ToCString(piece);
            });
        } else {
            text = ToCString(first);
        }
    } catch (const LNStatusError &) {
        // The text read so far stays.
    }
    if (text.isEmpty() && !richtext::stopRequested()) {
        try {
            LNString raw;
            richText.GetText(&raw);
            text = ferry::fromSystemCodePage(QByteArrayView(raw.GetBuf(), raw.GetByteLength()));
            text.remove(QChar(u'\0'));
        } catch (const LNStatusError &) {
        }
    }
    return text;
}

} // namespace

int CNotesSource::ConvertBody(NOTEID noteId, LNDocument document, int *flags, QString * /*reserved*/, QString *text,
                              QString *html, int force)
{
    if (flags)
        *flags = 0;
    // Files an earlier conversion left (a preview's) go first, so that none of
    // them is taken for this document's.
    RemoveItemWorkFiles();
    m_strBodyFileError.clear();
    // The body files are work files: one that is refused (a FIFO, a device or a
    // link under its name) or cannot be written ends the conversion, and its
    // reason names the file.
    const auto writeBodyFile = [this](QStringView name, const QString &bodyText) {
        ferry::WorkFileError error;
        if (ferry::writeUtf16WorkFile(m_workFiles.path(name), bodyText, ferry::WorkFileMode::Replace, &error))
            return true;
        m_strBodyFileError = error.reason;
        return false;
    };
    const QString w = ItemWorkFolder();
    if (w.isEmpty())
        return 0;
    if (!m_pMainFrame)
        return 0;
    QString exportFailure;
    bool noMessage = false;
    if (m_nSavingMode != 1 && ExportMimeToEml(noteId, w, &exportFailure, &noMessage)) {
        m_workFiles.path(shared::kMimeBodyFile);
        return 1;
    }
    // A MIME message that does not go to the engine whole: its body is read from
    // the other formats, and its files beside the text from the message read
    // here. One line says what it lost. A note the export found without a
    // message is not opened a second time.
    if (!exportFailure.isEmpty())
        m_itemLosses.append(QStringLiteral("The MIME message cannot be exported (%1): its body is saved from its "
                                           "other formats.")
                                .arg(exportFailure));
    if (!noMessage) {
        if (const QString readLoss = ReadMimeMessage(noteId); exportFailure.isEmpty() && !readLoss.isEmpty())
            m_itemLosses.append(readLoss);
    }

    try {
        if (document.RefreshObjectFromNoteHandle() != 0)
            return 0;
    } catch (const LNStatusError &) {
        return 0;
    }
    LNRichText richText;
    QString richTextItem;
    try {
        const LNString body("Body"), comment("Comment");
        if (document.GetItemType(body) == LNITEMTYPE_RICHTEXT) {
            richTextItem = QStringLiteral("Body");
        } else if (document.GetItemType(comment) == LNITEMTYPE_RICHTEXT) {
            richTextItem = QStringLiteral("Comment");
        } else if (document.GetItemType(body) == LNITEMTYPE_HTML) {
            try {
                LNItem item;
                document.GetItem(body, &item);
                const QString htmlText = HtmlItemText(item);
                if (html)
                    *html = htmlText;
                if (!writeBodyFile(shared::kHtmlBodyFile, htmlText))
                    return 0;
            } catch (const LNStatusError &error) {
                m_itemLosses.append(QStringLiteral("The HTML body cannot be read: ") + NotesErrorText(error.GetStatus()));
            }
        } else if (document.GetItemType(body) == LNITEMTYPE_TEXT || document.GetItemType(comment) == LNITEMTYPE_TEXT) {
            try {
                // A failed "Body" (returned or raised) falls back to "Comment".
                LNSTATUS bodyStatus = LNERR_ITEM_NOT_FOUND;
                bool damaged = false;
                const auto getList = [&document, &bodyStatus, &damaged](const LNString &name, LNText *list) {
                    try {
                        const LNSTATUS status = document.GetItem(name, list);
                        ThrowIfNotesError(status);
                        damaged = status == LNWARN_ITEM_DAMAGED;
                        return true;
                    } catch (const LNStatusError &error) {
                        if (bodyStatus == LNERR_ITEM_NOT_FOUND)
                            bodyStatus = error.GetStatus();
                        return false;
                    }
                };
                LNText list;
                if (!getList(body, &list) && !getList(comment, &list))
                    throw LNStatusError(bodyStatus);
                TextFaults faults;
                const QString listText = TextListText(list, &faults);
                if (damaged || faults.cut)
                    m_itemLosses.append(QStringLiteral("The text body is damaged: it is saved as far as it is stored."));
                if (faults.mixed)
                    m_itemLosses.append(QStringLiteral("The text body is not UTF-8: %1.")
                                            .arg(ferry::readingWords(ferry::TextReading::Mixed)));
                if (text)
                    *text = listText;
                if (!writeBodyFile(shared::kTextBodyFile, listText))
                    return 0;
            } catch (const LNStatusError &error) {
                m_itemLosses.append(QStringLiteral("The text body cannot be read: ") + NotesErrorText(error.GetStatus()));
            }
        }
        if (!richTextItem.isEmpty() && document.GetItem(ToLNString(richTextItem), &richText) != 0)
            richTextItem.clear();
    } catch (const LNStatusError &error) {
        if (richText.IsNull()) {
            richTextItem.clear();
            m_itemLosses.append(QStringLiteral("The body cannot be read: ") + NotesErrorText(error.GetStatus()));
        }
    }
    if (richTextItem.isEmpty())
        return 1;

    // A forced conversion is the preview's: a stop ends it between its long
    // steps (the preview then removes what it wrote). A saving run's conversion
    // always runs through; its loop stops between documents.
    const auto previewStopped = [this, force] { return force && PreviewStopped(); };
    const QString bodyText = RichTextPlainText(document, richTextItem, richText);
    if (text)
        *text = bodyText;
    if (previewStopped() || !writeBodyFile(shared::kTextBodyFile, bodyText))
        return 0;

    if (m_nSavingMode == 2 || m_nSavingMode == 3 || force) {
        if (previewStopped())
            return 0;
        LNRTCursor start, end;
        try {
            if (richText.GetCursor(&start) != 0 || richText.GetEndCursor(&end) != 0)
                return 1;
        } catch (const LNStatusError &) {
            return 1;
        }
        const QString exportPath = m_workFiles.path(shared::kRtfBestBodyFile);
        bool exported = false;
        try {
            exported = richText.Export(ToLNString(exportPath), "nxrtf2.dll", start, end, "RTF") == 0;
        } catch (const LNStatusError &) {
        }
        if (previewStopped())
            return 0;
        // An export that cannot be opened and measured counts as failed; the
        // opened export is also the source of its copy.
        QFile exportFile;
        ferry::WorkFileError exportError;
        const bool opened =
            exported && ferry::openWorkFile(exportFile, exportPath, ferry::WorkFileMode::Read, &exportError);
        qint64 size = -1;
        if (exported)
            size = m_fileSizeOf ? m_fileSizeOf(exportPath) : (opened ? exportFile.size() : -1);
        if (exported && size >= 0) {
            // An export this large is not copied: the document goes to the engine
            // as the HTML rendering instead.
            if (size < kRtfCopyLimit) {
                const QString copyError = opened
                    ? CopyRtfExport(exportFile, exportPath, m_workFiles.path(shared::kRtfBodyFile))
                    : exportError.reason;
                if (!copyError.isEmpty())
                    m_itemLosses.append(QStringLiteral("The RTF export could not be copied (%1): it is saved as "
                                                       "plain text, without its formatting and images.")
                                            .arg(copyError));
            } else {
                m_bConverterFilesWritten = true;
                QString renderingError;
                if (ConvertDocumentToHtml(noteId, w, &renderingError) != 0)
                    m_itemLosses.append(QStringLiteral("The large rich-text body could not be rendered as HTML%1: it "
                                                       "is saved as plain text, without its formatting and images.")
                                            .arg(renderingError.isEmpty() ? QString()
                                                                          : QStringLiteral(" (%1)").arg(renderingError)));
            }
        } else {
            m_itemLosses.append(QStringLiteral("The rich-text body could not be exported as RTF%1: it is saved as plain "
                                               "text, without its formatting and images.")
                                    .arg(exportError.reason.isEmpty() ? QString()
                                                                      : QStringLiteral(" (%1)").arg(exportError.reason)));
            try {
                richText.Export(ToLNString(m_workFiles.path(shared::kRtfBodyFile)), start, end, "TXT");
            } catch (const LNStatusError &) {
            }
        }
    }
    return 1;
}
