#include "notes/closed_on_exit.h"
#include "notes/notes_source.h"
#include "notes/notes_strings.h"

#include "platform/folders/work_file.h"
#include "platform/mime/gmime_objects.h"
#include "platform/mime/text_part.h"
#include "shared/work_files.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>

namespace {

// How the C interface names a database: its file path, or "server!!path" for a
// database of a Domino server, in UTF-8, so it opens exactly the database the
// class library opened.
QByteArray CApiDatabasePath(const QString &path, const QString &server)
{
    if (server.isEmpty())
        return path.toUtf8();
    return server.toUtf8() + "!!" + path.toUtf8();
}

// Closes a note handle (and its MIME stream) on every way out.
class OpenedNote
{
public:
    explicit OpenedNote(notesapi::NOTEHANDLE note) : m_note(note) {}
    ~OpenedNote()
    {
        if (m_stream)
            notesapi::CloseMimeStream(m_stream);
        notesapi::CloseNote(m_note);
    }
    OpenedNote(const OpenedNote &) = delete;
    OpenedNote &operator=(const OpenedNote &) = delete;

    notesapi::MIMEHANDLE m_stream = 0;

private:
    notesapi::NOTEHANDLE m_note;
};

// The whole message, with its MIME and RFC 822 headers.
constexpr std::uint32_t kMessageStreamFlags = notesapi::MIME_STREAM_OPEN_READ | notesapi::MIME_STREAM_MIME_INCLUDE_HEADERS
                                              | notesapi::MIME_STREAM_RFC2822_INCLUDE_HEADERS;

QString CApiErrorText(notesapi::STATUS status)
{
    char text[256] = {};
    notesapi::GetErrorText(status, text, sizeof text);
    return QString::fromUtf8(text);
}

// Copies the stream into the file in pieces of 256 bytes. "" when the whole
// stream was written, else why it was not.
QString CopyMimeStream(notesapi::MIMEHANDLE stream, QIODevice &file)
{
    char buffer[256];
    for (;;) {
        std::uint32_t length = 0;
        if (const notesapi::STATUS status = notesapi::ReadMimeStream(buffer, &length, sizeof buffer, stream);
            status != notesapi::NOERROR)
            return CApiErrorText(status);
        if (length == 0)
            return QString();
        if (file.write(buffer, qint64(length)) != qint64(length))
            return file.errorString();
    }
}

// Whether the class library shows the note's "Body" as a MIME message, the
// document of the database opened afresh with its MIME content raw (the
// document being saved stays as it was opened). Nothing when it cannot be
// opened so, with *error the Notes error.
std::optional<bool> ClassLibraryShowsMime(const LNDatabase &database, NOTEID noteId, QString *error)
{
    try {
        LNDocument document;
        ThrowIfNotesError(database.GetDocument(noteId, &document));
        ThrowIfNotesError(document.Open(LNNOTEOPENFLAGS_RAW_MIME));
        ClosedOnExit<LNDocument> opened(document);
        return document.GetItemType(LNString("Body")) == LNITEMTYPE_MIME_PART;
    } catch (const LNStatusError &failure) {
        *error = NotesErrorText(failure.GetStatus());
        return std::nullopt;
    }
}

} // namespace

int CNotesSource::OpenNsfDbHandle(const QString &path, const QString &server)
{
    CloseNsfDbHandle();
    m_strDbHandleError.clear();
    const QByteArray apiPath = CApiDatabasePath(path, server);
    char *arguments[] = {const_cast<char *>(apiPath.constData()), nullptr};
    if (const notesapi::STATUS status = notesapi::InitProcess(1, arguments); status != notesapi::NOERROR) {
        std::fputs("\n Unable to initialize Notes.\n", stdout);
        m_strDbHandleError = CApiErrorText(status);
        m_bDbHandleOpen = 0;
        return 0;
    }
    notesapi::DBHANDLE handle = 0;
    const notesapi::STATUS status = notesapi::OpenDatabase(apiPath.constData(), &handle);
    if (status != notesapi::NOERROR || handle == 0) {
        // Every failed open leaves no handle; the process start is undone with it.
        notesapi::TermProcess();
        m_strDbHandleError = status != notesapi::NOERROR ? CApiErrorText(status) : QStringLiteral("no handle came back");
        m_hDb = 0;
        m_bDbHandleOpen = 0;
        return 0;
    }
    m_hDb = handle;
    m_bDbHandleOpen = 1;
    return 1;
}

