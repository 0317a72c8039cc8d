#pragma once

// CMailItemHandOver: the rows a worker adds to the item list, kept until the
// list's thread takes them as one batch. A worker makes several calls per document
// (the row, its texts, its note id); queuing each of them on its own would flood
// the user-interface thread, so they are gathered here and handed over together.
//
// The calls keep their meaning across a hand-over: a text or note id for the last
// row that was already taken is handed over as a change of the list's last row.
// Thread-safe.

#include "wizard/controls/mail_item_row.h"

#include <QMutex>

#include <optional>
#include <utility>
#include <vector>

class CMailItemHandOver
{
public:
    struct Batch
    {
        // Changes of the last row the list already holds, in the order they came.
        std::vector<std::pair<int, QString>> lastRowTexts;
        std::optional<quint32> lastRowData;
        // New rows, in the order they were added.
        std::vector<MailItemRow> rows;

        bool IsEmpty() const { return lastRowTexts.empty() && !lastRowData && rows.empty(); }
    };

    // Each returns true when it is the first call since the last Take, that is,
    // when the list's thread has yet to be told that there is something to take.
    bool AddRow(const QString &text, int itemKind);
    bool SetLastRowText(int column, const QString &text);
    bool SetLastRowData(quint32 data);

    // Everything gathered since the last take.
    Batch Take();
    // The same, unless a worker is adding to it just now (it may have been held up
    // by the system in the middle of a call): then nothing, at once.
    std::optional<Batch> TryTake();

private:
    bool Gathered();

    QMutex m_mutex;
    Batch m_batch;
    bool m_bWaiting = false; // something was gathered since the last Take
};
