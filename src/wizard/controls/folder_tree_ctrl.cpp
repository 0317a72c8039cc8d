/*
 * Shows folders as a checkable tree under one root level named kRootName, and turns
 * backslash-separated folder paths into tree items and back. AddFolderPath, SetItemData and Expand
 * work with handles: a handle is assigned per full path under m_handleMutex, and the tree work
 * itself is passed to RunOnOwnerThread, where m_itemByHandle maps each handle to its item.
 * Checking a box with the mouse sets everything beneath it the same way. A press off a label
 * leaves the selection alone, while a left press on a label selects the item and emits
 * folderClicked with its path.
 */
#include "wizard/controls/folder_tree_ctrl.h"

#include "wizard/controls/ui_thread.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

using ferry::controls::RunOnOwnerThread;

namespace {

// Per-item data kept in column 0 beside the shown text; the values follow on from Qt::UserRole, so
// they never collide with Qt's own roles.
enum Role : int {
    NameRole = Qt::UserRole,   // the Notes name of the level
    DataRole,                  // the item data (a folder's entry count)
    ImageRole,                 // index into the image list
    SelectedImageRole,
};

// Every path handled here is stored and looked up with kRootPrefix in front, so its first level is
// always the root item; callers see paths without it.
const QString kRootName = QStringLiteral("NSF File");
const QString kRootPrefix = QStringLiteral("NSF File\\");

// Tells which part of an item a point lies on, and which check boxes the mouse
// toggled.
class FolderTreeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    std::function<void(const QModelIndex &)> onCheckToggledByMouse;

    // From the text's left edge to the row's right end, in every style (some
    // styles end the text's place at the text).
    QRect LabelRect(QStyleOptionViewItem option, const QModelIndex &index, const QWidget *widget) const
    {
        initStyleOption(&option, index);
        QRect label = widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        label.setRight(std::max(label.right(), option.rect.right()));
        return label;
    }

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const QVariant before = index.data(Qt::CheckStateRole);
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        const bool byMouse = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
        // The check state is compared before and after the base handling, so only a real toggle by
        // a mouse release or double click reaches the callback; a key press that toggles the box
        // is not passed on, and nothing below the item changes.
        if (handled && byMouse && index.data(Qt::CheckStateRole) != before && onCheckToggledByMouse)
            onCheckToggledByMouse(index);
        return handled;
    }
};

} // namespace

int CountBackslashes(const QString &path)
{
    return int(path.count(QLatin1Char('\\')));
}

QString GetPathComponent(const QString &path, int index)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype slash = path.indexOf(QLatin1Char('\\'), start);
        if (slash < 0)
            return QString();
        start = slash + 1;
    }
    const qsizetype end = path.indexOf(QLatin1Char('\\'), start);
    return end < 0 ? QString() : path.mid(start, end - start);
}

QString FriendlyFolderName(const QString &notesName)
{
    static const QHash<QString, QString> kNames = {
        {QStringLiteral("($Inbox)"), QStringLiteral("Inbox")},
        {QStringLiteral("($All)"), QStringLiteral("All")},
        {QStringLiteral("($Sent)"), QStringLiteral("Sent")},
        {QStringLiteral("($Trash)"), QStringLiteral("Trash")},
        {QStringLiteral("($Alarms)"), QStringLiteral("Alarms")},
        {QStringLiteral("($JunkMail)"), QStringLiteral("Junk Mails")},
        {QStringLiteral("($Drafts)"), QStringLiteral("Drafts")},
        {QStringLiteral("($Meetings)"), QStringLiteral("Calendar")},
        {QStringLiteral("($ToDo)"), QStringLiteral("To Do")},
        {QStringLiteral("($Journal)"), QStringLiteral("Journal")},
        {QStringLiteral("($People)"), QStringLiteral("People")},
        {QStringLiteral("($Follow-Up)"), QStringLiteral("Follow Up")},
    };
    return kNames.value(notesName, notesName);
}

CFolderTreeCtrl::CFolderTreeCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    // White labels; the selected one white on blue.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    // Both the active and the inactive group get the same highlight, so the selected folder looks
    // the same after the tree loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 255));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);

    auto *delegate = new FolderTreeDelegate(this);
    delegate->onCheckToggledByMouse = [this](const QModelIndex &index) { OnCheckToggledByMouse(index); };
    setItemDelegate(delegate);
}

