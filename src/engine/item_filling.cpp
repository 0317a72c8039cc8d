// CFenraOutlookHandler::SetToFromBodyCreationDateProrityReadSubject: what every
// kind of item takes from the work folder and the record: recipients, sender,
// dates, subject, body and attachments. A MIME document ("EmlFile.Eml") is
// imported whole, the record laid over it and the listed attachments that its
// message lacks added; any other item, and a MIME document whose message cannot
// be imported, gets a small header, the record's fields, the first body file of
// a fixed order and the listed attachments. Each step runs under its own guard:
// a failing step is logged with its marker and its error as a loss of the item,
// and the next step follows. A date the item does not take is refused with the
// item's other dates (refused_dates.h), under its step's marker.
#include "engine/error_text.h"
#include "engine/import_log.h"
#include "engine/inline_images.h"
#include "engine/item_attachments.h"
#include "engine/item_recipients.h"
#include "engine/item_record_reader.h"
#include "engine/message_parts.h"
#include "engine/mime_body.h"
#include "engine/outlook_handler.h"
#include "engine/record_dates.h"
#include "engine/work_folder_files.h"
#include "platform/mime/gmime_objects.h"
#include "platform/mime/header_text.h"
#include "platform/mime/part_file.h"
#include "platform/mime/text_part.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/stoppable_work.h"
#include "shared/header_lines.h"
#include "shared/work_files.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <array>

using outlook::DispatchRef;
namespace item = outlook::dispid::item;

namespace {

const QString kMarker = QStringLiteral("SetToFromBodyCreationDateProrityReadSubject_");
constexpr int kRfc822 = 1024;
constexpr int kSentRepresentingName = 0x0042001F;
constexpr int kSenderName = 0x0C1A001F;
constexpr int kHtml = 0x10130102;
constexpr int kInternetCodePage = 0x3FDE0003;
constexpr int kUtf8CodePage = 65001;

QString File(const QString &folder, QStringView name)
{
    return folder + name.toString();
}

// Something has the name; reading it says whether it is a file the item can take.
bool Exists(const QString &folder, QStringView name)
{
    return WorkFileExists(File(folder, name));
}

// What the step of each guard marker sets, for the reason of its loss.
QString StepOfMarker(QLatin1String marker)
{
    static const struct {
        const char *marker;
        const char *step;
    } kSteps[] = {
        {"Inside_catch_0", "the inline images of the MIME body"},
        {"Inside_catch_3", "the recipients"},
        {"Inside_catch_6", "the sender"},
        {"Inside_catch_7", "the subject"},
        {"Inside_catch_8", "the header file"},
        {"Inside_catch_9", "the header"},
        {"Inside_catch_10", "the recipients"},
        {"Inside_catch_12", "the sender"},
        {"Inside_catch_13", "the sender"},
        {"Inside_catch_15", "the sender"},
        {"Inside_catch_16", "the subject"},
        {"Inside_catch_17", "the HTML body"},
        {"Inside_catch_18", "the attachments"},
        {"Inside_catch_End", "the body and the attachments"},
    };
    for (const auto &entry : kSteps)
        if (marker == QLatin1String(entry.marker))
            return QLatin1String(entry.step);
    return marker;
}

// An RTF text begins with "{\rtf"; anything else in the RTF body file (the text
// export that stands in for a failed RTF export) is no RTF body.
bool IsRtf(const QByteArray &bytes)
{
    return bytes.trimmed().startsWith("{\\rtf");
}

// The sender address a MIME import gave is kept when it looks like an address.
bool IsAcceptedAddress(const QString &address)
{
    return address.indexOf(u'@') >= 1 && address.indexOf(u'.') >= 1;
}

class ItemFilling
{
public:
    ItemFilling(CLogManager &log, RefusedDates &dates, const QString &folder, const DispatchRef &item,
                const ItemRecordFields &fields, const QString &attachmentListPath)
        : m_log(log), m_dates(dates), m_folder(folder), m_item(item), m_fields(fields),
          m_attachmentList(attachmentListPath), m_attachmentFiles(ListedFileNames(attachmentListPath))
    {
    }

