/*
 * Sends engine text to two Log buffers and counts the item's losses by kind. Each Log gathers
 * UTF-16LE lines in pending. Its Flush opens the file only when needed, as an append work file,
 * and writes all the gathered bytes in one call. SetPath flushes to the old path before it
 * switches. For losses, TakesItemLoss counts each kind through m_lossKindIndex into m_lossKinds,
 * and KeepItemLoss logs and keeps a loss that was taken. CountItemLossesLeftOut adds one summary
 * per kind that went over the limit and then resets the counts, and ClearItemLosses starts the
 * next item afresh.
 */
#include "engine/log_manager.h"

#include "engine/import_log.h"

#include "platform/folders/work_file.h"
#include "platform/text/utf16_file.h"

#include <cstdio>
#include <utility>

CLogManager::~CLogManager()
{
    Flush();
}

void CLogManager::SetSessionLogPath(const QString &path)
{
    m_session.SetPath(path);
}

void CLogManager::SetGeneratorLogPath(const QString &path)
{
    m_generator.SetPath(path);
}

void CLogManager::WriteSessionLog(const QString &text)
{
    m_session.Write(text);
}

void CLogManager::WriteGeneratorLog(const QString &text)
{
    m_generator.Write(text);
}

void CLogManager::WriteBothLogs(const QString &text)
{
    WriteSessionLog(text);
    WriteGeneratorLog(text);
}

void CLogManager::ClearItemLosses()
{
    m_itemLosses.clear();
    m_lossKindIndex.clear();
    m_lossKinds.clear();
}

bool CLogManager::TakesItemLoss(const QString &kind)
{
    // The index maps a kind to its slot in m_lossKinds, so the vector keeps the order in which
    // kinds first came while lookups stay hashed.
    const auto found = m_lossKindIndex.constFind(kind);
    if (found == m_lossKindIndex.cend()) {
        m_lossKindIndex.insert(kind, qsizetype(m_lossKinds.size()));
        m_lossKinds.push_back({QString(), 1});
        return true;
    }
    // The count rises even past the limit, so the summary can report the full total. With
    // kMaxItemLossesOfAKind 100, the 100th loss of a kind is kept and the 101st is only counted.
    return ++m_lossKinds[size_t(*found)].count <= kMaxItemLossesOfAKind;
}

void CLogManager::KeepItemLoss(const QString &kind, const QString &reason)
{
    // This relies on TakesItemLoss having just registered kind and returned true. A count of 1
    // marks the kind's first loss, whose text later names the kind in the summary.
    LossKind &lossKind = m_lossKinds[size_t(m_lossKindIndex.value(kind))];
    if (lossKind.count == 1)
        lossKind.first = reason;
    WriteBothLogs(reason);
    m_itemLosses.append(reason);
}

void CLogManager::CountItemLossesLeftOut()
{
    for (const LossKind &kind : m_lossKinds) {
        if (kind.count <= kMaxItemLossesOfAKind)
            continue;
        // A kind with 250 losses gives a line that counts 250 and says the last 150 are not
        // listed.
        const QString line = QStringLiteral("Failed : the item has %1 losses like %2, more than the %3 of a kind one "
                                            "item lists: the last %4 of them are not listed")
                                 .arg(QString::number(kind.count), QuotedName(kind.first),
                                      QString::number(kMaxItemLossesOfAKind),
                                      QString::number(kind.count - kMaxItemLossesOfAKind));
        WriteBothLogs(line);
        m_itemLosses.append(line);
    }
    // Only the counters are reset. m_itemLosses keeps the summary lines for ItemLosses until
    // ClearItemLosses.
    m_lossKinds.clear();
    m_lossKindIndex.clear();
}

void CLogManager::Flush()
{
    m_session.Flush();
    m_generator.Flush();
}

void CLogManager::Log::SetPath(const QString &newPath)
{
    // Lines gathered under the old path reach the old file before it is closed. failureReported is
    // reset so that the new path's first failure is reported too.
    Flush();
    file.close();
    path = newPath;
    failureReported = false;
}

void CLogManager::Log::Write(const QString &text)
{
    // With an empty path the text is dropped, not gathered, so a switched-off log holds no pending
    // bytes.
    if (path.isEmpty())
        return;
    pending += ferry::toUtf16Le(text + QStringLiteral("\r\n"));
}

void CLogManager::Log::Flush()
{
    if (pending.isEmpty())
        return;
    // pending is emptied before the write, so lines that fail to go out are lost rather than sent
    // again with the next flush.
    const QByteArray lines = std::exchange(pending, QByteArray());
    QString error;
    // Unbuffered: the gathered lines go to the system in one append. The log is
    // opened as a work file: private (0600) when it is created, and never a
    // link, a FIFO or a device that another process put under its name.
    if (!file.isOpen()) {
        ferry::WorkFileError failure;
        if (!ferry::openWorkFile(file, path, ferry::WorkFileMode::Append, &failure))
            error = failure.reason;
    }
    if (file.isOpen()) {
        if (file.write(lines) == lines.size())
            return;
        error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        // Closing after a short or failed write makes the next Flush open the file again by its
        // path.
        file.close();
    }
    // Only the first failure under a path reaches stderr. Later failures stay silent until SetPath
    // resets the flag.
    if (failureReported)
        return;
    failureReported = true;
    std::fprintf(stderr, "Ferrypost: the log \"%s\" cannot be written: %s\n", qPrintable(path), qPrintable(error));
    std::fflush(stderr);
}
