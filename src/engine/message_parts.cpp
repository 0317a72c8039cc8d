/*
 * Applies the bounds on parts and depth to an item's message and records what the cut cost the
 * item. CutMessageParts gives the cut. KeepMessageParts writes its kept bytes over the message
 * file and logs one loss through WriteItemLoss. The untranslated text is the loss kind, so cuts of
 * the same sort are counted together.
 */
#include "engine/message_parts.h"

#include "engine/import_log.h"
#include "engine/log_manager.h"
#include "platform/folders/work_file.h"

#include <QFile>

gmime::PartCut CutMessageParts(const QByteArray &message)
{
    return gmime::CutAtPartBound(message, kMaxMessageParts, kMaxMessageDepth);
}

bool KeepMessageParts(const QString &path, const gmime::PartCut &cut, const QString &subject, CLogManager &log)
{
    // The message passed the bound on depth first, or that on parts.
    const QString passed = cut.deep ? QString::number(cut.depth) : QString::number(cut.parts);
    const QString bound = QString::number(cut.deep ? kMaxMessageDepth : kMaxMessageParts);
    ferry::WorkFileError error;
    if (!ferry::writeWorkFile(path, cut.kept, ferry::WorkFileMode::Replace, &error)) {
        // Removing the file leaves the import no message to read, neither the uncut one nor a
        // partly written one.
        QFile::remove(path);
        log.WriteItemLoss(cut.deep ? QStringLiteral("Failed : the MIME message of %1 nests its parts %2 deep, more than the "
                                                    "%3 one item takes, and cannot be cut there: %4; the item is saved "
                                                    "from its text body and its attachments")
                                   : QStringLiteral("Failed : the MIME message of %1 has %2 parts, more than the %3 one "
                                                    "item takes, and cannot be cut after them: %4; the item is saved "
                                                    "from its text body and its attachments"),
                          ItemName(subject), passed, bound, error.reason);
        return false;
    }
    log.WriteItemLoss(cut.deep ? QStringLiteral("Failed : the MIME message of %1 nests its parts %2 deep, more than the "
                                                "%3 one item takes: the last %4 parts are left out")
                               : QStringLiteral("Failed : the MIME message of %1 has %2 parts, more than the %3 one item "
                                                "takes: the last %4 of them are left out"),
                      ItemName(subject), passed, bound, QString::number(cut.leftOut));
    return true;
}
