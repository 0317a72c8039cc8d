#include "notes/notes_source.h"

#include "notes/html_conversion_log.h"
#include "notes/notes_strings.h"
#include "platform/richtext/codec.h"
#include "platform/richtext/html.h"
#include "platform/text/utf16_file.h"
#include "shared/work_files.h"

#include <QFile>

#include <cstdio>
#include <optional>

// The document is rendered from its "Body" rich text; each inline image becomes a
// reference of the rendering that names its field and its offset "A.B" in the
// item. The log describes the references the way the Notes HTML converter hands
// them out, so a log reads the same whichever renderer made it.

namespace {

constexpr int kInlineImageReference = 2;
constexpr int kAddressableField = 10;
constexpr int kAddressableFieldOffset = 11;
constexpr int kReferenceByName = 1;
constexpr int kArgumentText = 0;
constexpr int kArgumentFieldElemFormat = 1;
const QString kBodyItem = QStringLiteral("Body");
constexpr int kBodyItemNumber = 1;

struct ReferenceComponent
{
    int addressableType = 0;
    int referenceType = 0;
    QString value;
};

struct ReferenceArgument
{
    int id = 0;
    int valueType = 0;
    QString value;
};

struct ConverterReference
{
    int type = 0;
    int commandId = 0;
    QString text;
    QList<ReferenceComponent> components;
    QList<ReferenceArgument> arguments;
};

ConverterReference DescribeImageReference(const richtext::ImageReference &image)
{
    ConverterReference reference;
    reference.type = kInlineImageReference;
    reference.text = image.text;
    reference.components = {{kAddressableField, kReferenceByName, image.fieldName},
                            {kAddressableFieldOffset, kReferenceByName, image.offset}};
    reference.arguments = {{kArgumentFieldElemFormat, kArgumentText, image.image.format}};
    return reference;
}

void LogReference(HtmlConversionLog &log, qsizetype index, const ConverterReference &reference)
{
    log.Line(QStringLiteral("<Reference N=\"%1\"").arg(index));
    log.Line(QStringLiteral("\tType:     %1").arg(reference.type));
    log.Line(QStringLiteral("\tCmdId:    %1").arg(reference.commandId));
    log.Line(QStringLiteral("\tText:     %1").arg(reference.text.size()));
    log.Line(QStringLiteral("\tNTargets: %1").arg(reference.components.size()));
    for (qsizetype j = 0; j < reference.components.size(); ++j) {
        const ReferenceComponent &component = reference.components[j];
        log.Line(QStringLiteral("\t\t<Component N=\"%1\"").arg(j));
        log.Line(QStringLiteral("\t\t\tAddressableType: ") + AddressableTypeName(component.addressableType));
        log.Line(QStringLiteral("\t\t\tReferenceType:   ") + ReferenceTypeName(component.referenceType));
        log.Line(QStringLiteral("\t\t\t\t<RefValue>:"));
        switch (component.referenceType) {
        case 0: log.Line(QStringLiteral("\t\t\t\t-none-")); break;
        case 1:
        case 3:
        case 4: log.Line(QStringLiteral("\t\t\t\t") + component.value); break;
        case 2: log.Line(QStringLiteral("\t\t\t\t-uViewID-")); break;
        case 5: log.Line(QStringLiteral("\t\t\t\t-repid-")); break;
        default: break;
        }
        log.Line(QStringLiteral("\t\t\t\t</RefValue>\n"));
        log.Line(QStringLiteral("\t\t</Component>"));
        log.Separator();
    }
    log.Line(QStringLiteral("</Reference>"));
}

void LogArguments(HtmlConversionLog &log, const ConverterReference &reference)
{
    for (qsizetype k = 0; k < reference.arguments.size(); ++k) {
        const ReferenceArgument &argument = reference.arguments[k];
        log.Line(QStringLiteral("<URLArg N=%1").arg(k));
        log.Line(QStringLiteral("\t\tCmdArgID: %1").arg(argument.id));
        log.Line(QStringLiteral("\t\tCmdArgValueType:   %1").arg(argument.valueType));
        log.Line(QStringLiteral("\t\t\t<ArgValue>:"));
        log.Line(QStringLiteral("\t\t\t") + argument.value);
        log.Line(QStringLiteral("\t\t\t</ArgValue>"));
        log.Line(QStringLiteral("</URLArg>"));
    }
}

// The field name and the field offset of an inline image: the next-to-last
// component names the field, the last one gives the offset.
bool ImageAddress(const ConverterReference &reference, QString *fieldName, QString *offset)
{
    const qsizetype count = reference.components.size();
    if (reference.type != kInlineImageReference || count < 2)
        return false;
    const ReferenceComponent &field = reference.components[count - 2];
    const ReferenceComponent &position = reference.components[count - 1];
    if (field.addressableType != kAddressableField || position.addressableType != kAddressableFieldOffset)
        return false;
    *fieldName = field.value;
    *offset = position.value;
    return true;
}

quint32 HexValue(QStringView digits)
{
    quint32 value = 0;
    for (QChar c : digits)
        value = value * 16 + quint32(HexDigitValue(c));
    return value;
}

// "VZT" + item number + "_" + offset + "_" + note id: the separators keep item 1
// offset 2F3 apart from item 12 offset F3, and the note id keeps the images of
// different documents apart in the shared work folder.
QString ImageFileName(const QString &itemNumber, const QString &offset, NOTEID noteId, const QString &format)
{
    const QString extension = format == QLatin1String("png") || format == QLatin1String("gif") ? format
                                                                                              : QStringLiteral("jpeg");
    return QStringLiteral("VZT%1_%2_%3.%4").arg(itemNumber, offset, QString::number(noteId, 16).toUpper(), extension);
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

// Extracts the images of the rendering into the work folder, points the
// references at their files and lists the files. A status on the first image
// that cannot be extracted.
LNSTATUS ProcessReferenceList(HtmlConversionLog &log, richtext::HtmlRendering &rendering,
                              const richtext::Document &body, const QString &folder, NOTEID noteId)
{
    const QList<richtext::ImageReference> images = rendering.references();
    log.Line(QStringLiteral("<HAPI:RefList count=%1").arg(images.size()));
    for (qsizetype i = 0; i < images.size(); ++i) {
        const ConverterReference reference = DescribeImageReference(images[i]);
        LogReference(log, i, reference);

        QString fieldName;
        QString offset;
        if (ImageAddress(reference, &fieldName, &offset)) {
            const qsizetype dot = offset.indexOf(QLatin1Char('.'));
            const QString itemNumber = dot < 0 ? offset : offset.left(dot);
            const QString position = dot < 0 ? QString() : offset.mid(dot + 1);
            const std::optional<richtext::ImageRun> image =
                fieldName == kBodyItem && itemNumber.toInt() == kBodyItemNumber
                ? richtext::imageAt(body, HexValue(position))
                : std::nullopt;
            if (!image) {
                log.Line(QStringLiteral("Error: Convert Element fail"));
                return LNERR_RICHTEXT_DAMAGED;
            }
            const QString name = ImageFileName(itemNumber, position, noteId, image->format);
            if (WriteWholeFile(folder + name, image->bytes)) {
                rendering.setReferenceText(i, name);
                ferry::writeUtf16File(folder + shared::kConverterImageListFile.toString(),
                                      QString(name + QStringLiteral("\r\n")), ferry::WriteMode::Append);
            }
        }
        LogArguments(log, reference);
    }
    return LNNOERROR;
}

qsizetype LongestLine(const QByteArray &text)
{
    qsizetype longest = 0;
    for (const QByteArray &line : text.split('\n'))
        longest = std::max(longest, line.size());
    return longest;
}

void WriteConvertedText(HtmlConversionLog &log, const richtext::HtmlRendering &rendering)
{
    const QByteArray text = rendering.text();
    log.Line(QStringLiteral("<HAPI:HTMLText length=%1").arg(text.size()));
    log.Line(QStringLiteral(" MIMEMaxLineLenSeen=%1").arg(LongestLine(text)));
    log.Line(QStringLiteral(">"));
    log.RawLine(text);
    log.Line(QStringLiteral("</HAPI:HTMLText>"));
}

// The "Body" rich text of the open document; an empty document when it has none.
LNSTATUS ReadBody(const LNDocument &document, richtext::Document *body)
{
    if (!document.HasItem(ToLNString(kBodyItem)))
        return LNNOERROR;
    LNItem item;
    ThrowIfNotesError(document.GetItem(ToLNString(kBodyItem), &item));
    if (item.GetType() != LNITEMTYPE_RICHTEXT)
        return LNERR_ITEM_TYPE_MISMATCH;
    QByteArray bytes(item.GetValueSize(), '\0');
    LNINT read = 0;
    ThrowIfNotesError(item.Read(0, LNINT(bytes.size()), bytes.data(), &read));
    // The value starts with its two-byte type word.
    const std::optional<richtext::Document> decoded = richtext::decode(bytes.mid(2, read - 2));
    if (!decoded)
        return LNERR_RICHTEXT_DAMAGED;
    *body = *decoded;
    return LNNOERROR;
}

void PrintNotesError(LNSTATUS status)
{
    std::fprintf(stderr, "\n%s\n", NotesErrorText(status).toLocal8Bit().constData());
}

} // namespace

quint8 CNotesSource::ConvertDocumentToHtml(NOTEID noteId, const QString &folder)
{
    HtmlConversionLog log;
    if (folder.isEmpty() || !log.Open(folder + shared::kConverterLogFile.toString()))
        return 1;
    {
        QFile page(folder + shared::kConverterPageFile.toString());
        if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log.Close();
            return 1;
        }
    }
    log.Line(QStringLiteral("Hi from HAPI"));

