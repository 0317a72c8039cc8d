// The item list's rows: their texts kept together, the blocks that hold them and
// the copies that share those blocks, and their order by one column as a header
// click sorts them.

#include "wizard/controls/mail_item_row.h"
#include "wizard/controls/mail_item_rows.h"
#include "wizard/controls/mail_item_sort.h"

#include "controls_test_util.h"

#include <gtest/gtest.h>

namespace {

// Builds one row per text, each named "x" with kind 2, and puts the text in the given column only,
// so a row's index is its text's position in the list.
MailItemRows RowsWithTexts(int column, const QStringList &texts)
{
    MailItemRows rows;
    for (const QString &text : texts) {
        MailItemRow row(QStringLiteral("x"), 2);
        row.SetText(column, text);
        rows.append(std::move(row));
    }
    return rows;
}

// Sorts the identity order 0..n-1 and returns each row as "text#index", so a case shows both the
// order and which of two equal texts came first. For example, texts {"b", "a"} sorted ascending
// give {"a#1", "b#0"}.
QStringList Sorted(const MailItemRows &rows, int column, Qt::SortOrder direction)
{
    std::vector<quint32> order(size_t(rows.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    QStringList texts;
    for (const quint32 row : SortedRowOrder(rows, order, column, direction))
        texts.append(rows.at(row).Text(column).toString() + u'#' + QString::number(row));
    return texts;
}

} // namespace

TEST(MailItemRow, EachColumnKeepsItsOwnTextWhateverTheOthersBecome)
{
    MailItemRow row(QStringLiteral("Ann"), 3);
    const struct {
        int column;
        QString text;
        QStringList all;
    } steps[] = {
        {1, "Budget", {"Ann", "Budget", "", "", ""}},
        {4, "plan.xls", {"Ann", "Budget", "", "", "plan.xls"}},
        {2, "03/01/2021", {"Ann", "Budget", "03/01/2021", "", "plan.xls"}},
        {1, "", {"Ann", "", "03/01/2021", "", "plan.xls"}},         // shrinks to nothing
        {0, "Ann Lee, Sales", {"Ann Lee, Sales", "", "03/01/2021", "", "plan.xls"}},
        {5, "ignored", {"Ann Lee, Sales", "", "03/01/2021", "", "plan.xls"}}, // no such column
        {-1, "ignored", {"Ann Lee, Sales", "", "03/01/2021", "", "plan.xls"}},
    };
    // The steps run in order on one row, so each expected list carries every earlier step's text.
    // Setting column 5 or -1 leaves every column as it was.
    for (const auto &step : steps) {
        row.SetText(step.column, step.text);
        QStringList all;
        for (int column = 0; column < MailColumnCount; ++column)
            all.append(row.Text(column).toString());
        EXPECT_EQ(all, step.all) << step.column;
    }
    // The kind given to the constructor survives every text change, and column 7, past the last
    // column, reads as empty.
    EXPECT_EQ(row.kind, 3);
    EXPECT_TRUE(row.Text(7).isEmpty());
}

TEST(MailItemRows, ACopyKeepsTheRowsAsTheyWereWhenItWasTaken)
{
    MailItemRows rows;
    const int count = 2 * 4096 + 5; // over two blocks
    for (int i = 0; i < count; ++i)
        rows.append(MailItemRow(QString::number(i), 2));
    // After the copy, the original is changed at row 0, at row 4096 and by an append. The copy
    // must show none of these changes, and the original must show all three.
    const MailItemRows copy = rows;
    rows[0].SetText(0, QStringLiteral("changed"));
    rows[4096].noteId = 7;
    rows.append(MailItemRow(QStringLiteral("added"), 3));

    ASSERT_EQ(rows.size(), count + 1);
    EXPECT_EQ(rows.at(0).Text(0), QStringLiteral("changed"));
    EXPECT_EQ(rows.at(4096).noteId, 7u);
    EXPECT_EQ(rows.at(count).Text(0), QStringLiteral("added"));
    ASSERT_EQ(copy.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(copy.at(i).Text(0), QString::number(i)) << i;
    // An untouched row reads noteId 0, which is also what every row built by the constructor
    // starts with.
    EXPECT_EQ(copy.at(4096).noteId, 0u);
}

TEST(MailItemSort, UnreadableCellsFollowTheReadableOnesAndEqualOnesKeepTheirOrder)
{
    const struct {
        int column;
        QStringList texts;
        Qt::SortOrder direction;
        QStringList sorted; // text#row
    } cases[] = {
        {MailColumnDate,
         {"12/24/2020 10:30:00 PM", "soon", "03/01/2021 09:00:00 AM", "", "03/01/2021"},
         Qt::AscendingOrder,
         {"12/24/2020 10:30:00 PM#0", "03/01/2021#4", "03/01/2021 09:00:00 AM#2", "#3", "soon#1"}},
        {MailColumnDate,
         {"12/24/2020 10:30:00 PM", "soon", "03/01/2021 09:00:00 AM", "", "03/01/2021"},
         Qt::DescendingOrder,
         {"soon#1", "#3", "03/01/2021 09:00:00 AM#2", "03/01/2021#4", "12/24/2020 10:30:00 PM#0"}},
        {MailColumnSize, {"900", " 85", "n/a", "12000", "85"}, Qt::AscendingOrder,
         {" 85#1", "85#4", "900#0", "12000#3", "n/a#2"}},
        // Equal sizes stay in the order they had, also descending.
        {MailColumnSize, {"85", "900", " 85", "85 "}, Qt::DescendingOrder, {"900#1", "85#0", " 85#2", "85 #3"}},
        {MailColumnSubject, {"beta", "alpha", "gamma", "beta"}, Qt::DescendingOrder,
         {"gamma#2", "beta#0", "beta#3", "alpha#1"}},
    };
    // Ascending dates put the date-only "03/01/2021" before the same day at 09:00, and put "" and
    // "soon" after every readable date. Descending reverses the date case whole. Equal sizes ("
    // 85", "85", "85 ") keep their row order in both directions, and so do the two "beta"
    // subjects.
    for (const auto &c : cases)
        EXPECT_EQ(Sorted(RowsWithTexts(c.column, c.texts), c.column, c.direction), c.sorted)
            << c.column << " " << c.texts.join(u'|').toStdString();
}
