// The item list: rows as the Notes source adds them, colours and heights by kind,
// sorting by column type (large lists on a thread), the preview requests of clicks
// and keys, and the rows of a worker handed over in batches.

#include "wizard/controls/mail_item_list.h"

#include "controls_test_util.h"
#include "wizard/controls/bitmaps.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// One row as the Notes source hands it over. kind picks the row's colour, height and image, noteId
// becomes the row data, and attachments goes to column 4.
struct Document {
    QString sender;
    int kind;
    QString subject, date, size;
    quint32 noteId;
    QString attachments;
};

// Adds the rows in the Notes source's order of calls.
void Fill(IItemList &list, const std::vector<Document> &documents)
{
    // Each row is added first and then filled through the "last row" setters. Column 4 is set only
    // for a non-empty attachment text.
    for (const Document &d : documents) {
        list.AddRow(d.sender, d.kind);
        list.SetLastRowText(1, d.subject);
        list.SetLastRowText(2, d.date);
        list.SetLastRowText(3, d.size);
        list.SetLastRowData(d.noteId);
        if (!d.attachments.isEmpty())
            list.SetLastRowText(4, d.attachments);
    }
}

// The dates sort differently as text and as times: "12/24/2020" is last as text but first in time,
// and 08:59:59 PM follows 09:00:00 AM on the same day. The sizes 900, 12000 and 85 sort as "12000"
// < "85" < "900" as text but 85 < 900 < 12000 as numbers.
const std::vector<Document> kDocuments = {
    {"Ann", 2, "Budget", "03/01/2021 09:00:00 AM", "900", 0x11, "plan.xls"},
    {"Bob", 3, "Meeting", "12/24/2020 10:30:00 PM", "12000", 0x22, ""},
    {"Cyd", 2, "Re: Budget", "03/01/2021 08:59:59 PM", "85", 0x33, ""},
};

// Data rows are numbered from 1. GetCellText on row 0 returns the header texts.
QStringList Column(const CMailItemList &list, int column)
{
    QStringList texts;
    for (int row = 1; row <= list.GetDataRowCount(); ++row)
        texts.append(list.GetCellText(row, column));
    return texts;
}

QPoint CellCentre(const CMailItemList &list, int row, int column)
{
    // The list's 1-based row maps to model row row - 1.
    return list.Grid()->visualRect(list.Grid()->model()->index(row - 1, column)).center();
}

} // namespace

TEST(MailItemList, RowsKeepTheirTextsNoteIdsImagesColoursAndHeights)
{
    CMailItemList list;
    // The image index of column 0 equals the row's kind, and an attachment shows image 16.
    const CImageList images = ferry::controls::MakeTreeImageList();
    list.SetImageList(&images);
    EXPECT_EQ(list.GetDataRowCount(), 0);
    EXPECT_EQ(list.GetCellText(0, 3), QStringLiteral("Size in Bytes"));
    EXPECT_EQ(list.GetCellText(1, 0), QString());

    struct KindCase {
        int kind;
        QColor colour;
        bool tall;
    };
    // Kind 2 rows are near-white at the default height. Kinds 3, 4, 5, 9 and 11 are tinted and 50
    // pixels tall. Kind 7 is white at the default height.
    const KindCase kinds[] = {
        {2, QColor(255, 255, 252), false}, {3, QColor(211, 255, 168), true}, {4, QColor(223, 244, 255), true},
        {5, QColor(233, 210, 255), true},  {9, QColor(255, 225, 240), true}, {11, QColor(255, 255, 168), true},
        {7, QColor(Qt::white), false},
    };
    for (const KindCase &k : kinds)
        Fill(list, {{"x", k.kind, "s", "", "1", quint32(k.kind), k.kind == 2 ? "a.doc" : ""}});
    ASSERT_EQ(list.GetDataRowCount(), int(std::size(kinds)));
    const int defaultHeight = list.Grid()->verticalHeader()->defaultSectionSize();
    for (int i = 0; i < int(std::size(kinds)); ++i) {
        const int row = i + 1;
        SCOPED_TRACE(kinds[i].kind);
        EXPECT_EQ(list.GetRowColor(row), kinds[i].colour);
        EXPECT_EQ(list.GetRowHeight(row), kinds[i].tall ? 50 : defaultHeight);
        EXPECT_EQ(list.GetRowData(row), quint32(kinds[i].kind));
        EXPECT_EQ(list.GetCellImage(row, 0), kinds[i].kind);
        // Only a non-empty attachment text shows the attachment picture.
        EXPECT_EQ(list.GetCellImage(row, 4), kinds[i].kind == 2 ? 16 : -1);
    }
    EXPECT_EQ(list.GetCellText(1, 4), QStringLiteral("a.doc"));

    // Reset removes the data rows, but the header texts stay.
    list.Reset();
    EXPECT_EQ(list.GetDataRowCount(), 0);
    EXPECT_EQ(list.GetCellText(0, 0), QStringLiteral("From"));
}

