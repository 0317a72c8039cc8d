// Prints "<device pixel ratio> <logical DPI>" of its primary screen and ends
// with 0, once its QApplication has been made; with --keep-desktop-settings
// the environment's desktop settings are taken as they are.
#include "platform/screen/offscreen_settings.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--keep-desktop-settings") != 0)
        ferry::leaveDesktopSettingsOffscreen();
    QApplication application(argc, argv);
    const QScreen *screen = QGuiApplication::primaryScreen();
    std::printf("%g %g\n", screen->devicePixelRatio(), screen->logicalDotsPerInch());
    return 0;
}