CFolderTreeCtrl::~CFolderTreeCtrl() = default;

void CFolderTreeCtrl::SetImageList(const CImageList *images)
{
    m_pImages = images;
    // Walks every item, not only the top level, so icons already shown are replaced when the list
    // changes; a null list clears them all.
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < topLevelItemCount(); ++i)
        pending.append(topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        ApplyImage(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.append(item->child(i));
    }
}

void CFolderTreeCtrl::DeleteAllItems()
{
    clear();
    // Only the path map is shared with callers of AddFolderPath, so only it is cleared under
    // m_handleMutex; m_nextHandle keeps counting, so a handle from before the clear is never
    // handed out again.
    m_itemByHandle.clear();
    std::lock_guard lock(m_handleMutex);
    m_handleByPath.clear();
}

QTreeWidgetItem *CFolderTreeCtrl::RootItem() const
{
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

QString CFolderTreeCtrl::ItemName(const QTreeWidgetItem *item)
{
    // A null item gives an empty name, data 0 and image -1, so callers can pass the result of a
    // failed lookup.
    return item ? item->data(0, NameRole).toString() : QString();
}

quint64 CFolderTreeCtrl::ItemData(const QTreeWidgetItem *item)
{
    return item ? item->data(0, DataRole).toULongLong() : 0;
}

int CFolderTreeCtrl::ItemImage(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toInt() : -1;
}

QString CFolderTreeCtrl::GetItemPath(const QTreeWidgetItem *item) const
{
    QString path;
    // Climbs from the item to the root, prepending each level's stored NameRole name, not its
    // friendly text, with a backslash: Sub under ($Inbox) gives NSF File\($Inbox)\Sub\, returned
    // as ($Inbox)\Sub\; the root alone gives an empty string.
    for (; item; item = item->parent())
        path.prepend(ItemName(item) + QLatin1Char('\\'));
    // Only the root's own level goes: a folder that happens to be named like the
    // root keeps its place in the path.
    if (path.startsWith(kRootPrefix))
        path.remove(0, kRootPrefix.size());
    return path;
}

QTreeWidgetItem *CFolderTreeCtrl::FindItem(const QString &path) const
{
    const QString full = kRootPrefix + path;
    QTreeWidgetItem *item = nullptr;
    const int levels = CountBackslashes(full);
    for (int i = 0; i < levels; ++i) {
        const QString name = GetPathComponent(full, i);
        QTreeWidgetItem *found = nullptr;
        const int count = item ? item->childCount() : topLevelItemCount();
        for (int c = 0; c < count && !found; ++c) {
            QTreeWidgetItem *child = item ? item->child(c) : topLevelItem(c);
            if (ItemName(child) == name)
                found = child;
        }
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

void CFolderTreeCtrl::GetCheckedFolders(QStringList *folders) const
{
    QList<QTreeWidgetItem *> pending;
    // Items are pushed last to first, so takeLast visits the tree depth first in display order;
    // paths are appended to folders without clearing it first, and a checked root adds an empty
    // string.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        pending.append(topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        if (item->checkState(0) == Qt::Checked)
            folders->append(GetItemPath(item));
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append(item->child(i));
    }
}

void CFolderTreeCtrl::SetCheckBelow(QTreeWidgetItem *item, bool check)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->childCount() > 0)
            SetCheckBelow(child, check);
        child->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    }
}

IFolderTree::Item CFolderTreeCtrl::AddFolderPath(const QString &path, int image, int selectedImage)
{
    const QString fullPath = kRootPrefix + path;
    Item handle = 0;
    {
        // The handle is chosen under the mutex, so one path yields one handle from any thread, and
        // each new path takes the next number.
        std::lock_guard lock(m_handleMutex);
        auto found = m_handleByPath.constFind(fullPath);
        if (found != m_handleByPath.constEnd()) {
            handle = found.value();
        } else {
            handle = m_nextHandle++;
            m_handleByPath.insert(fullPath, handle);
        }
    }
    RunOnOwnerThread(this, [this, fullPath, image, selectedImage, handle] {
        AddPathItems(fullPath, image, selectedImage, handle);
    });
    return handle;
}

void CFolderTreeCtrl::SetItemData(Item item, quint64 data)
{
    RunOnOwnerThread(this, [this, item, data] {
        // A handle whose items have not been created yet, or were removed by DeleteAllItems, maps
        // to no item, and the call does nothing.
        if (QTreeWidgetItem *treeItem = m_itemByHandle.value(item))
            SetData(treeItem, data);
    });
}

