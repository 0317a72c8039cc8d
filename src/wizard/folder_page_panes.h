#pragma once

// The three panes of the folder selection page, in plain Qt widgets: the folder
// tree with check boxes, the item list and the preview. The Notes source fills the
// tree and the list from the listing workers through IFolderTree and IItemList;
// every such call is carried to the user-interface thread.

#include "notes/wizard_controls.h"

#include <QHash>
#include <QIcon>
#include <QTextBrowser>
#include <QTreeWidget>

#include <atomic>
#include <mutex>

// The folder tree: one root "NSF File" with the folders below it, each level one
// item named by its Notes name. Ticking an item ticks its whole branch. A click on
// an item's label emits folderClicked with the item's path ("($Inbox)\",
// "A\B\"); the root's path is empty and emits nothing.
class PlainFolderTree : public QTreeWidget, public IFolderTree
{
    Q_OBJECT
public:
    explicit PlainFolderTree(QWidget *parent = nullptr);

    void SetImageList(const QList<QIcon> *images) { m_pImages = images; }
    void DeleteAllItems();
    QTreeWidgetItem *RootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    // The path of every ticked item, depth first; a ticked root gives "".
    void GetCheckedFolders(QStringList *folders) const;
    static QString ItemPath(const QTreeWidgetItem *item);

    // IFolderTree, from any thread.
    bool HasWindow() const override { return true; }
    Item AddFolderPath(const QString &path, int image, int selectedImage) override;
    void SetItemData(Item item, quint64 data) override;
    void Expand(Item item) override;

Q_SIGNALS:
    void folderClicked(const QString &path);

private:
    QTreeWidgetItem *FindOrAddChild(QTreeWidgetItem *parent, const QString &name, const QString &path, int image);
    void SetCheckBelow(QTreeWidgetItem *item, Qt::CheckState state);

    const QList<QIcon> *m_pImages = nullptr;
    std::atomic<Item> m_nextHandle{1};
    QHash<Item, QTreeWidgetItem *> m_itemByHandle;  // user-interface thread only
};

// The item list: "From", "Subject", "Date", "Size in Bytes", "Attachment", one row
// per document with its note id. Rows are numbered from 1, as in a grid whose row
// 0 is the header. A click on a row emits previewRequested.
class PlainItemList : public QTreeWidget, public IItemList
{
    Q_OBJECT
public:
    explicit PlainItemList(QWidget *parent = nullptr);

    void SetImageList(const QList<QIcon> *images) { m_pImages = images; }
    void Reset();
    int GetDataRowCount() const { return topLevelItemCount(); }
    QString GetCellText(int row, int column) const;

    // IItemList, from any thread.
    void AddRow(const QString &text, int itemKind) override;
    void SetLastRowText(int column, const QString &text) override;
    void SetLastRowData(quint32 data) override;

Q_SIGNALS:
    void previewRequested(quint32 noteId, int row);

private:
    const QList<QIcon> *m_pImages = nullptr;
};

// The preview: the document's header lines, its attachments and its body, or a
// status message while the page works.
class PlainPreviewPane : public QTextBrowser
{
    Q_OBJECT
public:
    enum Status { StatusEnumerating = 0, StatusNoItem = 2, StatusSelectFolder = 3, StatusGenerating = 4,
                  StatusFillingList = 6 };

    explicit PlainPreviewPane(QWidget *parent = nullptr);

    void SetPreviewText(const QString &text) { m_strText = text; }
    void SetSubject(const QString &text) { m_strSubject = text; }
    void SetSender(const QString &text) { m_strSender = text; }
    void SetDate(const QString &text) { m_strDate = text; }
    void SetKind(int kind) { m_nKind = kind; }
    int Kind() const { return m_nKind; }
    QString Subject() const { return m_strSubject; }
    // From any thread.
    void ShowStatus(int status);
    void ShowPreview(const QString &text, const QStringList &names, const QStringList &sizes, int isHtml);

    static QString StatusText(int status);

protected:
    // A mail's page loads nothing: no pictures, no files, no addresses.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_strText, m_strSubject, m_strSender, m_strDate;
    int m_nKind = -1;
};
