#pragma once

// What the item readers (item_readers.h) could not take over as stored from the
// document in hand: a damaged text item, read only as far as it is stored, a
// date and time whose local text names another instant when read back, and a
// recipient of an internet list that no Notes name stands beside. While a
// collector lives, the readers of its thread note each such reason in it (once);
// without one they note nothing. The save loop keeps one per document and counts
// its reasons as losses of the item.

#include <QString>
#include <QStringList>

class ItemReadLosses
{
public:
    // Becomes the collector of this thread, until it goes (the one before is
    // the collector again then).
    ItemReadLosses();
    ~ItemReadLosses();
    ItemReadLosses(const ItemReadLosses &) = delete;
    ItemReadLosses &operator=(const ItemReadLosses &) = delete;

    const QStringList &Reasons() const { return m_reasons; }

    // Notes the reason in the collector of this thread, if there is one.
    static void Note(const QString &reason);

private:
    ItemReadLosses *m_before;
    QStringList m_reasons;
};
