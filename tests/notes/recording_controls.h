/*
 * RecordingLog collects lines of text under a mutex. The progress bar, wait dialog and folder tree
 * fakes each write one fixed-format line per call into a single log that they hold by reference,
 * so the log must outlive them. The wait dialog owns a progress bar fake that writes to the same
 * log, so bar lines and status lines interleave in call order. The item list keeps structured Row
 * values instead of log lines.
 */
#pragma once

// Recording fakes of the wizard controls: each call is kept as one line of text,
// so a test can compare the whole sequence.

#include "notes/wizard_controls.h"

#include <QStringList>

#include <mutex>

class RecordingLog
{
public:
    void add(const QString &line)
    {
        // The lock lets fakes called on a worker thread append while the test thread reads.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.append(line);
    }
    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy taken under the lock, so the caller can iterate it without holding the
        // mutex.
        return m_lines;
    }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList result;
        // Filters the snapshot from lines(), so the lock is taken once and released before
        // filtering. For example, the prefix "pos " keeps only the lines written by SetPos.
        for (const QString &line : lines())
            if (line.startsWith(prefix))
                result.append(line);
        return result;
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

class RecordingProgressBar : public IProgressBar
{
public:
    explicit RecordingProgressBar(RecordingLog &log) : m_log(log) {}
    void SetPos(int position) override { m_log.add(QStringLiteral("pos %1").arg(position)); }
    void SetText(const QString &text) override { m_log.add(QStringLiteral("bar text ") + text); }

private:
    RecordingLog &m_log;
};

class RecordingWaitDialog : public IWaitDialog
{
public:
    explicit RecordingWaitDialog(RecordingLog &log, bool hasWindow = true) : m_log(log), m_bar(log), m_hasWindow(hasWindow) {}
    bool HasWindow() const override { return m_hasWindow; }
    // Points at the member bar, which is valid only while this dialog lives.
    IProgressBar *GetProgressCtrl() override { return &m_bar; }
    void ShowScanStatus(int folderCount, int itemCount, const QString &lastFolderName) override
    {
        // A call with 3, 12 and "Inbox" logs "status 3 12 Inbox".
        m_log.add(QStringLiteral("status %1 %2 %3").arg(folderCount).arg(itemCount).arg(lastFolderName));
    }

private:
    RecordingLog &m_log;
    RecordingProgressBar m_bar;
    bool m_hasWindow;
};

class RecordingFolderTree : public IFolderTree
{
public:
    explicit RecordingFolderTree(RecordingLog &log, bool hasWindow = true) : m_log(log), m_hasWindow(hasWindow) {}
    bool HasWindow() const override { return m_hasWindow; }
    Item AddFolderPath(const QString &path, int image, int selectedImage) override
    {
        m_log.add(QStringLiteral("add %1 %2 %3").arg(path).arg(image).arg(selectedImage));
        // Handles are numbered 1, 2, 3 in the order paths are added, so a test can predict them in
        // later "data" and "expand" lines.
        return Item(++m_items);
    }
    void SetItemData(Item item, quint64 data) override { m_log.add(QStringLiteral("data %1 %2").arg(item).arg(data)); }
    void Expand(Item item) override { m_log.add(QStringLiteral("expand %1").arg(item)); }

private:
    RecordingLog &m_log;
    bool m_hasWindow;
    quintptr m_items = 0;
};

class RecordingItemList : public IItemList
{
public:
    struct Row {
        int kind = 0;
        // Column 0 holds the text given to AddRow, and SetLastRowText fills the other columns.
        QString columns[5];
        bool hasAttachmentText = false;
        quint32 data = 0;
    };

    void AddRow(const QString &text, int itemKind) override
    {
        Row row;
        row.kind = itemKind;
        row.columns[0] = text;
        m_rows.append(row);
    }
    void SetLastRowText(int column, const QString &text) override
    {
        // Acts on the most recent row, so it must follow an AddRow. Writing column 4 also marks
        // the row as having attachment text.
        m_rows.last().columns[column] = text;
        if (column == 4)
            m_rows.last().hasAttachmentText = true;
    }
    void SetLastRowData(quint32 data) override { m_rows.last().data = data; }

    // Public so that tests can inspect the rows directly.
    QList<Row> m_rows;
};
