#pragma once

// CFolderTreeCtrl: the check-box tree of the folders of one NSF file. The Notes
// source fills it (IFolderTree, from the folder-listing worker or the
// user-interface thread), one backslash-separated folder path at a time, under the
// single root "NSF File"; the page reads the ticked folders back with
// GetCheckedFolders.
//
// - Each level of a path is one item whose name is the Notes name of that level
//   ("($Inbox)"); the system folders are shown under friendly names ("Inbox"),
//   which paths never use.
// - A folder holding documents (item data above 0) is drawn bold.
// - Ticking or unticking a box with the mouse does the same to the whole branch
//   below it.
// - A press on an item's label (from its text to the row's right end) selects
//   it and emits folderClicked with the item's path, even when the item is
//   already selected; the root's path is empty and emits nothing. A press
//   elsewhere on a row (its check box, its icon) selects nothing, so the
//   selected folder is the one listed.
//
// Paths are relative to the file with a backslash after every level:
// "($Inbox)\", or for a folder B inside A: "A\B\".

#include "notes/wizard_controls.h"
#include "wizard/controls/image_list.h"

#include <QHash>
#include <QTreeWidget>

#include <mutex>

// The number of backslashes in the path.
int CountBackslashes(const QString &path);
// The text between backslash index - 1 (or the start) and backslash index, counted
// from 0; empty when the path has fewer backslashes.
QString GetPathComponent(const QString &path, int index);
// The name a folder is shown under: the friendly name of a Notes system folder,
// else the name itself.
QString FriendlyFolderName(const QString &notesName);

class CFolderTreeCtrl : public QTreeWidget, public IFolderTree
{
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(QWidget *parent = nullptr);
    ~CFolderTreeCtrl() override;

    // The images the items show, by index (the main frame's tree image list; not
    // owned, may be null).
    void SetImageList(const CImageList *images);

    // Removes every item (the next AddFolderPath creates the root again).
    void DeleteAllItems();

    // Appends the path of every ticked item, depth first, siblings in order; a
    // ticked root gives "".
    void GetCheckedFolders(QStringList *folders) const;
    // The path of the item: each level's Notes name followed by a backslash, the
    // root's own level left out.
    QString GetItemPath(const QTreeWidgetItem *item) const;
    // Ticks or unticks every item below item (not the item itself).
    void SetCheckBelow(QTreeWidgetItem *item, bool check);

    QTreeWidgetItem *RootItem() const;
    // The item of a path, or null.
    QTreeWidgetItem *FindItem(const QString &path) const;
    static QString ItemName(const QTreeWidgetItem *item);
    static quint64 ItemData(const QTreeWidgetItem *item);
    static int ItemImage(const QTreeWidgetItem *item);

    // IFolderTree. From a worker thread the changes are queued to the tree's
    // thread; the handle is returned at once and names the item from then on.
    bool HasWindow() const override { return true; }
    Item AddFolderPath(const QString &path, int image, int selectedImage) override;
    void SetItemData(Item item, quint64 data) override;
    void Expand(Item item) override;

Q_SIGNALS:
    void folderClicked(const QString &path);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void AddPathItems(const QString &fullPath, int image, int selectedImage, Item handle);
    QTreeWidgetItem *FindOrAddChild(const QString &name, QTreeWidgetItem *parent, int image, int selectedImage);
    void ApplyImage(QTreeWidgetItem *item) const;
    void SetData(QTreeWidgetItem *item, quint64 data);
    void OnCheckToggledByMouse(const QModelIndex &index);

    const CImageList *m_pImages = nullptr;

    // Handles given out to the Notes source: one per path, guarded because the
    // worker asks for them while the tree's thread resolves them.
    mutable std::mutex m_handleMutex;
    QHash<QString, Item> m_handleByPath;
    Item m_nextHandle = 1;
    // Resolved on the tree's thread only.
    QHash<Item, QTreeWidgetItem *> m_itemByHandle;
};
