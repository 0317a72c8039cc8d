#pragma once

// Listing an Office 365 tenant's mailboxes through FerryExchShell
// (targets/protocol/exch_shell_protocol.h). Call from a worker thread.
//
// The request file holds the password: it is created private to the user and
// removed after the run, whatever happened. A helper that leaves the request
// as it was has not answered, so the request is never read as an answer.

#include "targets/helper_run.h"
#include "targets/protocol/exch_shell_protocol.h"

#include <QString>
#include <QStringList>

#include <atomic>

class CExchShellClient
{
public:
    explicit CExchShellClient(HelperSetup setup = HelperSetup()) : m_setup(std::move(setup)) {}

    // The list that receives the records (not owned).
    void SetRecordList(CShellObjectList *records) { m_pRecords = records; }

    // Empties the record list, runs one request and fills the list. Returns
    // Failed with `error` set to the text to show (the helper's error answer
    // or why there is no answer), Cancelled when `cancel` was raised.
    HelperOutcome GetAllMailboxes(const QString &userId, const QString &password, QString &error,
                                  const std::atomic<bool> *cancel);

    // Appends, for every record in order, its distinguished name, name, object
    // class (the last of several blank-separated classes), account name and
    // sign-in ID to five parallel lists; a value the record lacks is "". True
    // when the lists hold any entry.
    bool SplitRecords(QStringList &dns, QStringList &names, QStringList &classes, QStringList &samNames,
                      QStringList &signInIds) const;

private:
    HelperSetup m_setup;
    CShellObjectList *m_pRecords = nullptr;
};
