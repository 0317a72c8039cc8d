/*
 * Implements the three panes of the folder page on QTreeWidget and QTextBrowser. Calls arriving
 * through IFolderTree and IItemList hand their work to RunOnUiThread as lambdas that capture
 * values, and the tree's lambdas share m_itemByHandle, which maps the handles from AddFolderPath
 * to tree items. The item list is filled row by row: AddRow, then SetLastRowText and
 * SetLastRowData, which always address the last row, so that order must hold for each row. The
 * preview's subject, sender and date are set through setters before ShowPreview puts them above
 * the body.
 */
#include "wizard/folder_page_panes.h"

#include "wizard/ui_thread.h"

#include <QHeaderView>

namespace {

const QString kRootName = QStringLiteral("NSF File");
constexpr int kPathRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

} // namespace

// ---- Folder tree ----

PlainFolderTree::PlainFolderTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The root item carries an empty path, so clicking it emits nothing.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString path = ItemPath(item);
        if (!path.isEmpty())
            Q_EMIT folderClicked(path);
    });
    // Every change to column 0 starts the cascade, not only check changes, so code that changes
    // items without meaning to re-tick a branch blocks signals first, as AddFolderPath and
    // SetItemData do.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0)
            SetCheckBelow(item, item->checkState(0));
    });
}

void PlainFolderTree::DeleteAllItems()
{
    clear();
    // The map holds pointers to the items that clear() has just deleted. m_nextHandle keeps
    // counting, so old handles find nothing afterwards.
    m_itemByHandle.clear();
}

QString PlainFolderTree::ItemPath(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

void PlainFolderTree::GetCheckedFolders(QStringList *folders) const
{
    // Pre-order walk: a ticked parent comes before its ticked children, e.g. root, "A\", "A\B\"
    // give "", "A\", "A\B\".
    std::function<void(const QTreeWidgetItem *)> walk = [&](const QTreeWidgetItem *item) {
        if (item->checkState(0) == Qt::Checked)
            folders->append(ItemPath(item));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
}

void PlainFolderTree::SetCheckBelow(QTreeWidgetItem *item, Qt::CheckState state)
{
    // Without the blocker, each child's setCheckState would emit itemChanged and start another
    // walk below that child.
    const QSignalBlocker quiet(this);
    std::function<void(QTreeWidgetItem *)> tick = [&](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            parent->child(i)->setCheckState(0, state);
            tick(parent->child(i));
        }
    };
    tick(item);
}

QTreeWidgetItem *PlainFolderTree::FindOrAddChild(QTreeWidgetItem *parent, const QString &name, const QString &path,
                                                 int image)
{
    // A null parent means the top level of the tree.
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *child = parent ? parent->child(i) : topLevelItem(i);
        // Matching by label reuses existing levels when paths share a prefix; a found item keeps
        // its first path and icon.
        if (child->text(0) == name)
            return child;
    }
    auto *item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(this, {name});
    item->setData(0, kPathRole, path);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // A missing image list or an index outside it leaves the item without an icon.
    if (m_pImages && image >= 0 && image < m_pImages->size())
        item->setIcon(0, m_pImages->at(image));
    if (RootItem())
        RootItem()->setExpanded(true);
    return item;
}

IFolderTree::Item PlainFolderTree::AddFolderPath(const QString &path, int image, int)
{
    const Item handle = m_nextHandle++;
    ferry::wizard::RunOnUiThread(this, [this, handle, path, image] {
        const QSignalBlocker quiet(this);
        // The root always uses image 0 and an empty path, whatever image the caller passes.
        QTreeWidgetItem *item = FindOrAddChild(nullptr, kRootName, QString(), 0);
        QString itemPath;
        // Empty pieces are skipped, so "A\B\" and "\A\\B" both give levels "A" and "B", with paths
        // "A\" and then "A\B\".
        for (const QString &level : path.split(u'\\', Qt::SkipEmptyParts)) {
            itemPath += level + u'\\';
            item = FindOrAddChild(item, level, itemPath, image);
        }
        // The handle maps to the deepest item; a path with no levels maps it to the root.
        m_itemByHandle.insert(handle, item);
    });
    return handle;
}

void PlainFolderTree::SetItemData(Item item, quint64 data)
{
    ferry::wizard::RunOnUiThread(this, [this, item, data] {
        // A handle not yet mapped, or cleared by DeleteAllItems, gives a null pointer and is
        // ignored.
        if (QTreeWidgetItem *found = m_itemByHandle.value(item)) {
            // setData and setFont emit itemChanged, which would otherwise push this item's check
            // state onto its whole branch.
            const QSignalBlocker quiet(this);
            found->setData(0, kDataRole, data);
            QFont font = found->font(0);
            font.setBold(data > 0);
            found->setFont(0, font);
        }
    });
}