void CFolderTreeCtrl::Expand(Item item)
{
    RunOnOwnerThread(this, [this, item] {
        if (QTreeWidgetItem *treeItem = m_itemByHandle.value(item))
            treeItem->setExpanded(true);
    });
}

void CFolderTreeCtrl::AddPathItems(const QString &fullPath, int image, int selectedImage, Item handle)
{
    QTreeWidgetItem *parent = nullptr;
    const int levels = CountBackslashes(fullPath);
    // Creates each missing level from the root down and reuses existing ones, so the handle ends
    // up on the deepest level, and adding a path twice maps it to the same item.
    for (int i = 0; i < levels; ++i)
        parent = FindOrAddChild(GetPathComponent(fullPath, i), parent, image, selectedImage);
    m_itemByHandle.insert(handle, parent);
}

QTreeWidgetItem *CFolderTreeCtrl::FindOrAddChild(const QString &name, QTreeWidgetItem *parent, int image,
                                                 int selectedImage)
{
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *child = parent ? parent->child(i) : topLevelItem(i);
        if (ItemName(child) == name)
            return child;
    }
    // A new root item always gets image 0 whatever the caller passed; every other new level,
    // intermediate ones included, gets the caller's images.
    if (!parent && name == kRootName)
        image = selectedImage = 0; // the root shows the file
    auto *item = new QTreeWidgetItem;
    item->setData(0, NameRole, name);
    item->setText(0, FriendlyFolderName(name));
    item->setData(0, ImageRole, image);
    item->setData(0, SelectedImageRole, selectedImage);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    ApplyImage(item);
    SetData(item, 0);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    if (QTreeWidgetItem *root = RootItem())
        root->setExpanded(true);
    return item;
}

void CFolderTreeCtrl::ApplyImage(QTreeWidgetItem *item) const
{
    if (!m_pImages) {
        item->setIcon(0, QIcon());
        return;
    }
    QIcon icon = m_pImages->Icon(item->data(0, ImageRole).toInt());
    const int selected = item->data(0, SelectedImageRole).toInt();
    // Only when the two images differ is the selected one added in QIcon::Selected mode, at each
    // size it has; otherwise the normal icon serves both states.
    if (selected != item->data(0, ImageRole).toInt()) {
        const QIcon selectedIcon = m_pImages->Icon(selected);
        for (const QSize &size : selectedIcon.availableSizes())
            icon.addPixmap(selectedIcon.pixmap(size), QIcon::Selected);
    }
    item->setIcon(0, icon);
}

void CFolderTreeCtrl::SetData(QTreeWidgetItem *item, quint64 data)
{
    item->setData(0, DataRole, data);
    QFont weight = font();
    // Data above 0, such as a folder with entries, makes the item bold; 0 restores the normal
    // weight.
    weight.setBold(data > 0);
    item->setFont(0, weight);
}

void CFolderTreeCtrl::OnCheckToggledByMouse(const QModelIndex &index)
{
    if (QTreeWidgetItem *item = itemFromIndex(index))
        SetCheckBelow(item, item->checkState(0) == Qt::Checked);
}

void CFolderTreeCtrl::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    QTreeWidgetItem *item = itemFromIndex(index);
    bool onLabel = false;
    if (item) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        const auto *delegate = static_cast<const FolderTreeDelegate *>(itemDelegate());
        onLabel = delegate->LabelRect(option, index, this).contains(at);
    }
    // The base press still runs, so the check box toggles, and then the saved current index and
    // selection are put back unchanged.
    if (item && !onLabel) {
        // Elsewhere on a row (its check box, its icon) a press selects nothing:
        // the selected folder is always the one a label press listed.
        const QPersistentModelIndex current = selectionModel()->currentIndex();
        const QItemSelection selected = selectionModel()->selection();
        QTreeWidget::mousePressEvent(event);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
        return;
    }
    QTreeWidget::mousePressEvent(event);
    // Only a left press on an item's label selects it; the root's path is empty, so a press on the
    // root emits nothing.
    if (event->button() != Qt::LeftButton || !item)
        return;
    setCurrentItem(item);
    const QString path = GetItemPath(item);
    if (!path.isEmpty())
        Q_EMIT folderClicked(path);
}
