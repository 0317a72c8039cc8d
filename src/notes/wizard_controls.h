#pragma once

// The wizard controls that the Notes source drives while it lists folders and
// items: the folder tree, the item list, the wait dialog with its progress bar and
// status text, and the progress bars of the saving page. The controls implement
// these interfaces.
//
// Every call may come from a worker thread (folder enumeration, item list,
// saving run). An implementation that owns widgets must hand the call over to the
// user-interface thread (a blocking queued call when a result is needed) and must
// not keep the worker waiting on anything the user-interface thread waits for.

#include <QString>
#include <QtGlobal>

#include <functional>

// A progress bar with positions from 0 to 100; setting the position repaints it.
class IProgressBar
{
public:
    virtual ~IProgressBar() = default;
    virtual void SetPos(int position) = 0;
    // The text the bar shows beside its position (the saving page's item bar).
    virtual void SetText(const QString &text) = 0;
};

// The modeless wait dialog shown while a database is scanned or a folder listed.
class IWaitDialog
{
public:
    virtual ~IWaitDialog() = default;
    // Whether the dialog's window exists; nothing else is called while it does not.
    virtual bool HasWindow() const = 0;
    virtual IProgressBar *GetProgressCtrl() = 0;
    // Shows ScanStatusText(folderCount, itemCount, lastFolderName) in the status
    // text control; does nothing when that control has no window.
    virtual void ShowScanStatus(int folderCount, int itemCount, const QString &lastFolderName) = 0;
};

// The status text of the wait dialog while a database is scanned.
QString ScanStatusText(int folderCount, int itemCount, const QString &lastFolderName);

// The folder tree of the folder page. Its items are addressed by handles that the
// tree gives out.
class IFolderTree
{
public:
    using Item = quintptr;

    virtual ~IFolderTree() = default;
    virtual bool HasWindow() const = 0;
    // Puts the root "NSF File\" in front of the backslash-separated path and, level
    // by level, finds the child of that name or inserts it with the two images;
    // returns the item of the last level.
    virtual Item AddFolderPath(const QString &path, int image, int selectedImage) = 0;
    virtual void SetItemData(Item item, quint64 data) = 0;
    virtual void Expand(Item item) = 0;
};

// The item list of the folder page, with the columns "From", "Subject", "Date",
// "Size in Bytes" and "Attachment" (0 to 4).
class IItemList
{
public:
    virtual ~IItemList() = default;
    // Appends a row with the text in column 0, coloured and with the image of the
    // item kind.
    virtual void AddRow(const QString &text, int itemKind) = 0;
    // Column 4 with a non-empty text also gets the attachment image.
    virtual void SetLastRowText(int column, const QString &text) = 0;
    // The item data of the last row: the document's note id.
    virtual void SetLastRowData(quint32 data) = 0;
};

// The question asked before an item with a large text is previewed.
class IPreviewSizeQuestion
{
public:
    virtual ~IPreviewSizeQuestion() = default;
    // Shows the question; true for OK. *dontShowAgain receives the check box.
    // withdrawn is asked on the thread that shows the question, just before it
    // would show: true when the preview no longer wants it (nothing shows then,
    // and the answer is Cancel).
    virtual bool Ask(bool *dontShowAgain, const std::function<bool()> &withdrawn) = 0;
};