void PlainFolderTree::Expand(Item item)
{
    ferry::wizard::RunOnUiThread(this, [this, item] {
        if (QTreeWidgetItem *found = m_itemByHandle.value(item))
            found->setExpanded(true);
    });
}

// ---- Item list ----

PlainItemList::PlainItemList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setHeaderLabels({QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Date"),
                     QStringLiteral("Size in Bytes"), QStringLiteral("Attachment")});
    setSortingEnabled(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The row passed is the displayed position plus one, matching GetCellText's numbering;
        // with sorting on, this is the position after sorting.
        Q_EMIT previewRequested(item->data(0, kDataRole).toUInt(), indexOfTopLevelItem(item) + 1);
    });
}

void PlainItemList::Reset()
{
    clear();
}

QString PlainItemList::GetCellText(int row, int column) const
{
    // Row 1 is the first item; row 0 or a row past the end gives an empty string.
    const QTreeWidgetItem *item = topLevelItem(row - 1);
    return item ? item->text(column) : QString();
}

void PlainItemList::AddRow(const QString &text, int itemKind)
{
    ferry::wizard::RunOnUiThread(this, [this, text, itemKind] {
        // Sorting is switched off so that the new row stays last, because SetLastRowText and
        // SetLastRowData address the last top-level item.
        setSortingEnabled(false);
        auto *row = new QTreeWidgetItem(this, {text});
        if (m_pImages && itemKind >= 0 && itemKind < m_pImages->size())
            row->setIcon(0, m_pImages->at(itemKind));
    });
}

void PlainItemList::SetLastRowText(int column, const QString &text)
{
    ferry::wizard::RunOnUiThread(this, [this, column, text] {
        // On an empty list topLevelItem(-1) returns null and nothing happens.
        if (QTreeWidgetItem *row = topLevelItem(topLevelItemCount() - 1)) {
            row->setText(column, text);
            // A non-empty attachment cell gets the icon at index 16, provided the image list is
            // that long.
            if (column == 4 && !text.isEmpty() && m_pImages && m_pImages->size() > 16)
                row->setIcon(4, m_pImages->at(16));
        }
    });
}

void PlainItemList::SetLastRowData(quint32 data)
{
    ferry::wizard::RunOnUiThread(this, [this, data] {
        if (QTreeWidgetItem *row = topLevelItem(topLevelItemCount() - 1))
            row->setData(0, kDataRole, data);
    });
}

// ---- Preview ----

PlainPreviewPane::PlainPreviewPane(QWidget *parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    setOpenLinks(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QString PlainPreviewPane::StatusText(int status)
{
    // Values missing from the enum, e.g. 1 or 5, give an empty string, which blanks the pane.
    switch (status) {
    case StatusEnumerating:
        return QStringLiteral("Please wait while enumerating folders");
    case StatusNoItem:
        return QStringLiteral("No Item present in folder please select another folder");
    case StatusSelectFolder:
        return QStringLiteral("Select a folder in the left pane to list its items, then select an item to see its "
                              "preview.");
    case StatusGenerating:
        return QStringLiteral("Please wait while generating preview...");
    case StatusFillingList:
        return QStringLiteral("Please wait while filling list");
    default:
        return QString();
    }
}

void PlainPreviewPane::ShowStatus(int status)
{
    const QString text = StatusText(status);
    // The text is worked out on the calling thread; only setPlainText runs on the interface
    // thread.
    ferry::wizard::RunOnUiThread(this, [this, text] { setPlainText(text); });
}

void PlainPreviewPane::ShowPreview(const QString &text, const QStringList &names, const QStringList &sizes, int isHtml)
{
    QString header;
    if (!m_strSubject.isEmpty())
        header += QStringLiteral("<b>%1</b><br>").arg(m_strSubject.toHtmlEscaped());
    if (!m_strSender.isEmpty())
        header += QStringLiteral("<span style=\"color: rgb(230,120,0)\">%1</span><br>").arg(m_strSender.toHtmlEscaped());
    if (!m_strDate.isEmpty())
        header += m_strDate.toHtmlEscaped() + QStringLiteral("<br>");
    // Names and sizes pair by index; a name without a matching size gets empty parentheses.
    for (int i = 0; i < names.size(); ++i)
        header += QStringLiteral("&#128206; %1 (%2)<br>").arg(names[i].toHtmlEscaped(), sizes.value(i).toHtmlEscaped());
    if (!header.isEmpty())
        header += QStringLiteral("<hr>");
    // A non-zero isHtml puts the body in unescaped; otherwise it is escaped and wrapped in pre so
    // that line breaks and spacing are kept.
    if (isHtml)
        setHtml(header + text);
    else
        setHtml(header + QStringLiteral("<pre>%1</pre>").arg(text.toHtmlEscaped()));
}

QVariant PlainPreviewPane::loadResource(int, const QUrl &)
{
    return QVariant();
}
