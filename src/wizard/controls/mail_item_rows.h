#pragma once

// MailItemRows: the item list's rows in blocks of a fixed size. A list of a few
// hundred thousand rows grows without ever moving the rows it holds (one large
// list would copy them all each time it outgrows its memory, a pause the window
// would show), and a copy shares the blocks: the copy a sort thread reads costs
// nothing until the list's thread changes a block, which then gets a copy of its
// own.

#include "wizard/controls/mail_item_row.h"

#include <QList>

class MailItemRows
{
public:
    qsizetype size() const { return m_nSize; }
    const MailItemRow &at(qsizetype index) const { return m_blocks.at(index / kBlockRows).at(index % kBlockRows); }
    MailItemRow &operator[](qsizetype index) { return m_blocks[index / kBlockRows][index % kBlockRows]; }

    void append(MailItemRow row)
    {
        if (m_nSize % kBlockRows == 0) {
            m_blocks.append(QList<MailItemRow>());
            m_blocks.last().reserve(kBlockRows);
        }
        m_blocks.last().append(std::move(row));
        ++m_nSize;
    }

private:
    static constexpr qsizetype kBlockRows = 4096;

    QList<QList<MailItemRow>> m_blocks;
    qsizetype m_nSize = 0;
};
