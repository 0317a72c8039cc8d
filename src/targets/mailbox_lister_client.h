#pragma once

// The domain mailbox look-up through QarnetExchMailbox
// (targets/protocol/mailbox_directory.h), the last check of the Exchange login.
//
// A running mailbox creator program (its window "MorvelMailboxCreator") is
// asked to close first; the look-up does not run while it stays. The old
// answer file is removed before the helper starts, and the parameter text,
// which holds the password, goes to the helper's standard input. Call from a
// worker thread.

#include "targets/helper_run.h"
#include "targets/protocol/mailbox_directory.h"

#include <QString>

#include <atomic>
#include <memory>

inline const QString kMailboxCreatorWindowTitle = QStringLiteral("MorvelMailboxCreator");

struct MailboxListerReply {
    HelperOutcome outcome = HelperOutcome::Failed;
    QString error; // for Failed: what the user is told (the helper's own text, when it gave one)
    std::unique_ptr<CDirMailboxList> directory; // for Succeeded: at least one mailbox
};

MailboxListerReply RunMailboxLister(const HelperSetup &setup, const QString &server, const QString &user,
                                    const QString &password, const std::atomic<bool> *cancel);
