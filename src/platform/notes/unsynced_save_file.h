#pragma once

// A file written whole or not at all, as QSaveFile writes it, without making
// the disk sync every file: the runtime's exports and detached attachments go
// to work files that live for one item, so waiting for the disk would only
// slow a migration down. The bytes go to a new file of a temporary name beside
// the target, which is renamed over the target once everything is written; a
// failed or abandoned write removes it, so no reader ever sees a partial file.
// A symbolic link at the target is replaced, never followed.

#include <QFile>
#include <QString>

namespace notesrt {

class UnsyncedSaveFile
{
public:
    explicit UnsyncedSaveFile(QString path);
    ~UnsyncedSaveFile();
    UnsyncedSaveFile(const UnsyncedSaveFile &) = delete;
    UnsyncedSaveFile &operator=(const UnsyncedSaveFile &) = delete;

    // Creates the temporary file; false when the target's folder cannot take it.
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Puts the written file in the target's place; on failure nothing is left.
    bool commit();

private:
    void discard();

    QString m_path;
    QFile m_file;
};

} // namespace notesrt
