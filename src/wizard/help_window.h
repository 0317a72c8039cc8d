#pragma once

// The program's help: HTML pages shipped in the folder "help" beside the programs,
// shown in the program's own help window. The pages and the dialogs ask for a
// topic by its map id (100 the Advanced Mode, 105 the manual settings for
// Exchange 2013 and later); any other id opens the contents page.

#include <QString>
#include <QWidget>

class QListWidget;
class QTextBrowser;

// The folder of the help pages for a program folder (ending in "/"), itself ending in "/".
QString HelpFolder(const QString &programFolder);
// The page that opens first.
inline const QString kHelpContentsPage = QStringLiteral("index.html");
// The page of a topic's map id.
QString HelpPageOfMapId(int mapId);

class CHelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CHelpWindow(const QString &helpFolder, QWidget *parent = nullptr);

    // Shows the page (a file name inside the help folder) and brings the window up.
    void ShowPage(const QString &page);
    // The file name of the page shown.
    QString CurrentPage() const;

private:
    QString m_folder;
    QListWidget *m_contents;
    QTextBrowser *m_browser;
};
