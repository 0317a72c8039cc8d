#include "notes/notes_source.h"

#include "notes/html_conversion_log.h"
#include "platform/folders/work_file.h"
#include "platform/richtext/stop_question.h"
#include "platform/text/utf16_work_file.h"
#include "shared/work_files.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

// The document is rendered by the HTML converter of the Notes C interface. Its
// inline images come back as references; each one is extracted into the work
// folder by converting the element the reference names, and the reference is then
// pointed at the extracted file. The log "output.log" traces every step and ends
// with the converted page; the page alone goes into "2Imagech111.html", from
// which the engine takes the body, once the whole conversion has succeeded. A
// conversion asked to stop (platform/richtext/stop_question.h) ends between its
// steps and writes no page.

namespace {

using notesapi::STATUS;

constexpr std::uint32_t kOpenNoteFlags = 4;

// How the C interface names a database: its file path, or "server!!path" for a
// database of a Domino server, in UTF-8, so it opens exactly the database the
// class library opened.
QByteArray CApiDatabasePath(const QString &path, const QString &server)
{
    if (server.isEmpty())
        return path.toUtf8();
    return server.toUtf8() + "!!" + path.toUtf8();
}

QString FromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void PrintNotesError(STATUS status)
{
    char text[200] = {};
    notesapi::GetErrorText(STATUS(status & 0x3FFF), text, sizeof text);
    std::fprintf(stderr, "\n%s\n", text);
}

// A converter, destroyed on every way out.
class Converter
{
public:
    Converter() = default;
    ~Converter()
    {
        if (m_handle)
            notesapi::DestroyHtmlConverter(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    STATUS Create() { return notesapi::CreateHtmlConverter(&m_handle); }
    notesapi::HTMLHANDLE Handle() const { return m_handle; }

private:
    notesapi::HTMLHANDLE m_handle = 0;
};

// A reference handle, unlocked and freed on every way out.
class Reference
{
public:
    Reference() = default;
    ~Reference()
    {
        if (m_locked)
            notesapi::UnlockHtmlReference(m_handle);
        if (m_handle)
            notesapi::FreeHtmlReference(m_handle);
    }
    Reference(const Reference &) = delete;
    Reference &operator=(const Reference &) = delete;

    STATUS Get(notesapi::HTMLHANDLE converter, std::uint32_t index)
    {
        return notesapi::GetHtmlReference(converter, index, &m_handle);
    }
    STATUS Lock(const notesapi::HtmlReference **record)
    {
        const STATUS status = notesapi::LockHtmlReference(m_handle, record);
        m_locked = status == notesapi::NOERROR;
        return status;
    }

private:
    notesapi::REFHANDLE m_handle = 0;
    bool m_locked = false;
};

// One conversion: the log, the work folder, the note and its converter.
struct Conversion {
    HtmlConversionLog &log;
    QString folder;
    NOTEID noteId = 0;
    notesapi::DBHANDLE db = 0;
    notesapi::NOTEHANDLE note = 0;
    notesapi::HTMLHANDLE converter = 0;
    QByteArray page; // the converted text
};

void LogReference(HtmlConversionLog &log, std::uint32_t index, const notesapi::HtmlReference &reference)
{
    log.Line(QStringLiteral("<Reference N=\"%1\"").arg(index));
    log.Line(QStringLiteral("\tType:     %1").arg(reference.type));
    log.Line(QStringLiteral("\tCmdId:    %1").arg(reference.commandId));
    log.Line(QStringLiteral("\tText:     ") + FromUtf8(reference.text));
    log.Line(QStringLiteral("\tNTargets: %1").arg(reference.componentCount));
    for (std::uint32_t j = 0; j < reference.componentCount; ++j) {
        const notesapi::HtmlReferenceComponent &component = reference.components[j];
        log.Line(QStringLiteral("\t\t<Component N=\"%1\"").arg(j));
        log.Line(QStringLiteral("\t\t\tAddressableType: ") + AddressableTypeName(int(component.addressableType)));
        log.Line(QStringLiteral("\t\t\tReferenceType:   ") + ReferenceTypeName(int(component.referenceType)));
        log.Line(QStringLiteral("\t\t\t\t<RefValue>:"));
        switch (component.referenceType) {
        case notesapi::URT_NONE: log.Line(QStringLiteral("\t\t\t\t-none-")); break;
        case notesapi::URT_NAME: log.Line(QStringLiteral("\t\t\t\t") + FromUtf8(component.text)); break;
        case notesapi::URT_UNID: log.Line(QStringLiteral("\t\t\t\t-uViewID-")); break;
        case notesapi::URT_NOTE_ID:
        case notesapi::URT_SPECIAL: log.Line(QStringLiteral("\t\t\t\t%1").arg(component.number)); break;
        case notesapi::URT_REPLICA_ID: log.Line(QStringLiteral("\t\t\t\t-repid-")); break;
        default: break;
        }
        log.Line(QStringLiteral("\t\t\t\t</RefValue>\n"));
        log.Line(QStringLiteral("\t\t</Component>"));
        log.Separator();
    }
    log.Line(QStringLiteral("</Reference>"));
}

void LogArguments(HtmlConversionLog &log, const notesapi::HtmlReference &reference)
{
    for (std::uint32_t k = 0; k < reference.argumentCount; ++k) {
        const notesapi::HtmlUrlArgument &argument = reference.arguments[k];
        log.Line(QStringLiteral("<URLArg N=%1").arg(k));
        log.Line(QStringLiteral("\t\tCmdArgID: %1").arg(argument.argumentId));
        log.Line(QStringLiteral("\t\tCmdArgValueType:   %1").arg(argument.valueType));
        log.Line(QStringLiteral("\t\t\t<ArgValue>:"));
        switch (argument.valueType) {
        case 0: log.Line(QStringLiteral("\t\t\t") + FromUtf8(argument.text)); break;
        case 1:
        case 2: log.Text(QStringLiteral("\t\t\t")); break;
        case 3: log.Line(QStringLiteral("\t\t\t_UNID")); break;
        case 4: {
            const char *text = argument.strings;
            for (std::uint32_t n = 0; text && n < argument.number; ++n) {
                log.Line(QStringLiteral("\t\t\t") + QString::fromUtf8(text));
                text += std::strlen(text) + 1;
            }
            break;
        }
        default: break;
        }
        log.Line(QStringLiteral("\t\t\t</ArgValue>"));
        log.Line(QStringLiteral("</URLArg>"));
    }
}

struct InlineImage {
    QByteArray fieldName;
    ImageOffset offset;
    QString extension;
};

// An inline image reference names its field in the next-to-last component and
// the field offset in the last one; the format argument gives the image's kind.
std::optional<InlineImage> InlineImageOf(const notesapi::HtmlReference &reference)
{
    const std::uint32_t count = reference.componentCount;
    if (reference.type != notesapi::HTML_REFERENCE_IMAGE || count < 2)
        return std::nullopt;
    const notesapi::HtmlReferenceComponent &field = reference.components[count - 2];
    const notesapi::HtmlReferenceComponent &position = reference.components[count - 1];
    if (field.addressableType != notesapi::UAT_FIELD || !field.text
        || position.addressableType != notesapi::UAT_FIELD_OFFSET || !position.text)
        return std::nullopt;
    InlineImage image;
    image.fieldName = QByteArray(field.text);
    if (!ParseImageOffset(QString::fromUtf8(position.text), &image.offset))
        return std::nullopt;
    QString format;
    for (std::uint32_t k = 0; k < reference.argumentCount; ++k) {
        const notesapi::HtmlUrlArgument &argument = reference.arguments[k];
        if (argument.argumentId == notesapi::HTML_ARGUMENT_FIELD_ELEMENT_FORMAT
            && argument.valueType == notesapi::HTML_ARGUMENT_VALUE_TEXT && argument.text) {
            format = QString::fromUtf8(argument.text);
            break;
        }
    }
    image.extension = ImageFileExtension(format);
    return image;
}

// "VZT" + item number + "_" + offset + "_" + note id: the separators keep item 1
// offset 2F3 apart from item 12 offset F3, and the note id keeps the images of
// different documents apart in the shared work folder.
QString ImageFileName(const InlineImage &image, NOTEID noteId)
{
    return QStringLiteral("VZT%1_%2_%3.%4")
        .arg(image.offset.itemText, image.offset.offsetText, QString::number(noteId, 16).toUpper(), image.extension);
}

// Reads the image's bytes through a converter of its own, writes them into the
// work folder, points reference `index` at the file and lists the file. A file
// that cannot be written leaves the reference as it is.
STATUS ExtractImage(Conversion &c, std::uint32_t index, const InlineImage &image)
{
    QByteArray bytes;
    {
        Converter element;
        if (const STATUS status = element.Create()) {
            c.log.Line(QStringLiteral("Converter creation fail"));
            return status;
        }
        if (const STATUS status = notesapi::ConvertHtmlElement(element.Handle(), c.db, c.note,
                                                               image.fieldName.constData(),
                                                               image.offset.itemNumber, image.offset.offset)) {
            c.log.Line(QStringLiteral("Error: Convert Element fail"));
            return status;
        }
        std::uint32_t length = 0;
        if (const STATUS status =
                notesapi::GetHtmlNumberProperty(element.Handle(), notesapi::HTML_PROPERTY_TEXT_LENGTH, &length)) {
            c.log.Line(QStringLiteral("HTML Get Image Binary Length fail"));
            return status;
        }
        bytes.resize(qsizetype(length));
        std::uint32_t copied = length;
        if (const STATUS status = notesapi::GetHtmlText(element.Handle(), 0, &copied, bytes.data())) {
            c.log.Line(QStringLiteral("HTML Get Image Binary text fail"));
            return status;
        }
        bytes.truncate(qsizetype(copied));
    }

    const QString name = ImageFileName(image, c.noteId);
    const QString path = c.folder + name;
    ferry::WorkFileError error;
    if (!ferry::writeWorkFile(path, bytes, ferry::WorkFileMode::Replace, &error)) {
        c.log.Line(QStringLiteral("Error: the image cannot be written: ") + error.reason);
        QFile::remove(path);
        return notesapi::NOERROR;
    }
    if (const STATUS status = notesapi::SetHtmlReferenceText(c.converter, index, name.toUtf8().constData())) {
        c.log.Line(QStringLiteral("Error: HTML Set Reference Text Fail"));
        // The page does not show it and the list does not name it: no file is left behind.
        QFile::remove(path);
        return status;
    }
    if (!ferry::writeUtf16WorkFile(c.folder + shared::kConverterImageListFile.toString(), name + QStringLiteral("\r\n"),
                                   ferry::WorkFileMode::Append, &error))
        c.log.Line(QStringLiteral("Error: the image list cannot be written: ") + error.reason);
    return notesapi::NOERROR;
}

STATUS ProcessReferenceList(Conversion &c)
{
    std::uint32_t count = 0;
    if (const STATUS status =
            notesapi::GetHtmlNumberProperty(c.converter, notesapi::HTML_PROPERTY_REFERENCE_COUNT, &count))
        return status;
    c.log.Line(QStringLiteral("<HAPI:RefList count=%1").arg(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        if (richtext::stopRequested())
            return notesapi::ERR_STOPPED;
        Reference reference;
        if (const STATUS status = reference.Get(c.converter, i)) {
            c.log.Line(QStringLiteral("Error in Getting Reference"));
            return status;
        }
        const notesapi::HtmlReference *record = nullptr;
        if (const STATUS status = reference.Lock(&record)) {
            c.log.Line(QStringLiteral("Error in Lock And Fixup Reference"));
            return status;
        }
        LogReference(c.log, i, *record);
        if (const std::optional<InlineImage> image = InlineImageOf(*record)) {
            if (const STATUS status = ExtractImage(c, i, *image))
                return status;
        }
        LogArguments(c.log, *record);
    }
    return notesapi::NOERROR;
}

qsizetype LongestLine(const QByteArray &text)
{
    qsizetype longest = 0;
    for (const QByteArray &line : text.split('\n'))
        longest = std::max(longest, line.size());
    return longest;
}

STATUS WriteConvertedText(Conversion &c)
{
    std::uint32_t length = 0;
    if (const STATUS status = notesapi::GetHtmlNumberProperty(c.converter, notesapi::HTML_PROPERTY_TEXT_LENGTH, &length)) {
        c.log.Line(QStringLiteral("Error: When getting text Property From converter, error occur"));
        return status;
    }
    QByteArray text(qsizetype(length) + 1, '\0');
    std::uint32_t copied = length;
    if (const STATUS status = notesapi::GetHtmlText(c.converter, 0, &copied, text.data())) {
        c.log.Line(QStringLiteral("Error: When getting text From converter, error occur"));
        return status;
    }
    if (copied != length) {
        const QString message = QStringLiteral("Error: The text length Got is not equal to the expected");
        c.log.Line(message);
        std::fprintf(stdout, "%s\n", qPrintable(message));
    }
    text.truncate(qsizetype(std::min(copied, length)));
    c.log.Line(QStringLiteral("<HAPI:HTMLText length=%1").arg(length));
    c.log.Line(QStringLiteral(" MIMEMaxLineLenSeen=%1").arg(LongestLine(text)));
    c.log.Line(QStringLiteral(">"));
    c.log.RawLine(text);
    c.log.Line(QStringLiteral("</HAPI:HTMLText>"));
    c.page = text;
    return notesapi::NOERROR;
}

// A failure here is logged; the page written next tells whether anything was
// converted.
void CreateAndRunHtmlConverter(Conversion &c, Converter &converter)
{
    c.log.Separator();
    c.log.Line(QStringLiteral("Creating HTMLConverter"));
    if (converter.Create() != notesapi::NOERROR) {
        c.log.Line(QStringLiteral("Error in Creating HTMLConverter"));
        return;
    }
    c.converter = converter.Handle();
    static const char *const kOptions[] = {"ForceSectionExpand=1", "RowAtATimeTableAlt=1", "ForceOutlineExpand=1",
                                           ""};
    if (notesapi::SetHtmlOptions(c.converter, kOptions) != notesapi::NOERROR) {
        c.log.Line(QStringLiteral("Error in Setting HTMLOption"));
        return;
    }
    c.log.Separator();
    c.log.Line(QStringLiteral("Begin to Convert Note"));
    if (notesapi::ConvertNoteToHtml(c.converter, c.db, c.note, 0, nullptr) != notesapi::NOERROR)
        c.log.Line(QStringLiteral("Error in Convertting Note"));
}

STATUS WriteConvertedPage(Conversion &c)
{
    c.log.Separator();
    c.log.Line(QStringLiteral("</pre>"));
    c.log.Line(QStringLiteral("<!--"));
    if (const STATUS status = ProcessReferenceList(c)) {
        c.log.Separator();
        c.log.Line(QStringLiteral("Error when put out the reference in the document"));
        return status;
    }
    c.log.Line(QStringLiteral("-->"));
    c.log.Line(QStringLiteral("<hr>"));
    // The text of a large body is gone through, logged and copied whole: not
    // for a conversion that was asked to stop.
    if (richtext::stopRequested())
        return notesapi::ERR_STOPPED;
    if (const STATUS status = WriteConvertedText(c)) {
        c.log.Separator();
        c.log.Line(QStringLiteral("Error when put out the translated HTML text"));
        return status;
    }
    c.log.Line(QStringLiteral("<hr>"));
    return notesapi::NOERROR;
}

// Opens the database and the note, converts the note, logs the page and writes
// the images; *page receives the converted text. The status of the conversion.
STATUS ConvertNote(HtmlConversionLog &log, const QString &folder, NOTEID noteId, const QByteArray &databasePath,
                   QByteArray *page)
{
    notesapi::DBHANDLE db = 0;
    STATUS status = notesapi::OpenDatabase(databasePath.constData(), &db);
    if (status != notesapi::NOERROR || db == 0) {
        log.Line(QStringLiteral("** Error on Open database : ") + QString::fromUtf8(databasePath));
        return status != notesapi::NOERROR ? status : notesapi::ERR_DATABASE_OPEN;
    }

    log.Separator();
    log.Line(QStringLiteral("Open the document to convert"));
    notesapi::NOTEHANDLE note = 0;
    status = notesapi::OpenNote(db, noteId, kOpenNoteFlags, &note);
    if (status != notesapi::NOERROR || note == 0) {
        // Without its note there is nothing to convert: the conversion fails.
        log.Line(QStringLiteral("** Error in opening note : %1").arg(status));
        notesapi::CloseDatabase(db);
        return status != notesapi::NOERROR ? status : notesapi::ERR_NOTE_NOT_FOUND;
    }

    Conversion conversion{log, folder, noteId, db, note, 0, {}};
    {
        Converter converter;
        CreateAndRunHtmlConverter(conversion, converter);
        status = WriteConvertedPage(conversion);
    }
    *page = conversion.page;
    notesapi::CloseNote(note);
    notesapi::CloseDatabase(db);
    return status;
}

} // namespace

quint8 CNotesSource::ConvertDocumentToHtml(NOTEID noteId, const QString &folder, QString *failure)
{
    // The log and the page are work files: one that is refused or cannot be
    // written fails the rendering, with its reason.
    const auto fail = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return quint8(1);
    };
    if (folder.isEmpty())
        return 1;
    HtmlConversionLog log;
    const QString pagePath = folder + shared::kConverterPageFile.toString();
    ferry::WorkFileError error;
    if (!log.Open(folder + shared::kConverterLogFile.toString(), &error))
        return fail(error.reason);
    // A page that cannot be written is removed: the body then goes without it.
    const auto pageNotWritten = [&] {
        QFile::remove(pagePath);
        log.Line(QStringLiteral("Error: the converted page cannot be written: ") + error.reason);
        std::fputs("error occur, check the log file", stdout);
        log.Close();
        return fail(error.reason);
    };
    if (!ferry::writeWorkFile(pagePath, QByteArrayView(), ferry::WorkFileMode::Replace, &error))
        return pageNotWritten();

    // The database of the class library, server included; none when it is not open.
    const QByteArray databasePath =
        m_bDatabaseOpen ? CApiDatabasePath(m_strDatabasePath, m_strDatabaseServer) : QByteArray();
    char *arguments[] = {const_cast<char *>(databasePath.constData()), nullptr};
    const bool processStarted = notesapi::InitProcess(1, arguments) == notesapi::NOERROR;
    if (!processStarted)
        log.Separator();
    log.Line(QStringLiteral("Hi from HAPI"));

    QByteArray page;
    STATUS status = notesapi::HtmlProcessInit();
    if (status != notesapi::NOERROR) {
        log.Line(QStringLiteral("** Error on HTML-process init"));
    } else {
        status = ConvertNote(log, folder, noteId, databasePath, &page);
        notesapi::HtmlProcessTerm();
    }
    if (processStarted)
        notesapi::TermProcess();

    // The page of a conversion that failed part way stays empty.
    if (status == notesapi::NOERROR && !ferry::writeWorkFile(pagePath, page, ferry::WorkFileMode::Replace, &error))
        return pageNotWritten();
    if (status != notesapi::NOERROR) {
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