TEST(MailItemList, HeaderClicksSortDatesAsDatesAndSizesAsNumbers)
{
    CMailItemList list;
    Fill(list, kDocuments);
    struct Click {
        int column;
        QStringList senders;
    };
    // The first date click sorts ascending: Bob (12/24/2020), Ann (03/01 09:00 AM), Cyd (03/01
    // 08:59:59 PM).
    const Click clicks[] = {
        {CMailItemList::ColumnDate, {"Bob", "Ann", "Cyd"}},
        {CMailItemList::ColumnDate, {"Cyd", "Ann", "Bob"}},  // a second click reverses
        {CMailItemList::ColumnSize, {"Cyd", "Ann", "Bob"}},  // 85 < 900 < 12000
        {CMailItemList::ColumnSubject, {"Ann", "Bob", "Cyd"}},
    };
    for (const Click &click : clicks) {
        // The header's signal is emitted directly, without a mouse click.
        list.Grid()->horizontalHeader()->sectionClicked(click.column);
        EXPECT_EQ(Column(list, CMailItemList::ColumnFrom), click.senders) << click.column;
    }
    // The note ids travel with their rows.
    EXPECT_EQ(list.GetRowData(3), 0x33u);
}

TEST(MailItemList, ClicksAndArrowKeysRequestThePreviewOfTheirRow)
{
    CMailItemList list;
    list.resize(700, 300);
    Fill(list, kDocuments);
    ASSERT_TRUE(ShowActive(list));
    // After the size sort the rows are Cyd, Ann, Bob, so row 2 is Ann (0x11) and row 3 is Bob
    // (0x22).
    list.Grid()->horizontalHeader()->sectionClicked(CMailItemList::ColumnSize); // Cyd, Ann, Bob
    QSignalSpy requests(&list, &CMailItemList::previewRequested);

    // Both clicks ask for a preview, although the second does not change the selection.
    for (int press = 0; press < 2; ++press) // also when the row is already selected
        QTest::mouseClick(list.Grid()->viewport(), Qt::LeftButton, {}, CellCentre(list, 2, 1));
    ASSERT_EQ(requests.count(), 2);
    // The request carries the note id and then the 1-based row.
    EXPECT_EQ(requests.at(1).at(0).toUInt(), 0x11u);
    EXPECT_EQ(requests.at(1).at(1).toInt(), 2);

    QTest::keyClick(list.Grid(), Qt::Key_Down);
    ASSERT_EQ(requests.count(), 3);
    EXPECT_EQ(requests.at(2).at(0).toUInt(), 0x22u);
    EXPECT_EQ(requests.at(2).at(1).toInt(), 3);
    QTest::keyClick(list.Grid(), Qt::Key_Left); // other keys ask nothing
    EXPECT_EQ(requests.count(), 3);
}

