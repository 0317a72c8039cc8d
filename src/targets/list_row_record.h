#pragma once

// The data behind one row of a searchable list: eight texts and a flag. The
// target mailbox dialog keeps a mailbox's e-mail address or sign-in ID in
// text 0, its name in text 1 and its legacy distinguished name in text 7; the
// Domino file selection keeps a file's path in text 5 and its selection in the
// flag.

#include <QString>

#include <array>

class CListRowRecord
{
public:
    QString GetText(int slot) const { return m_texts.at(size_t(slot)); }
    void SetText(int slot, const QString &text) { m_texts.at(size_t(slot)) = text; }
    quint32 GetFlag() const { return m_flag; }
    void SetFlag(quint32 flag) { m_flag = flag; }

private:
    std::array<QString, 8> m_texts;
    quint32 m_flag = 0;
};
