// CNotesSource::BuildItemPreview: what the folder page shows of one document.

#include "export/body_items.h"
#include "export/rich_text_pieces.h"
#include "notes/field_records.h"
#include "notes/item_classification.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"
#include "notes/wizard_controls.h"
#include "platform/folders/replaced_work_file.h"
#include "platform/folders/user_folders.h"
#include "platform/richtext/stop_question.h"
#include "platform/text/text_mode_file.h"

#include <QFile>
#include <QScopeGuard>

namespace {

// A rich-text body larger than this is converted only after the user agreed.
constexpr LNINT kLargePreviewSize = 61440;
constexpr LNNOTEOPENFLAGS kSecondOpenFlags = 0x2000201;
const QString kHtmlPreviewFile = QStringLiteral("ch111.html");

// The page of the document's kind and its preview code.
QString PreviewPage(const LNDocument &document, int *previewCode, QStringList *names, QStringList *sizes)
{
    switch (ClassifyItem(document)) {
    case shared::ItemMail:
        *previewCode = 0;
        return CNotesSource::ConvertAddresses(document, names, sizes).GetPreviewText();
    case shared::ItemCalendar:
        *previewCode = 1;
        return CNotesSource::ReadCalendarFields(document, names, sizes).GetPreviewText();
    case shared::ItemContact:
        *previewCode = 3;
        return CNotesSource::ReadContactFields(document, names, sizes).GetPreviewText();
    case shared::ItemTask:
        *previewCode = 2;
        return CNotesSource::ReadTaskFields(document, names, sizes).GetPreviewText();
    case shared::ItemJournal:
        *previewCode = 4;
        return CNotesSource::ReadJournalFields(document, names, sizes).GetPreviewText();
    case shared::ItemDistList:
        *previewCode = 5;
        return CNotesSource::ReadGroupFields(document, names, sizes).GetPreviewText();
    }
    *previewCode = 5;
    return QStringLiteral("This File Does not contain any content!!!");
}

// The HTML page for the browser control, one byte per character with CR LF line
// ends. A character beyond U+00FF has no byte of its own and is written as a
// numeric character reference, which the browser shows as that character. The
// page is written under a new name and renamed into place, so that nothing
// another process put under its name is opened; the preview pane reads it as a
// work file. A page that cannot be written is left out: the pane then shows
// the HTML it is handed.
void WriteHtmlPreviewFile(const QString &path, const QString &html)
{
    QString text;
    text.reserve(html.size());
    for (const char32_t c : html.toUcs4()) {
        if (c <= 0xFF)
            text += QChar(char16_t(c));
        else
            text += QStringLiteral("&#%1;").arg(quint32(c));
    }
    ferry::replaceWorkFile(path, ferry::toTextModeOneBytePerChar(text));
}

} // namespace

QString CNotesSource::LeaveStoppedPreview(LNDocument &document)
{
    // What the conversion wrote so far is nobody's.
    RemoveItemWorkFiles();
    try {
        document.Close();
    } catch (const LNStatusError &) {
    }
    return QString();
}

bool CNotesSource::PreviewStopped()
{
    return StopRequested() || (m_pPreviewLeft && m_pPreviewLeft->load()) || (m_pPreviewStop && m_pPreviewStop->stopped());
}