    // False when the MIME message could not be imported; the item is then
    // filled the header way.
    bool EmlWay();
    void HeaderWay();

private:
    void Step(const QString &marker) { WriteStepMarker(m_log, marker); }
    // Runs one step; a failure is logged with the marker of its guard and is a
    // loss of the item.
    template <typename Call>
    bool Guard(const char *catchMarker, Call &&call)
    {
        QString error;
        if (Guarded(std::forward<Call>(call), &error))
            return true;
        const QLatin1String marker(catchMarker);
        WriteStepMarker(m_log, kMarker + marker);
        m_log.WriteItemLoss(QStringLiteral("Failed : %1 (%2) with error : %3"), marker, StepOfMarker(marker), error);
        return false;
    }
    // The record's recipients in the roles of the item's kind, as many as an
    // item takes; those left out are a loss of the item that counts them.
    void SetRecipients()
    {
        const qsizetype leftOut =
            SetFields(m_item, m_fields.m_strTo, m_fields.m_strCc, m_fields.m_strBcc, m_fields.m_strToNames,
                      m_fields.m_strCcNames, m_fields.m_strBccNames, RecipientTypesOfKind(m_fields.m_nItemType), &m_log);
        if (leftOut > 0)
            m_log.WriteItemLoss(QStringLiteral("Failed : %1 has %2 recipients, more than the %3 one item takes: "
                                               "the last %4 of them are left out"),
                                ItemName(m_fields.m_strSubject), QString::number(kMaxItemRecipients + leftOut),
                                QString::number(kMaxItemRecipients), QString::number(leftOut));
    }
    // The sent and received time; a date the item does not take is refused
    // under the step's marker, which a failure also writes to the step log.
    void SetDates(const char *catchMarker);
    void WriteHeader();
    // The body; L, the size of the body file read, is where the attachments go.
    void ChooseBody();
    bool HtmlBodyOfEngineFile();
    bool ConverterPageBody();
    bool RtfBodyOf(const QString &name, const QString &marker);
    void SetPlainText(const QString &text);
    QString TextFile1(bool measure);
    QString Utf16Text(QStringView name);
    void Attach();

