#include "notes/notes_source.h"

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

} // namespace

int CNotesSource::OpenNsfDbHandle(const QString &path, const QString &server)
{
    CloseNsfDbHandle();
    const QByteArray apiPath = CApiDatabasePath(path, server);
    char *arguments[] = {const_cast<char *>(apiPath.constData()), nullptr};
    if (notesapi::InitProcess(1, arguments) != notesapi::NOERROR) {
        std::fputs("\n Unable to initialize Notes.\n", stdout);
        m_bDbHandleOpen = 0;
        return 0;
    }
    notesapi::DBHANDLE handle = 0;
    if (notesapi::OpenDatabase(apiPath.constData(), &handle) != notesapi::NOERROR || handle == 0) {
        // Every failed open leaves no handle; the process start is undone with it.
        notesapi::TermProcess();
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

int CNotesSource::ExportMimeToEml(NOTEID noteId, const QString &folder)
{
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
    if (!notesapi::NoteHasMime(note) && !notesapi::NoteHasMimePart(note))
        return 0;

    // From here on the document is a MIME message: a failure loses its MIME form
    // (the body conversion falls back to the other formats), which the save loop
    // reports as a loss.
    const auto lost = [this](const QString &reason) {
        m_itemLosses.append(QStringLiteral("The MIME message cannot be exported (%1): its body is saved from its "
                                           "other formats.").arg(reason));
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
    QString failure = CopyMimeStream(opened.m_stream, file);
    file.close();
    if (failure.isEmpty() && file.error() != QFileDevice::NoError)
        failure = file.errorString();
    if (!failure.isEmpty()) {
        // A message cut short is no message.
        QFile::remove(emlPath);
        return lost(failure);
    }
    return 1;
}

void CNotesSource::ReadMimeMessage(NOTEID noteId)
{
    m_mimeMessage.reset();
    if (m_hDb == 0)
        return;
    notesapi::NOTEHANDLE note = 0;
    if (notesapi::OpenNote(m_hDb, noteId, notesapi::OPEN_RAW_MIME, &note) != notesapi::NOERROR || note == 0)
        return;
    OpenedNote opened(note);
    if (!notesapi::NoteHasMime(note) && !notesapi::NoteHasMimePart(note))
        return;
    // A message that cannot be read here is no message the body is read from either.
    if (notesapi::OpenMimeStream(note, nullptr, 260, kMessageStreamFlags, &opened.m_stream) != notesapi::NOERROR
        || opened.m_stream == 0)
        return;
    QBuffer message;
    message.open(QIODevice::WriteOnly);
    if (!CopyMimeStream(opened.m_stream, message).isEmpty())
        return;
    m_itemLosses << gmime::UnknownCharsetReasons(gmime::ParseEntity(message.data()).get(), gmime::BodyTexts::Every);
    m_mimeMessage = message.data();
}
