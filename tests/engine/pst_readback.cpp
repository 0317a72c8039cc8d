/*
 * Runs the external PST readers pffexport and readpst on a file and turns what they write into
 * structures tests can query. exportItems clears the old export, runs pffexport, then walks the
 * export tree. Each directory named as a kind plus five digits becomes one ExportedItem read from
 * its text files. Any other directory adds a level to the folder path. Property values come from
 * parsing ItemValues.txt into byte maps keyed by tag or by name, which the accessors decode as
 * little-endian UTF-16. readpst likewise clears its output folder, sums the per-folder counts from
 * its report and loads every output file by relative path.
 */
#include "pst_readback.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

namespace enginetest {

namespace {

// Runs a reader and gives its standard output; fails the test when it fails.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes. A reader still running then counts as a failure.
    const bool finished = process.waitForFinished(120000);
    // EXPECT rather than ASSERT: the failure is recorded but whatever output there is still goes
    // back to the caller.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QByteArray fileBytesOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so an item without Message.html simply
    // has an empty HTML body.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// pffexport's dump of property values: entries separated by empty lines, each
// with "Entry type:", "Value type:", maybe "Maps to entry type:" or "Maps to
// entry:", then "Value:" and hex lines "0x00000000: 49 00 ...  I.P.M...".
ItemValues parseItemValues(const QByteArray &dump)
{
    ItemValues values;
    quint32 id = 0, type = 0;
    QString named;
    QByteArray bytes;
    bool inValue = false;
    // Stores an entry only once a "Value:" line was seen, under its mapped name if it has one,
    // else under id<<16|type. For example, id 0x0037 and type 0x001F give the key 0x0037001F. id
    // and type are not reset here; the next entry's lines overwrite them.
    const auto finish = [&] {
        if (inValue) {
            if (named.isEmpty())
                values.byTag.insert(id << 16 | type, bytes);
            else
                values.named.insert(named, bytes);
        }
        inValue = false;
        named.clear();
        bytes.clear();
    };
    for (const QByteArray &raw : dump.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        // A blank line ends the current entry.
        if (line.trimmed().isEmpty()) {
            finish();
            continue;
        }
        // Everything after the first colon, trimmed, so "Maps to entry: Keywords" gives
        // "Keywords".
        const QString value = line.section(u':', 1).trimmed();
        if (line.startsWith(QStringLiteral("Entry type:"))) {
            id = value.toUInt(nullptr, 16);
        } else if (line.startsWith(QStringLiteral("Value type:"))) {
            type = value.toUInt(nullptr, 16);
        } else if (line.startsWith(QStringLiteral("Maps to entry type:"))) {
            // Numeric mappings become lower-case hex padded to four digits: 0x85 becomes "0x0085",
            // and 0x8215 becomes "0x8215".
            named = QStringLiteral("0x%1").arg(value.toUInt(nullptr, 16), 4, 16, QLatin1Char('0'));
        } else if (line.startsWith(QStringLiteral("Maps to entry:"))) {
            named = value;
        } else if (line.startsWith(QStringLiteral("Value:"))) {
            inValue = true;
        } else if (inValue && line.startsWith(QStringLiteral("0x"))) {
            // 16 bytes at most, three columns each and one more blank after the eighth.
            for (const QString &token : line.mid(12, 49).split(u' ', Qt::SkipEmptyParts))
                bytes.append(char(token.toUInt(nullptr, 16)));
        }
    }
    finish();
    return values;
}

QString utf16(const QByteArray &bytes)
{
    // One character per byte pair; an odd last byte is dropped.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    // Trailing NUL terminators go: bytes 49 00 00 00 give "I".
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Matches item directories such as "Message00001"; group 1 is the kind.
const QRegularExpression kItemFolder(QStringLiteral("^(Message|Appointment|Contact|Task|Activity|DistributionList|Note|"
                                                    "Meeting)\\d{5}$"));

ExportedItem readItem(const QString &folder, const QString &path, const QString &kind)
{
    ExportedItem item;
    item.folder = folder;
    item.kind = kind;
    // Message items keep their summary in OutlookHeaders.txt, every other kind in "<kind>.txt".
    const QString summaryName = kind == u"Message" ? QStringLiteral("OutlookHeaders.txt") : kind + QStringLiteral(".txt");
    item.summary = QString::fromUtf8(fileBytesOf(path + u'/' + summaryName));
    item.recipients = QString::fromUtf8(fileBytesOf(path + QStringLiteral("/Recipients.txt")));
    item.plainBody = fileBytesOf(path + QStringLiteral("/Message.txt"));
    item.htmlBody = fileBytesOf(path + QStringLiteral("/Message.html"));
    item.rtfBody = fileBytesOf(path + QStringLiteral("/Message.rtf"));
    item.values = parseItemValues(fileBytesOf(path + QStringLiteral("/ItemValues.txt")));
    const QDir attachments(path + QStringLiteral("/Attachments"));
    for (const QString &name : attachments.entryList(QDir::Files)) {
        if (name == u"ItemValues.txt")
            continue;
        // Drops everything up to the first underscore: "1_report.pdf" becomes "report.pdf". A name
        // with no underscore stays whole, since indexOf gives -1. The multimap keeps files that
        // share a name.
        item.attachments.insert(name.mid(name.indexOf(u'_') + 1), fileBytesOf(attachments.filePath(name)));
    }
    return item;
}

void collect(const QString &dir, const QString &folder, QList<ExportedItem> &items)
{
    // Sorted by name, so items come out in directory order.
    for (const QFileInfo &entry : QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QRegularExpressionMatch match = kItemFolder.match(entry.fileName());
        // An item directory is read but not descended into. Other directories are recursed with
        // their name appended; the first level gets no leading "/".
        if (match.hasMatch())
            items << readItem(folder, entry.filePath(), match.captured(1));
        else
            collect(entry.filePath(), folder.isEmpty() ? entry.fileName() : folder + u'/' + entry.fileName(), items);
    }
}

} // namespace

bool haveReaders()
{
    // Both programs must be found on the search path.
    return !QStandardPaths::findExecutable(QStringLiteral("readpst")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pffexport")).isEmpty();
}

std::optional<QByteArray> ItemValues::value(quint32 tag) const
{
    const auto it = byTag.find(tag);
    return it == byTag.end() ? std::nullopt : std::optional<QByteArray>(*it);
}

std::optional<QString> ItemValues::text(quint32 tag) const
{
    const std::optional<QByteArray> bytes = value(tag);
    return bytes ? std::optional<QString>(utf16(*bytes)) : std::nullopt;
}

std::optional<QByteArray> ItemValues::namedValue(const QString &name) const
{
    const auto it = named.find(name);
    return it == named.end() ? std::nullopt : std::optional<QByteArray>(*it);
}

QStringList ItemValues::namedTexts(const QString &name) const
{
    // A count, then one offset per value from the start of the dump.
    QStringList texts;
    // A missing name gives empty bytes and so an empty list.
    const QByteArray bytes = namedValue(name).value_or(QByteArray());
    if (bytes.size() < 4)
        return texts;
    // The layout is a count at byte 0, then one offset per value from byte 4. Value i runs to
    // offset i+1, and the last runs to the end. Example: count 2, offsets 12 and 16 in 20 bytes
    // give bytes 12–16 and 16–20. The loop stops early if the offset table would pass the data.
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData());
    for (quint32 i = 0; i < count && 4 + 4 * (i + 1) <= quint32(bytes.size()); ++i) {
        const quint32 start = qFromLittleEndian<quint32>(bytes.constData() + 4 + 4 * i);
        const quint32 end = i + 1 < count ? qFromLittleEndian<quint32>(bytes.constData() + 8 + 4 * i) : quint32(bytes.size());
        texts << utf16(bytes.mid(start, end - start));
    }
    return texts;
}

QString ExportedItem::field(const QString &name) const
{
    // The first line starting with "Name:" wins. The value keeps any later colons, as in a time of
    // day.
    for (const QString &line : summary.split(u'\n')) {
        if (line.startsWith(name + u':'))
            return line.section(u':', 1).trimmed();
    }
    return QString();
}

QList<ExportedItem> exportItems(const QString &pstPath, const QString &workFolder)
{
    const QString target = workFolder + QStringLiteral("/pff");
    // The export is read from target plus ".export". Removing that folder first keeps items from
    // an earlier run out of the result.
    QDir(target + QStringLiteral(".export")).removeRecursively();
    run(QStringLiteral("pffexport"), {QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("all"),
                                      QStringLiteral("-t"), target, pstPath});
    QList<ExportedItem> items;
    // The walk starts under "Top of Personal Folders", so folder paths are relative to it and
    // items directly there get an empty folder.
    collect(target + QStringLiteral(".export/Top of Personal Folders"), QString(), items);
    return items;
}

const ExportedItem *itemWithSubject(const QList<ExportedItem> &items, const QString &subject)
{
    // Looks up 0x0037001F, the subject id with the UTF-16 type, as parseItemValues keys it. Items
    // without a subject compare as "".
    for (const ExportedItem &item : items)
        if (item.values.text(0x0037001F).value_or(QString()) == subject)
            return &item;
    return nullptr;
}

QList<QMap<QString, QString>> recipientFields(const ExportedItem &item)
{
    QList<QMap<QString, QString>> recipients;
    // Recipients are separated by blank lines. Each line splits at its first colon, and a repeated
    // name keeps the last value.
    for (const QString &block : item.recipients.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        QMap<QString, QString> fields;
        for (const QString &line : block.split(u'\n'))
            fields.insert(line.section(u':', 0, 0), line.section(u':', 1).trimmed());
        recipients << fields;
    }
    return recipients;
}

QStringList recipientsOf(const ExportedItem &item)
{
    // Missing fields stay empty, so a recipient with no address reads like "Ann <> To".
    QStringList list;
    for (const QMap<QString, QString> &fields : recipientFields(item))
        list << QStringLiteral("%1 <%2> %3").arg(fields.value(QStringLiteral("Display name")),
                                                 fields.value(QStringLiteral("Email address")),
                                                 fields.value(QStringLiteral("Recipient type")));
    return list;
}

QByteArray ReadpstOutput::filesEndingIn(const QString &suffix) const
{
    QByteArray text;
    // QMap order makes the concatenation follow the relative paths alphabetically.
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it.key().endsWith(suffix))
            text += it.value();
    return text;
}

ReadpstOutput readpst(const QString &pstPath, const QString &workFolder)
{
    const QString out = workFolder + QStringLiteral("/readpst");
    // Cleared and recreated so only this run's files are loaded.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const QByteArray report =
        run(QStringLiteral("readpst"), {QStringLiteral("-j"), QStringLiteral("0"), QStringLiteral("-r"), QStringLiteral("-o"),
                                        out, pstPath});
    ReadpstOutput output;
    // Matches report lines such as "Inbox" - 3 items done, 1 items skipped. Done and skipped are
    // added together, and a folder name seen twice accumulates.
    static const QRegularExpression done(QStringLiteral("^\\s*\"(.*)\" - (\\d+) items done, (\\d+) items skipped\\.$"),
                                         QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = done.globalMatch(QString::fromUtf8(report)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        output.itemsByFolder[match.captured(1)] += match.captured(2).toInt() + match.captured(3).toInt();
    }
    for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        // Keyed by path relative to the output folder, e.g. "Top/Calendar/calendar".
        output.files.insert(QDir(out).relativeFilePath(path), fileBytesOf(path));
    }
    return output;
}

} // namespace enginetest
