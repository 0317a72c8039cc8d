#pragma once

// "Open with the shell": the engine's session log, the sample CSV, the PST output
// folder and the product's web links are handed to the desktop through this one
// service, never directly. It opens only what the wizard itself means to open:
//  - a regular file inside the engine's "Log" folder (the engine names its log in
//    a reply; the name is checked, never trusted);
//  - the "Sample CSV.csv" shipped beside the program;
//  - an existing folder (where the PST files were saved);
//  - the product's own web and mail addresses, fixed in the program.
// Anything else is refused. A refusal or a desktop that cannot open the target is
// told to the user in a message box.
//
// Tests replace the service to see what would have been opened.

#include <QString>
#include <QUrl>

#include <memory>

namespace ferry::wizard {

enum class ProductLink { HomePage, SalesMail, SupportMail };

// The address behind each product link.
QUrl ProductLinkUrl(ProductLink link);

class ShellOpener
{
public:
    virtual ~ShellOpener() = default;

    static std::shared_ptr<ShellOpener> instance();
    // nullptr returns to the desktop opener.
    static void setInstance(std::shared_ptr<ShellOpener> opener);

    // Each returns true when the target was handed to the desktop.
    bool OpenEngineLog(const QString &path);
    bool OpenSampleCsv(const QString &programFolder);
    bool OpenFolder(const QString &path);
    bool OpenProductLink(ProductLink link);

protected:
    // Hands a checked target to the desktop; true when it took it.
    virtual bool open(const QUrl &url) = 0;

private:
    bool openChecked(const QUrl &url, const QString &shownName);
};

// The file name of the sample job list beside the program.
inline const QString kSampleCsvName = QStringLiteral("Sample CSV.csv");

} // namespace ferry::wizard
