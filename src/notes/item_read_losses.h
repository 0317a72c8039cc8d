#pragma once

// What the item readers (item_readers.h) could not take over as stored from the
// document in hand: a damaged text item or attachment name, read only as far as
// it is stored (also a value cut inside its last character), a date and time
// whose local text names another instant when read back, and a recipient of an
// internet list that no Notes name stands beside. While a
// collector lives, the readers of its thread note each such reason in it (once);
// without one they note nothing. One date and time is one reason, however many
// items hold it. The save loop keeps one per document and counts its reasons as
// losses of the item.

#include <QList>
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
    // Notes the loss of the date and time at the instant (milliseconds since
    // 1970) held by the field: reason names the fields that hold it with "%1".
    // A field holding an instant noted before joins that instant's reason.
    static void NoteDate(qint64 instant, const QString &field, const QString &reason);

private:
    struct DateLoss {
        qint64 instant;
        QStringList fields;
        QString reason;
        qsizetype index; // in m_reasons
    };
    ItemReadLosses *m_before;
    QStringList m_reasons;
    QList<DateLoss> m_dates;
};
