/*
 * Builds the help window, a contents list beside a text browser that shows HTML files from the
 * help folder, together with the functions that name that folder and the page for a map id. Each
 * contents entry carries its page's file name; clicking or activating an entry loads that file,
 * and every change of the browser's source selects the matching entry, so links followed inside
 * the pages keep the list in step.
 */
#include "wizard/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTextBrowser>

namespace {

// One contents entry: the title shown and the file name inside the help folder.
struct HelpTopic {
    const char *title;
    const char *page;
};

// The contents, in reading order.
constexpr HelpTopic kTopics[] = {
    {"Welcome to Ferrymail", "index.html"},
    {"Step 1: choose the NSF files", "source-page.html"},
    {"Step 2: preview a file and pick folders", "folder-page.html"},
    {"Choosing the target", "targets.html"},
    {"Step 3: the saving run", "saving-page.html"},
    {"Saving mode", "saving-mode.html"},
    {"Advanced Mode and the job list CSV", "advanced-mode.html"},
    {"Exchange 2013 and later: manual settings", "exchange-manual.html"},
    {"Keyboard", "keyboard.html"},
    {"Messages and what to do", "messages.html"},
};

} // namespace

QString HelpFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("help/");
}

QString HelpPageOfMapId(int mapId)
{
    switch (mapId) {
    case 100:
        return QStringLiteral("advanced-mode.html");
    case 105:
        return QStringLiteral("exchange-manual.html");
    default:
        return kHelpContentsPage;
    }
}

CHelpWindow::CHelpWindow(const QString &helpFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(helpFolder), m_contents(new QListWidget), m_browser(new QTextBrowser)
{
    setWindowTitle(QStringLiteral("Ferrymail Help"));
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // The pages are the program's own; links lead only between them.
    m_browser->setOpenExternalLinks(false);
    // Relative links and images in the pages resolve against the help folder.
    m_browser->setSearchPaths({helpFolder});
    for (const HelpTopic &topic : kTopics) {
        auto *item = new QListWidgetItem(QString::fromUtf8(topic.title), m_contents);
        item->setData(Qt::UserRole, QString::fromUtf8(topic.page));
    }
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ShowPage(item->data(Qt::UserRole).toString()); });
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString page = CurrentPage();
        // A page missing from the contents leaves the current selection as it was.
        for (int i = 0; i < m_contents->count(); ++i)
            if (m_contents->item(i)->data(Qt::UserRole).toString() == page)
                m_contents->setCurrentRow(i);
    });

    auto *splitter = new QSplitter;
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // When the window is resized, the browser takes the extra width and the contents list keeps
    // its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 620});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(900, 640);
}

void CHelpWindow::ShowPage(const QString &page)
{
    // Only the file name is kept, so "sub/x.html" or "../x.html" both load "x.html" from the help
    // folder.
    const QString name = QFileInfo(page).fileName();
    m_browser->setSource(QUrl::fromLocalFile(QDir(m_folder).filePath(name)));
    show();
    raise();
    activateWindow();
}

QString CHelpWindow::CurrentPage() const
{
    // Only the file name is returned, so it compares directly with the page names stored in the
    // contents entries.
    return QFileInfo(m_browser->source().toLocalFile()).fileName();
}
