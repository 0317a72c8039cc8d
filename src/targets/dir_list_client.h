#pragma once

// Asking FerryDirList one question (targets/protocol/dir_list_protocol.h).
// The old answer file is removed first, so an answer that the helper did not
// write this time can never be read; the argument string, which holds the
// password, goes to the helper's standard input. Call from a worker thread.

#include "targets/helper_run.h"

#include <QString>
#include <QStringList>

#include <atomic>

struct DirListReply {
    HelperOutcome outcome = HelperOutcome::Failed;
    QString error;     // for Failed: what the user is told
    QStringList lines; // for Succeeded: the answer file's lines (maybe none)
};

DirListReply AskDirList(const HelperSetup &setup, const QString &server, const QString &user,
                        const QString &password, const QString &command, const std::atomic<bool> *cancel);
