// Ferrymail, the wizard program.

#include "platform/process/core_dumps.h"
#include "platform/screen/offscreen_settings.h"
#include "wizard/ferrymail_app.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The wizard holds the passwords of the logons its user types.
    QString dumpError;
    if (!ferry::keepOutOfCoreDumps(&dumpError))
        std::fprintf(stderr, "Ferrymail: %s\n", qPrintable(dumpError));
    ferry::leaveDesktopSettingsOffscreen();
    QApplication application(argc, argv);
    CFerrymailApp ferrymail;
    if (!ferrymail.InitInstance())
        return 1;
    return application.exec();
}
