#pragma once

// MailItemRow: one document row of the item list as a plain record: the five
// cell texts kept one after another in a single string, the item kind and the
// note id. The list keeps hundreds of thousands of these, so a row costs one
// allocation for its texts and a few dozen bytes besides.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

// The columns of the item list.
enum MailItemColumn { MailColumnFrom, MailColumnSubject, MailColumnDate, MailColumnSize, MailColumnAttachment, MailColumnCount };

struct MailItemRow
{
    static constexpr int kColumnCount = MailColumnCount;

    MailItemRow() = default;
    MailItemRow(const QString &firstText, int itemKind);

    QStringView Text(int column) const;
    // Replaces the text of the column (0 to 4); other columns are ignored.
    void SetText(int column, QStringView text);

    int kind = -1;      // the item kind the row was added with
    quint32 noteId = 0; // the document's note id

private:
    int Begin(int column) const { return column == 0 ? 0 : int(m_ends[column - 1]); }
    int End(int column) const { return column == kColumnCount - 1 ? int(m_texts.size()) : int(m_ends[column]); }

    QString m_texts;
    std::array<quint32, kColumnCount - 1> m_ends{}; // where the texts of columns 0 to 3 end
};

// A list of rows grows by moving its memory, never row by row.
Q_DECLARE_TYPEINFO(MailItemRow, Q_RELOCATABLE_TYPE);
