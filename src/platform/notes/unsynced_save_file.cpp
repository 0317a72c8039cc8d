#include "platform/notes/unsynced_save_file.h"

#include <QRandomGenerator>

#include <cstdio>

namespace notesrt {

UnsyncedSaveFile::UnsyncedSaveFile(QString path) : m_path(std::move(path)) {}

UnsyncedSaveFile::~UnsyncedSaveFile()
{
    discard();
}

bool UnsyncedSaveFile::open()
{
    // A new name of its own: NewOnly neither opens an existing file nor follows a link.
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_file.setFileName(QStringLiteral("%1.%2.tmp").arg(m_path).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                         QLatin1Char('0')));
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        const bool clash = m_file.exists();
        m_file.setFileName(QString()); // not ours: never removed
        if (!clash)
            return false; // the folder cannot take the file
    }
    return false;
}

bool UnsyncedSaveFile::write(const char *data, qint64 size)
{
    if (m_file.isOpen() && m_file.write(data, size) == size)
        return true;
    discard();
    return false;
}

bool UnsyncedSaveFile::commit()
{
    if (!m_file.isOpen())
        return false;
    const bool flushed = m_file.flush();
    m_file.close();
    // rename() replaces the target in one step, a link at the target included.
    if (!flushed || m_file.error() != QFileDevice::NoError
        || std::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0) {
        discard();
        return false;
    }
    m_file.setFileName(QString());
    return true;
}

void UnsyncedSaveFile::discard()
{
    if (m_file.fileName().isEmpty())
        return;
    m_file.close();
    QFile::remove(m_file.fileName());
    m_file.setFileName(QString());
}

} // namespace notesrt