TEST(MailItemList, AWorkerFillsTheListThroughItsThread)
{
    CMailItemList list;
    // The worker only sees the IItemList interface, as the Notes source does, and its rows arrive
    // later on the list's thread.
    IItemList &asNotesSourceSeesIt = list;
    RunOnWorker([&] { Fill(asNotesSourceSeesIt, kDocuments); });
    // The test waits for the third row's note id, because the rows are handed over asynchronously.
    ASSERT_TRUE(WaitFor([&] { return list.GetRowData(3) == 0x33u; }));
    EXPECT_EQ(Column(list, CMailItemList::ColumnSubject), (QStringList{"Budget", "Meeting", "Re: Budget"}));
    EXPECT_EQ(list.GetCellText(1, 4), QStringLiteral("plan.xls"));
}

namespace {

// Documents whose sizes are in no order; every third one a calendar entry.
std::vector<Document> ManyDocuments(int count)
{
    std::vector<Document> documents;
    for (int i = 0; i < count; ++i)
        documents.push_back({QStringLiteral("Sender %1").arg(count - i, 5, 10, QLatin1Char('0')), i % 3 == 0 ? 3 : 2,
                             QStringLiteral("Mail %1").arg(i), QString(), QString::number(i * 7919 % 10007),
                             quint32(i + 1), i % 5 == 0 ? QStringLiteral("a.txt") : QString()});
    return documents;
}

} // namespace

TEST(MailItemList, AWorkersRowsAreHandedOverTogetherAndEveryReadSeesThemAll)
{
    CMailItemList list;
    IItemList &asNotesSourceSeesIt = list;
    const QAbstractItemModel *model = list.Grid()->model();
    // Each batch handed over raises one rowsInserted.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    RunOnWorker([&] { Fill(asNotesSourceSeesIt, ManyDocuments(3000)); });
    // Nothing reads the list: the rows come on their own, as one batch.
    ASSERT_TRUE(WaitFor([&] { return model->rowCount() == 3000; }));
    // All 3000 rows came in a single batch.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.GetRowData(3000), 3000u);
    // Row 2996 has i = 2995, a multiple of 5, so it carries "a.txt". Row 2998 has i = 2997, a
    // multiple of 3, so it is a 50-pixel kind 3 row.
    EXPECT_EQ(list.GetCellText(2996, CMailItemList::ColumnAttachment), QStringLiteral("a.txt"));
    EXPECT_EQ(list.GetRowHeight(2998), 50);

    // A read right after the worker has ended sees every row it added.
    RunOnWorker([&] { Fill(asNotesSourceSeesIt, kDocuments); });
    // There is no wait: the count must already include the rows the finished worker added.
    EXPECT_EQ(list.GetDataRowCount(), 3003);
    EXPECT_EQ(list.GetRowData(3003), 0x33u);
}

TEST(MailItemList, TextsForTheLastRowChangeItAlsoWhenItWasHandedOverBefore)
{
    CMailItemList list;
    IItemList &asNotesSourceSeesIt = list;
    RunOnWorker([&] { asNotesSourceSeesIt.AddRow(QStringLiteral("Ann"), 2); });
    // The row is counted before its texts arrive, so the later setters must still reach it.
    ASSERT_EQ(list.GetDataRowCount(), 1); // taken before its texts came
    RunOnWorker([&] {
        asNotesSourceSeesIt.SetLastRowText(1, QStringLiteral("Budget"));
        asNotesSourceSeesIt.SetLastRowData(0x11);
        asNotesSourceSeesIt.SetLastRowText(4, QStringLiteral("plan.xls"));
    });
    EXPECT_EQ(list.GetDataRowCount(), 1);
    EXPECT_EQ(list.GetCellText(1, CMailItemList::ColumnSubject), QStringLiteral("Budget"));
    EXPECT_EQ(list.GetRowData(1), 0x11u);
    EXPECT_EQ(list.GetCellImage(1, CMailItemList::ColumnAttachment), ferry::controls::TreeIconAttachment);

    // After a reset, texts for a row of before change nothing.
    list.Reset();
    // After Reset there is no last row, and the late text neither changes nor adds a row.
    RunOnWorker([&] { asNotesSourceSeesIt.SetLastRowText(1, QStringLiteral("Late")); });
    EXPECT_EQ(list.GetDataRowCount(), 0);
}