    LNSTATUS status = LNNOERROR;
    if (!m_bDatabaseOpen) {
        const QString label = m_strDatabaseServer.isEmpty() ? m_strDatabasePath
                                                            : m_strDatabaseServer + QStringLiteral("!!") + m_strDatabasePath;
        log.Line(QStringLiteral("** Error on Open database : ") + label);
        status = LNERR_DATABASE_NOT_OPEN;
    } else {
        log.Separator();
        log.Line(QStringLiteral("Open the document to convert"));
        LNDocument document;
        try {
            ThrowIfNotesError(m_database.GetDocument(noteId, &document));
            ThrowIfNotesError(document.Open(0));
        } catch (const LNStatusError &error) {
            status = error.GetStatus();
            log.Line(QStringLiteral("** Error in opening note : %1").arg(status));
        }

        log.Separator();
        log.Line(QStringLiteral("Creating HTMLConverter"));
        log.Separator();
        log.Line(QStringLiteral("Begin to Convert Note"));
        richtext::Document body;
        if (status == LNNOERROR) {
            try {
                status = ReadBody(document, &body);
            } catch (const LNStatusError &error) {
                status = error.GetStatus();
            }
            try {
                document.Close();
            } catch (const LNStatusError &) {
                // The document was only read.
            }
        }
        if (status != LNNOERROR)
            log.Line(QStringLiteral("Error in Convertting Note"));

        // A note that could not be read renders as an empty page but the
        // conversion counts as failed.
        richtext::HtmlRendering rendering = richtext::toHtml(body, kBodyItem, kBodyItemNumber);
        log.Separator();
        log.Line(QStringLiteral("</pre>"));
        log.Line(QStringLiteral("<!--"));
        const LNSTATUS referenceStatus = ProcessReferenceList(log, rendering, body, folder, noteId);
        if (referenceStatus != LNNOERROR) {
            log.Separator();
            log.Line(QStringLiteral("Error when put out the reference in the document"));
            status = referenceStatus;
        } else {
            log.Line(QStringLiteral("-->"));
            log.Line(QStringLiteral("<hr>"));
            WriteConvertedText(log, rendering);
            log.Line(QStringLiteral("<hr>"));
        }
    }

    if (status != LNNOERROR) {
        PrintNotesError(status);
        std::fputs("error occur, check the log file", stdout);
        log.Close();
        return 1;
    }
    log.Line(QStringLiteral(">>>>> terminating HTMLProcess <<<<<<\n"));
    log.Line(QStringLiteral("Bye From HAPI"));
    log.Close();
    std::fputs("Sucess to execute this sample", stdout);
    return 0;
}
