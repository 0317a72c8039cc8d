/*
 * Writes the profile under the generic config folder at exactly kBound bytes, lets a test read it
 * back, and deletes it when the object goes.
 */
#include "full_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ferrytest {

FullProfile::FullProfile()
    : m_path(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
             + QStringLiteral("/Local AppWizard-Generated Applications/Ferrymail.ini"))
{
    const QByteArray head = "[Big]\nValue=";
    // The twelve-byte head, kBound - 13 'x' and a newline add up to exactly kBound bytes.
    m_bytes = head + QByteArray(kBound - head.size() - 1, 'x') + '\n';
    QFile file(m_path);
    m_planted = QDir().mkpath(QFileInfo(m_path).path()) && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(m_bytes) == m_bytes.size();
}

FullProfile::~FullProfile()
{
    QFile::remove(m_path);
}

QByteArray FullProfile::read() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ferrytest