TEST(MailItemList, ALargeListSortsOnAThreadItsRowsKeepingTheirHeightsAndSelection)
{
    CMailItemList list;
    list.resize(700, 300);
    // The count lies just above the size sorted at once, so the sort runs on a thread.
    const int count = CMailItemList::kRowsSortedAtOnce + 500;
    IItemList &asNotesSourceSeesIt = list;
    RunOnWorker([&] { Fill(asNotesSourceSeesIt, ManyDocuments(count)); });
    ASSERT_EQ(list.GetDataRowCount(), count);
    const int defaultHeight = list.Grid()->verticalHeader()->defaultSectionSize();
    // Model row 9 is list row 10, which holds note id 10 (i = 9).
    list.Grid()->selectRow(9); // note id 10
    // One dataChanged is counted for each sort whose result is shown.
    QSignalSpy sorted(list.Grid()->model(), &QAbstractItemModel::dataChanged);

    const auto sizeAt = [&](int row) { return list.GetCellText(row, CMailItemList::ColumnSize).toInt(); };
    const auto expectRowsKeepTheirHeightsAndSelection = [&] {
        for (int row = 1; row <= count; ++row)
            ASSERT_EQ(list.GetRowHeight(row), (list.GetRowData(row) - 1) % 3 == 0 ? 50 : defaultHeight) << row;
        const QModelIndexList selected = list.Grid()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(list.GetRowData(selected[0].row() + 1), 10u);
    };

    list.Grid()->horizontalHeader()->sectionClicked(CMailItemList::ColumnSize);
    // Right after the click the rows keep their order, because the sort has not finished yet.
    EXPECT_EQ(list.GetRowData(1), 1u); // the rows keep their order until the sort is done
    ASSERT_TRUE(WaitFor([&] { return sorted.count() == 1; }));
    for (int row = 1; row < count; ++row)
        ASSERT_LE(sizeAt(row), sizeAt(row + 1)) << row;
    expectRowsKeepTheirHeightsAndSelection();

    // A sort asked for while one runs: the last one asked for is shown.
    list.Grid()->horizontalHeader()->sectionClicked(CMailItemList::ColumnSize);
    // The size sort is superseded by the From sort. Only one more dataChanged comes, and the rows
    // are strictly ascending by sender.
    list.Grid()->horizontalHeader()->sectionClicked(CMailItemList::ColumnFrom);
    ASSERT_TRUE(WaitFor([&] { return sorted.count() == 2; }));
    for (int row = 1; row < count; ++row)
        ASSERT_LT(list.GetCellText(row, CMailItemList::ColumnFrom), list.GetCellText(row + 1, CMailItemList::ColumnFrom));
    expectRowsKeepTheirHeightsAndSelection();
    EXPECT_EQ(list.Grid()->horizontalHeader()->sortIndicatorSection(), int(CMailItemList::ColumnFrom));
}

// A date and time stays on one line of its cell: the column holds the text's
// whole fractional width, the cell's margins and the grid line.
TEST(MailItemList, ADateAndTimeFitsItsCellOnOneLine)
{
    CMailItemList list;
    Fill(list, {{"Ann", 2, "A", "03/02/2021 09:15:00 AM", "1", 0x11, ""},
                {"Bob", 2, "B", "11/28/2021 10:58:58 PM", "1", 0x22, ""}});
    QTableView *grid = list.Grid();
    for (const QString &date : Column(list, CMailItemList::ColumnDate)) {
        SCOPED_TRACE(date.toStdString());
        QStyleOptionViewItem option;
        option.initFrom(grid);
        option.font = grid->font();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = date;
        // The needed width is the style's item size for the text plus one pixel when the grid
        // lines are shown.
        const int needed = grid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), grid).width()
            + (grid->showGrid() ? 1 : 0);
        EXPECT_GE(grid->columnWidth(CMailItemList::ColumnDate), needed);
    }
}
