/*
 * Builds one entry per shown row, holding a numeric key where the cell can be read as one, the
 * text and the row's storage index. It sorts the entries stably and returns the indexes in their
 * new order. The entries view the rows' strings, so the rows must stay unchanged until the call
 * returns.
 */
#include "wizard/controls/mail_item_sort.h"

#include "platform/notes/notes_date_text.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace {

// Only the size and date columns have keys. A size must be a whole number after trimming spaces,
// and a date needs its date part.
std::optional<qint64> SortKey(int column, QStringView text)
{
    if (column == MailColumnSize) {
        bool ok = false;
        const qint64 size = text.trimmed().toLongLong(&ok);
        return ok ? std::optional(size) : std::nullopt;
    }
    if (column == MailColumnDate) {
        const auto value = notesrt::parseNotesDateText(text);
        if (!value || !value->date)
            return std::nullopt;
        // A missing time counts as midnight, and UTC keeps the comparison free of local time
        // shifts.
        return QDateTime(*value->date, value->time.value_or(QTime(0, 0)), Qt::UTC).toMSecsSinceEpoch();
    }
    return std::nullopt;
}

struct Entry
{
    std::optional<qint64> key;
    QStringView text;
    quint32 row;
};

// A cell with a key sorts before one without; two without compare by their text.
bool Less(const Entry &a, const Entry &b)
{
    if (a.key && b.key)
        return *a.key < *b.key;
    if (a.key.has_value() != b.key.has_value())
        return a.key.has_value();
    return QString::localeAwareCompare(a.text, b.text) < 0;
}

} // namespace

std::vector<quint32> SortedRowOrder(const MailItemRows &rows, const std::vector<quint32> &order, int column,
                                    Qt::SortOrder direction)
{
    std::vector<Entry> entries;
    entries.reserve(order.size());
    for (const quint32 row : order) {
        const QStringView text = rows.at(row).Text(column);
        entries.push_back({SortKey(column, text), text, row});
    }
    // Descending swaps the arguments of Less instead of reversing the result, so equal rows keep
    // their order; it also puts cells without a key first.
    if (direction == Qt::AscendingOrder)
        std::stable_sort(entries.begin(), entries.end(), Less);
    else
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return Less(b, a); });
    std::vector<quint32> sorted;
    sorted.reserve(entries.size());
    for (const Entry &entry : entries)
        sorted.push_back(entry.row);
    return sorted;
}
