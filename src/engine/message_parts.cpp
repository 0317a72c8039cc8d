#include "engine/message_parts.h"

#include "engine/import_log.h"
#include "engine/log_manager.h"
#include "platform/folders/work_file.h"

#include <QFile>

gmime::PartCut CutMessageParts(const QByteArray &message)
{
    return gmime::CutAtPartBound(message, kMaxMessageParts);
}

bool KeepMessageParts(const QString &path, const gmime::PartCut &cut, const QString &subject, CLogManager &log)
{
    const QString parts = QString::number(cut.parts);
    const QString bound = QString::number(kMaxMessageParts);
    ferry::WorkFileError error;
    if (!ferry::writeWorkFile(path, cut.kept, ferry::WorkFileMode::Replace, &error)) {
        QFile::remove(path);
        log.WriteItemLoss(QStringLiteral("Failed : the MIME message of %1 has %2 parts, more than the %3 one item takes, "
                                         "and cannot be cut after them: %4; the item is saved from its text body and "
                                         "its attachments"),
                          ItemName(subject), parts, bound, error.reason);
        return false;
    }
    log.WriteItemLoss(QStringLiteral("Failed : the MIME message of %1 has %2 parts, more than the %3 one item takes: "
                                     "the last %4 of them are left out"),
                      ItemName(subject), parts, bound, QString::number(cut.leftOut));
    return true;
}