void CNotesSource::CloseNsfDbHandle()
{
    if (m_hDb == 0)
        return;
    notesapi::CloseDatabase(m_hDb);
    notesapi::TermProcess();
    m_hDb = 0;
}

int CNotesSource::ExportMimeToEml(NOTEID noteId, const QString &folder, QString *failure, bool *noMessage)
{
    if (failure)
        failure->clear();
    if (noMessage)
        *noMessage = false;
    // An empty folder (a work folder that could not be made) would put the file in
    // whatever the current folder is.
    if (m_hDb == 0 || folder.isEmpty())
        return 0;
    const QString emlPath = folder + shared::kMimeBodyFile.toString();
    QFile::remove(emlPath);

    notesapi::NOTEHANDLE note = 0;
    if (notesapi::OpenNote(m_hDb, noteId, notesapi::OPEN_RAW_MIME, &note) != notesapi::NOERROR || note == 0)
        return 0;
    OpenedNote opened(note);
    // A note without MIME content leaves no file: the engine imports any
    // "EmlFile.Eml" it finds, and would take a stale or foreign message.
    if (!notesapi::NoteHasMime(note) && !notesapi::NoteHasMimePart(note)) {
        if (noMessage)
            *noMessage = true;
        return 0;
    }

    // From here on the document is a MIME message: a failure loses its MIME form
    // (the body conversion falls back to the other formats), which the save loop
    // reports as a loss.
    const auto lost = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return 0;
    };
    const notesapi::STATUS openStatus = notesapi::OpenMimeStream(note, nullptr, 260, kMessageStreamFlags, &opened.m_stream);
    if (openStatus != notesapi::NOERROR || opened.m_stream == 0)
        return lost(CApiErrorText(openStatus));

    // A work file: a FIFO, a device or a link put under its name meanwhile is refused.
    QFile file;
    ferry::WorkFileError error;
    if (!ferry::openWorkFile(file, emlPath, ferry::WorkFileMode::Replace, &error))
        return lost(error.reason);
    QString copyFailure = CopyMimeStream(opened.m_stream, file);
    file.close();
    if (copyFailure.isEmpty() && file.error() != QFileDevice::NoError)
        copyFailure = file.errorString();
    if (!copyFailure.isEmpty()) {
        // A message cut short is no message.
        QFile::remove(emlPath);
        return lost(copyFailure);
    }
    return 1;
}

QString CNotesSource::ReadMimeMessage(NOTEID noteId)
{
    m_mimeMessage.reset();
    const auto lost = [](const QString &reason) {
        return QStringLiteral("The MIME message cannot be read (%1): its body is saved from its other formats, without "
                              "the files that only the message holds.")
            .arg(reason);
    };
    // A note the C interface cannot reach is asked of the class library.
    const auto unreachable = [&](const QString &reason) {
        QString error;
        const std::optional<bool> mime = ClassLibraryShowsMime(m_database, noteId, &error);
        if (!mime)
            return QStringLiteral("The document cannot be checked for a MIME message (%1; %2): a message it holds is "
                                  "saved from its other formats, without the files that only the message holds.")
                .arg(reason, error);
        return *mime ? lost(reason) : QString();
    };
    if (m_hDb == 0)
        return unreachable(QStringLiteral("the database cannot be opened through the Notes C interface: %1")
                               .arg(m_strDbHandleError));
    notesapi::NOTEHANDLE note = 0;
    if (const notesapi::STATUS status = notesapi::OpenNote(m_hDb, noteId, notesapi::OPEN_RAW_MIME, &note);
        status != notesapi::NOERROR || note == 0)
        return unreachable(QStringLiteral("the note cannot be opened through the Notes C interface: %1")
                               .arg(CApiErrorText(status)));
    OpenedNote opened(note);
    if (!notesapi::NoteHasMime(note) && !notesapi::NoteHasMimePart(note))
        return QString();
    // A message that cannot be read here is no message the body is read from either.
    if (const notesapi::STATUS status = notesapi::OpenMimeStream(note, nullptr, 260, kMessageStreamFlags, &opened.m_stream);
        status != notesapi::NOERROR || opened.m_stream == 0)
        return lost(CApiErrorText(status));
    QBuffer message;
    message.open(QIODevice::WriteOnly);
    if (const QString failure = CopyMimeStream(opened.m_stream, message); !failure.isEmpty())
        return lost(failure);
    m_itemLosses << gmime::UnknownCharsetReasons(gmime::ParseEntity(message.data()).get(), gmime::BodyTexts::Every);
    m_mimeMessage = message.data();
    return QString();
}
