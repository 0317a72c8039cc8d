#include "notes/notes_source.h"

#include "shared/work_files.h"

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

// Copies the stream into the file in pieces of 256 bytes. False when a read fails
// or a piece cannot be written.
bool CopyMimeStream(notesapi::MIMEHANDLE stream, QFile &file)
{
    char buffer[256];
    for (;;) {
        std::uint32_t length = 0;
        if (notesapi::ReadMimeStream(buffer, &length, sizeof buffer, stream) != notesapi::NOERROR)
            return false;
        if (length == 0)
            return true;
        if (file.write(buffer, qint64(length)) != qint64(length))
            return false;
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

    const std::uint32_t streamFlags = notesapi::MIME_STREAM_OPEN_READ | notesapi::MIME_STREAM_MIME_INCLUDE_HEADERS
                                      | notesapi::MIME_STREAM_RFC2822_INCLUDE_HEADERS;
    if (notesapi::OpenMimeStream(note, nullptr, 260, streamFlags, &opened.m_stream) != notesapi::NOERROR
        || opened.m_stream == 0)
        return 0;

    QFile file(emlPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    const bool complete = CopyMimeStream(opened.m_stream, file) && file.flush();
    file.close();
    if (!complete || file.error() != QFileDevice::NoError) {
        // A message cut short is no message: the body conversion falls back to the
        // other formats.
        QFile::remove(emlPath);
        return 0;
    }
    return 1;
}