    CLogManager &m_log;
    RefusedDates &m_dates;
    const QString m_folder;
    const DispatchRef m_item;
    const ItemRecordFields &m_fields;
    // The attachment list ("" for none) and the stored names it gives the
    // item's detached attachments, which no inline image may replace.
    const QString m_attachmentList;
    const QStringList m_attachmentFiles;
    int m_base = 0;
    // The attachments the header import made; the lists' attachments follow them.
    int m_imported = 0;
    // The body is the HTML converter's page, whose images the attachment step adds.
    bool m_converterPage = false;
    bool m_finished = false;
};

void ItemFilling::SetDates(const char *catchMarker)
{
    const QLatin1String marker(catchMarker);
    if (!SetRecordDate(m_item, {item::SentOn, item::ReceivedTime}, m_fields.m_strDate,
                       QStringLiteral("the sent and received time (%1)").arg(marker), m_dates))
        WriteStepMarker(m_log, kMarker + marker);
}

bool ItemFilling::EmlWay()
{
    const QString &subject = m_fields.m_strSubject;
    Guard("Inside_catch_0", [&] {
        if (Exists(m_folder, shared::kMimeTextFile))
            ExtractImageFromFile(File(m_folder, shared::kMimeTextFile), m_folder, &m_log, m_attachmentFiles);
        Step(kMarker + QStringLiteral("IAfter ExtractImageFromFile"));
    });
    const QString eml = File(m_folder, shared::kMimeBodyFile);
    // A message that cannot be read is reported by its import.
    std::optional<QByteArray> emlBytes = ReadWorkFile(eml, nullptr);
    // Both readings below take the message up to its last part within the
    // bounds on parts and nesting, the import from the file put in its place.
    if (emlBytes) {
        gmime::PartCut cut = CutMessageParts(*emlBytes);
        if (cut.leftOut > 0) {
            if (!KeepMessageParts(eml, cut, subject, m_log))
                return false;
            emlBytes = std::move(cut.kept);
        }
    }
    // The texts the import reads by a guess: 8-bit header text that names no
    // charset, the names of the parts within, and body texts; it takes the first
    // text of each kind for the body and keeps the later ones as attachments.
    // GMime cannot be asked to stop: it reads on a thread that an engine asked
    // to end does not wait for (the item is then not saved).
    // Each of the three is a kind of loss of its own.
    using Guesses = std::array<QStringList, 3>;
    Guesses guesses;
    if (emlBytes) {
        guesses = outlook::runUnlessStopped<Guesses>([bytes = *emlBytes] {
            const gmime::Object<GMimeObject> entity = gmime::ParseEntity(bytes);
            return Guesses{gmime::EightBitHeaderReasons(entity.get()), gmime::NestedFileNameReasons(entity.get()),
                           gmime::UnknownCharsetReasons(entity.get(), gmime::BodyTexts::FirstOfEachKind)};
        });
    }
    QString importError;
    // The parts the import could not read and left out, one a line.
    QString unreadParts;
    const bool imported = Guarded(
        [&] {
            // The file is this item's only: it is gone once imported, whatever the import gave.
            const auto removeEml = qScopeGuard([&] { QFile::remove(eml); });
            unreadParts = m_item.invokeMethod(item::Import, {eml, kRfc822}).toString();
            Step(kMarker + QStringLiteral("Import_After"));
        },
        &importError);
    if (!imported) {
        // A message that cannot be read as RFC 822 leaves the item to its other
        // formats: the record, the text body and the listed attachments.
        Step(kMarker + QStringLiteral("Inside_catch_1"));
        m_log.WriteItemLoss(QStringLiteral("Failed : the MIME message cannot be imported as RFC 822 with error : %1; "
                                           "the item is saved from its text body and its attachments"),
                            importError);
        return false;
    }
    for (const QString &part : unreadParts.split(u'\n', Qt::SkipEmptyParts))
        m_log.WriteItemLoss(QStringLiteral("Failed : %1 of the MIME message cannot be read; the item is saved without it"),
                            part);
    const QString guessKinds[] = {QStringLiteral("header text read by a guess"),
                                  QStringLiteral("file name read by a guess"),
                                  QStringLiteral("body text read by a guess")};
    for (size_t kind = 0; kind < guesses.size(); ++kind)
        for (const QString &reason : std::as_const(guesses[kind]))
            m_log.WriteItemLossOfKind(guessKinds[kind], reason);
    Guard("Inside_catch_3", [&] {
        SetRecipients();
    });
    if (!subject.isEmpty())
        Step(kMarker + QStringLiteral("SetFields+"));
    SetDates("Inside_catch_5");
    Guard("Inside_catch_6", [&] {
        const QString name = m_item.getProperty(item::SenderName).toString();
        const QString address = m_item.getProperty(item::SenderEmailAddress).toString();
        if (!name.isEmpty() && IsAcceptedAddress(address))
            return;
        QString fromName = m_fields.m_strFromName;
        fromName.remove(u';');
        m_item.setProperty(item::SenderName, fromName);
        m_item.setProperty(item::SenderEmailAddress, m_fields.m_strFrom);
        m_item.setProperty(item::SentOnBehalfOfEmailAddress, m_fields.m_strFrom);
        m_item.setProperty(item::SentOnBehalfOfName, fromName);
    });
    Guard("Inside_catch_7", [&] {
        if (!subject.isEmpty())
            m_item.setProperty(item::Subject, subject);
    });
    // The document's attachments that its message does not carry.
    Guard("Inside_catch_18", [&] {
        if (!m_attachmentList.isEmpty())
            SaveMissingAttachments(m_item, m_attachmentList, m_folder, &m_log);
    });
    return true;
}

void ItemFilling::WriteHeader()
{
    // An RFC 822 head, in UTF-8 as the import reads it, its lines within the
    // header's bounds.
    const QString date = shared::HeaderDate(m_fields.m_strDate).toString();
    const QString header = QStringLiteral("Date: ") + date + QStringLiteral("\r\nDelivery-date:") + date
        + QStringLiteral("\r\nTo: ") + shared::HeaderAddressList(m_fields.m_strTo).toString();
    WriteWorkFile(File(m_folder, shared::kHeaderFile), header.toUtf8(), ferry::WorkFileMode::Replace, &m_log);
}

void ItemFilling::HeaderWay()
{
    const bool hasBody = !m_fields.m_strBody.isEmpty();
    const QString &from = m_fields.m_strFrom;
    Guard("Inside_catch_8", [&] {
        if (hasBody && !Exists(m_folder, shared::kHeaderFile))
            WriteHeader();
    });
    Guard("Inside_catch_9", [&] {
        if (hasBody && Exists(m_folder, shared::kHeaderFile)) {
            m_item.invokeMethod(item::Import, {File(m_folder, shared::kHeaderFile), kRfc822});
            m_imported = AttachmentCount(m_item);
        }
    });
    Guard("Inside_catch_10", [&] {
        SetRecipients();
    });
    Guard("Inside_catch_12", [&] {
        if (!from.isEmpty())
            m_item.setProperty(item::Fields, {kSentRepresentingName}, from);
    });
    Guard("Inside_catch_13", [&] {
        if (!from.isEmpty())
            m_item.setProperty(item::Fields, {kSenderName}, from);
    });
    SetDates("Inside_catch_14");
    Guard("Inside_catch_16", [&] { m_item.setProperty(item::Subject, m_fields.m_strSubject); });
    Guard("Inside_catch_15", [&] {
        if (!m_item.getProperty(item::SenderName).toString().isEmpty()
            && !m_item.getProperty(item::SenderEmailAddress).toString().isEmpty())
            return;
        m_item.setProperty(item::SenderName, from);
        m_item.setProperty(item::SenderEmailAddress, from);
        m_item.setProperty(item::SentOnBehalfOfEmailAddress, from);
        m_item.setProperty(item::SentOnBehalfOfName, from);
    });
    // The attachments follow whatever became of the body.
    Guard("Inside_catch_End", [&] { ChooseBody(); });
    if (!m_finished)
        Guard("Inside_catch_End", [&] { Attach(); });
    else if (!m_attachmentList.isEmpty())
        // The image page brought its own images; the document's attachments still follow it.
        Guard("Inside_catch_End", [&] {
            SaveAttachment(m_item.getProperty(item::Attachments).toDispatch(), m_base, m_attachmentList, m_folder, &m_log);
        });
}

QString ItemFilling::Utf16Text(QStringView name)
{
    const QString path = File(m_folder, name);
    m_base = int(QFileInfo(path).size());
    return ReadUtf16WorkFile(path, &m_log).value_or(QString());
}

QString ItemFilling::TextFile1(bool measure)
{
    const QString path = File(m_folder, shared::kTextBodyFile);
    if (measure)
        m_base = int(QFileInfo(path).size());
    return ReadUtf16WorkFile(path, &m_log).value_or(QString());
}

void ItemFilling::SetPlainText(const QString &text)
{
    m_item.setProperty(item::Body, text);
}

// "ch111.html", decoded by the engine into UTF-8, as the HTML body.
bool ItemFilling::HtmlBodyOfEngineFile()
{
    const QString path = File(m_folder, shared::kEngineHtmlFile);
    const std::optional<QByteArray> bytes = ReadWorkFile(path, &m_log);
    if (!bytes || bytes->isEmpty())
        return false;
    m_base = int(bytes->size());
    Guard("Inside_catch_17", [&] {
        m_item.setProperty(item::Fields, {kHtml}, *bytes);
        m_item.setProperty(item::Fields, {kInternetCodePage}, kUtf8CodePage);
    });
    return true;
}

// The page the Notes HTML converter made of a rich-text body too large for an
// RTF export ("2Imagech111.html", UTF-8), as the HTML body; false when there is
// no page or it is empty (a conversion that failed).
bool ItemFilling::ConverterPageBody()
{
    const std::optional<QByteArray> page = ReadWorkFile(File(m_folder, shared::kConverterPageFile), &m_log);
    if (!page || page->trimmed().isEmpty())
        return false;
    m_base = int(page->size());
    m_item.setProperty(item::HTMLBody, QString::fromUtf8(*page));
    m_converterPage = true;
    Step(kMarker + QStringLiteral("SetHTMLBody( GetStringFromFile(2Imagech111.html))"));
    return true;
}

// The RTF body of the file, given as its bytes; false when it holds no RTF. The
// plain text of the same body ("TextFile1.txt") goes beside it: only Outlook
// renders an RTF body, every other reader and client shows the plain text. The
// RTF is set last, so that it stays the item's formatted body.
bool ItemFilling::RtfBodyOf(const QString &name, const QString &marker)
{
    const QString path = File(m_folder, name);
    const std::optional<QByteArray> rtf = ReadWorkFile(path, &m_log);
    m_base = int(QFileInfo(path).size());
    Step(marker);
    if (!rtf || !IsRtf(*rtf))
        return false;
    if (Exists(m_folder, shared::kTextBodyFile))
        SetPlainText(TextFile1(false));
    m_item.setProperty(item::RTFBody, *rtf);
    return true;
}

void ItemFilling::ChooseBody()
{
    const bool textFile1 = Exists(m_folder, shared::kTextBodyFile);
    const bool mimeText = Exists(m_folder, shared::kMimeTextFile);
    const QString rtfName = shared::kRtfBodyFile.toString();
    m_base = 0;

    if (Exists(m_folder, shared::kEngineImagePageFile)) {
        const QString path = File(m_folder, shared::kEngineImagePageFile);
        m_base = int(QFileInfo(path).size());
        m_item.setProperty(item::HTMLBody, ReadUtf8Text(path, &m_log).value_or(QString()));
        if (Exists(m_folder, shared::kConverterImageListFile)) {
            const DispatchRef attachments = m_item.getProperty(item::Attachments).toDispatch();
            SaveImageAttachment(attachments, m_base, File(m_folder, shared::kConverterImageListFile), m_folder, &m_log);
            ReplaceEmlAttachments(m_item, m_imported);
            QFile::remove(File(m_folder, shared::kHeaderFile));
            m_finished = true;
        }
        return;
    }
    if (ConverterPageBody())
        return;
    if (Exists(m_folder, shared::kEngineHtmlFile)) {
        WrapHtmlBodyAsMime(m_folder, &m_log);
        if (HtmlBodyOfEngineFile()) {
            if (mimeText) {
                ExtractImageFromFile(File(m_folder, shared::kMimeTextFile), m_folder, &m_log, m_attachmentFiles);
                Step(kMarker + QStringLiteral("After ExtractImageFromFile"));
            }
            return;
        }
        if (Exists(m_folder, shared::kRtfBodyFile)) {
            Step(kMarker + QStringLiteral("Before GetStringFromFilenonUnicode"));
            if (RtfBodyOf(rtfName, kMarker + QStringLiteral("After GetStringFromFilenonUnicode"))) {
                Step(kMarker + QStringLiteral("After GetStringFromFilenonUnicode_((IRDOMail*)rdonote)->SetRTFBody"));
            } else if (textFile1) {
                Step(kMarker + QStringLiteral("Before ((IRDOMail*)rdonote)->SetBody(strTxt"));
                SetPlainText(TextFile1(false));
                Step(kMarker + QStringLiteral("After ((IRDOMail*)rdonote)->SetBody(strTxt"));
            }
        } else if (textFile1) {
            SetPlainText(TextFile1(false));
            Step(kMarker + QStringLiteral("After GetStringFromFile_1_((IRDOMail*)rdonote)->SetBody(strTxt)"));
        }
        return;
    }
    if (Exists(m_folder, shared::kHtmlBodyFile)) {
        m_item.setProperty(item::HTMLBody, Utf16Text(shared::kHtmlBodyFile));
        Step(kMarker + QStringLiteral("SetHTMLBody( GetStringFromFile(ch333.html))"));
        return;
    }
    if (Exists(m_folder, shared::kRtfBestBodyFile)) {
        if (mimeText) {
            const QString read = kMarker + QStringLiteral("CString strRTF= GetStringFromFilenonUnicode( strFolderPath+Lch111.rtf_11");
            if (RtfBodyOf(rtfName, read)) {
                Step(read + QStringLiteral("_((IRDOMail*)rdonote)->SetRTFBody(strRTF )"));
                return;
            }
            ExtractHtmlFileRTF(m_folder, &m_log);
            Step(QStringLiteral("ExtractHtmlFileRTF_0"));
            m_log.WriteSessionLog(QStringLiteral("ch111.html IN \r\n"));
            const std::optional<QString> html = ReadUtf8Text(File(m_folder, shared::kEngineHtmlFile), &m_log);
            m_base = int(QFileInfo(File(m_folder, shared::kEngineHtmlFile)).size());
            Step(QStringLiteral("GetStringFromFile_0"));
            if (html && !html->isEmpty()) {
                m_item.setProperty(item::HTMLBody, *html);
                Step(QStringLiteral("SetHTMLBody_1"));
                ExtractImageFromRTF(File(m_folder, shared::kMimeTextFile), m_folder, &m_log, m_attachmentFiles);
                Step(QStringLiteral("ExtractImageFromRTF_1"));
            } else if (textFile1) {
                SetPlainText(TextFile1(false));
                Step(QStringLiteral("(IRDOMail*)rdonote)->SetBody(_0"));
            }
        } else if (Exists(m_folder, shared::kRtfBodyFile)) {
            if (RtfBodyOf(rtfName, QStringLiteral("GetStringFromFilenonUnicode_0"))) {
                Step(QStringLiteral("GetStringFromFilenonUnicode_0_SetRTFBody"));
            } else if (textFile1) {
                SetPlainText(TextFile1(false));
                Step(QStringLiteral("GetStringFromFile_2_SetBody"));
            }
        } else if (textFile1) {
            SetPlainText(TextFile1(false));
            Step(QStringLiteral("GetStringFromFile_3_SetBody"));
        }
        return;
    }
    if (textFile1) {
        SetPlainText(TextFile1(false));
        Step(QStringLiteral("GetStringFromFile_5"));
        return;
    }
    const char16_t *const further[] = {u"TextFile2.txt", u"TextFile3.txt", u"TextFile4.txt", u"TextFile5.txt"};
    const char *const markers[] = {"GetStringFromFile_5_SetBody", "GetStringFromFile_5_SetBody_1",
                                   "GetStringFromFile_5_SetBody_2", "GetStringFromFile_5_SetBody_3"};
    for (int i = 0; i < 4; ++i) {
        if (Exists(m_folder, further[i])) {
            SetPlainText(Utf16Text(further[i]));
            Step(QLatin1String(markers[i]));
            return;
        }
    }
}

void ItemFilling::Attach()
{
    const DispatchRef attachments = m_item.getProperty(item::Attachments).toDispatch();
    Step(QStringLiteral("GetStringFromFile_5_Before_SaveAttachment"));
    if (!m_attachmentList.isEmpty())
        SaveAttachment(attachments, m_base, m_attachmentList, m_folder, &m_log);
    Step(QStringLiteral("GetStringFromFile_5_Before_SaveImageAttachment"));
    SaveImageAttachment(attachments, m_base, File(m_folder, shared::kEngineImageListFile), m_folder, &m_log);
    if (m_converterPage)
        SaveImageAttachment(attachments, m_base, File(m_folder, shared::kConverterImageListFile), m_folder, &m_log);
    Step(QStringLiteral("GetStringFromFile_5_Before_ReplaceEmlAttachments"));
    ReplaceEmlAttachments(m_item, m_imported);
    Step(QStringLiteral("GetStringFromFile_5_After_ReplaceEmlAttachments"));
}

} // namespace

void CFenraOutlookHandler::SetToFromBodyCreationDateProrityReadSubject(const QString &workFolder, const DispatchRef &item,
                                                                      const ItemRecordFields &fields,
                                                                      const QString &attachmentListPath)
{
    const QString line = QStringLiteral("Email_Subject: ") + fields.m_strSubject;
    m_objLogManager.WriteGeneratorLog(line);
    m_objLogManager.WriteSessionLog(line);
    ItemFilling filling(m_objLogManager, m_refusedDates, workFolder, item, fields, attachmentListPath);
    if (!Exists(workFolder, shared::kMimeBodyFile) || !filling.EmlWay())
        filling.HeaderWay();
}