QString CNotesSource::BuildItemPreview(NOTEID noteId, int *previewCode, int *isHtml, QStringList *attachmentNames,
                                       QStringList *attachmentSizes, const QString & /*reserved*/,
                                       const std::atomic<bool> *left)
{
    // The body conversion tests the preview's own stop too, between its steps;
    // the rich text's decoding, renderings and reading in pieces ask it between
    // their blocks (without waiting at a hold), so that a body of many megabytes
    // ends soon after the preview is left.
    m_pPreviewLeft = left;
    const richtext::StopQuestion stop([this, left] { return m_stop.IsStopRequested() || (left && left->load()); });
    m_pPreviewStop = &stop;
    const auto forget = qScopeGuard([this] {
        m_pPreviewLeft = nullptr;
        m_pPreviewStop = nullptr;
    });
    if (PreviewStopped())
        return QString();
    const QString tempFolder = ferry::systemTempFolder().path;

    LNDocument document;
    try {
        if (m_database.GetDocument(noteId, &document) != 0)
            return QString();
        LNSTATUS status = 0;
        try {
            status = document.Open();
        } catch (const LNStatusError &) {
            status = document.Open(kSecondOpenFlags);
        }
        if (status != 0)
            return QString();
    } catch (const LNStatusError &) {
        return QString();
    }

    int html = 0;
    QString bodyText;      // read from the document
    QString convertedText; // given by the body conversion
    QString htmlText;
    const LNString body("Body"), comment("Comment");
    const auto readRichText = [&document](const LNString &name, LNRichText *richText) {
        document.RefreshObjectFromNoteHandle();
        return document.GetItem(name, richText) == 0;
    };
    // Read in pieces, asking the stop between them.
    const auto readWholeText = [&bodyText](const LNRichText &richText) {
        try {
            LNRTCursor start, end;
            richText.GetCursor(&start);
            richText.GetEndCursor(&end);
            bodyText = ReadRichTextPieces(start, end, [&richText](const LNRTCursor &from, const LNRTCursor &to,
                                                                  LNRTCursor *next) {
                LNString piece;
                richText.GetText(from, to, &piece, next);
                return ToCString(piece);
            });
        } catch (const LNStatusError &) {
        }
    };
    const auto readTextList = [&document, &bodyText](const LNString &name) {
        LNText list;
        if (document.GetItem(name, &list) == 0)
            bodyText = TextListText(list);
    };

    try {
        if (document.HasItem(comment)) {
            const LNITEMTYPE type = document.GetItemType(comment);
            LNRichText richText;
            if (type == LNITEMTYPE_RICHTEXT && readRichText(comment, &richText))
                readWholeText(richText);
            else if (type == LNITEMTYPE_TEXT)
                readTextList(comment);
        }
    } catch (const LNStatusError &) {
    }

    try {
        if (document.HasItem(body)) {
            const LNITEMTYPE type = document.GetItemType(body);
            LNRichText richText;
            if (type == LNITEMTYPE_RICHTEXT && readRichText(body, &richText)) {
                readWholeText(richText);
                // A large body takes long to convert: the user is asked first,
                // unless the question was turned off. A preview the user has
                // left (a stop) asks nothing, and its question, when it was
                // withdrawn unanswered, changes no answer.
                if (richText.GetValueSize() > kLargePreviewSize && m_bAskLargePreview && m_pPreviewSizeQuestion) {
                    if (PreviewStopped())
                        return LeaveStoppedPreview(document);
                    bool dontShowAgain = false;
                    // A question withdrawn before it shows (a stop that came
                    // meanwhile) shows nothing; asked on the question's thread.
                    const bool ok = m_pPreviewSizeQuestion->Ask(&dontShowAgain, [this, left] {
                        return m_stop.IsStopRequested() || (left && left->load());
                    });
                    if (PreviewStopped())
                        return LeaveStoppedPreview(document);
                    m_bShowLargePreview = ok ? 1 : 0;
                    m_bAskLargePreview = dontShowAgain ? 0 : 1;
                }
                const bool convert = richText.GetValueSize() <= kLargePreviewSize || m_bShowLargePreview;
                if (convert) {
                    // The work folder is resolved afresh for every preview.
                    m_workFiles.setFolder(ferry::workFolder().path);
                    int flags = 0;
                    QString reserved, text, htmlOut;
                    ConvertBody(noteId, document, &flags, &reserved, &text, &htmlOut, 1);
                    // The preview saves nothing: what the conversion lost is shown, not kept.
                    m_itemLosses.clear();
                    convertedText = text;
                    if (PreviewStopped())
                        return LeaveStoppedPreview(document);
                }
            } else if (type == LNITEMTYPE_HTML) {
                html = 1;
                LNItem item;
                if (document.GetItem(body, &item) == 0)
                    htmlText = HtmlItemText(item);
            } else if (type == LNITEMTYPE_TEXT) {
                readTextList(body);
            }
        }
    } catch (const LNStatusError &) {
        // The preview shows what was read.
    }
    if (PreviewStopped())
        return LeaveStoppedPreview(document);

    *isHtml = html;
    m_strItemSummary.clear();
    const QString page = PreviewPage(document, previewCode, attachmentNames, attachmentSizes);
    m_strItemSummary = page;
    try {
        document.Close();
    } catch (const LNStatusError &) {
    }

    if (!tempFolder.isEmpty())
        QFile::remove(tempFolder + kHtmlPreviewFile);
    if (html) {
        if (!tempFolder.isEmpty())
            WriteHtmlPreviewFile(tempFolder + kHtmlPreviewFile, htmlText);
        return htmlText;
    }
    return page + (bodyText.isEmpty() ? convertedText : bodyText);
}
