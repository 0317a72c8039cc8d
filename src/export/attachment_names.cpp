#include "export/attachment_names.h"

#include "shared/reserved_work_files.h"

#include <QFileInfo>

namespace {

// Longest stored name in UTF-16 units (the engine's path slots) and in bytes of
// its UTF-8 form, as the file system counts it: every file system takes 255 bytes
// per name, and writing a file through a temporary name beside it adds a few more.
// 100 characters outside the Latin script take 300 bytes or more.
constexpr qsizetype kMaxStoredLength = 100;
constexpr qsizetype kMaxStoredBytes = 200;
constexpr qsizetype kMaxExtensionLength = 16;

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Characters that no file name may hold here or on the engine's Windows side.
bool IsForbidden(QChar c)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return IsControl(c) || forbidden.contains(c);
}

bool IsDeviceName(const QString &name)
{
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    static const QStringList numbered = {QStringLiteral("COM"), QStringLiteral("LPT")};
    const QString stem = name.section(u'.', 0, 0).trimmed();
    if (devices.contains(stem, Qt::CaseInsensitive))
        return true;
    // COM0 to COM9 and LPT0 to LPT9.
    return stem.size() == 4 && numbered.contains(stem.left(3), Qt::CaseInsensitive) && stem.at(3) >= u'0'
        && stem.at(3) <= u'9';
}

// Splits at the last "." that is not the first character; the extension keeps its ".".
void SplitExtension(const QString &name, QString *stem, QString *extension)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && name.size() - dot <= kMaxExtensionLength) {
        *stem = name.left(dot);
        *extension = name.mid(dot);
    } else {
        *stem = name;
        extension->clear();
    }
}

qsizetype Utf8Bytes(QStringView text)
{
    return QStringView(text).toUtf8().size();
}

// The longest start of the text within `length` UTF-16 units and `bytes` UTF-8
// bytes, never leaving half of a surrogate pair.
QString CutTo(const QString &text, qsizetype length, qsizetype bytes)
{
    qsizetype end = 0, used = 0;
    while (end < text.size() && end < length) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = Utf8Bytes(QStringView(text).mid(end, units));
        if (end + units > length || used + size > bytes)
            break;
        end += units;
        used += size;
    }
    return text.left(end);
}

// The stem cut so that stem, suffix and extension together stay within both limits.
QString CutStem(const QString &stem, const QString &suffix, const QString &extension)
{
    const QString tail = suffix + extension;
    return CutTo(stem, kMaxStoredLength - tail.size(), kMaxStoredBytes - Utf8Bytes(tail));
}

// A plain file name made of the original: forbidden characters as "_", no
// leading or trailing blanks and dots, no device names, limited length.
QString SafeBaseName(const QString &original)
{
    QString name;
    name.reserve(original.size());
    for (QChar c : original)
        name += IsForbidden(c) ? QChar(u'_') : c;
    while (!name.isEmpty() && (name.back() == u'.' || name.back() == u' '))
        name.chop(1);
    while (!name.isEmpty() && (name.front() == u'.' || name.front() == u' '))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("attachment");
    if (IsDeviceName(name))
        name.prepend(u'_');
    QString stem, extension;
    SplitExtension(name, &stem, &extension);
    return CutStem(stem, QString(), extension) + extension;
}

} // namespace

AttachmentNamer::AttachmentNamer(QString workFolder) : m_workFolder(std::move(workFolder)) {}

bool AttachmentNamer::IsTaken(const QString &name) const
{
    if (shared::isReservedWorkFileName(name) || m_used.contains(name.toCaseFolded()))
        return true;
    const QFileInfo info(m_workFolder + name);
    return info.exists() || info.isSymLink();
}

QString AttachmentNamer::StoredName(const QString &originalName)
{
    const QString base = SafeBaseName(originalName);
    QString name = base;
    if (IsTaken(name)) {
        QString stem, extension;
        SplitExtension(base, &stem, &extension);
        for (int n = 2;; ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = CutStem(stem, suffix, extension) + suffix + extension;
            if (!IsTaken(name))
                break;
        }
    }
    m_used.insert(name.toCaseFolded());
    return name;
}

QString ShownAttachmentName(const QString &originalName)
{
    if (originalName.isEmpty())
        return QStringLiteral("attachment");
    QString shown = originalName;
    for (QChar &c : shown)
        if (IsControl(c))
            c = u'_';
    return shown;
}

QString AttachmentListLine(const QString &storedName, const QString &shownName)
{
    return storedName + u'\t' + shownName + QStringLiteral("\r\n");
}

QString StoredNameOfListLine(const QString &line)
{
    QString name = line;
    const qsizetype tab = name.indexOf(u'\t');
    if (tab >= 0)
        name.truncate(tab);
    while (name.endsWith(u'\r') || name.endsWith(u'\n'))
        name.chop(1);
    return name;
}

QString ShownNameOfListLine(const QString &line)
{
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0)
        return StoredNameOfListLine(line);
    QString name = line.mid(tab + 1);
    while (name.endsWith(u'\r') || name.endsWith(u'\n'))
        name.chop(1);
    return name;
}
