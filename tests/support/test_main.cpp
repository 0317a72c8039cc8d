// Test programs start here: a private sandbox folder for every data, config and
// temporary location, the time zone UTC (a test that needs another zone sets it
// for its own scope, ScopedTimeZone), then a QApplication (offscreen when no
// display is set; offscreen, the desktop's theme and scale settings are left
// out, so that every window is drawn the same on every machine).
#include "platform/screen/offscreen_settings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/ferrytest-XXXXXX"));
    if (!sandbox.isValid())
        return 2;
    const QByteArray root = QFile::encodeName(sandbox.path());
    const auto sub = [&](const char *name) {
        const QByteArray path = root + '/' + name;
        QDir().mkpath(QFile::decodeName(path));
        return path;
    };
    setenv("FERRY_TEST_SANDBOX", root.constData(), 1);
    setenv("FERRYMAIL_HOME", sub("home").constData(), 1);
    setenv("XDG_CONFIG_HOME", sub("config").constData(), 1);
    setenv("XDG_DATA_HOME", sub("data").constData(), 1);
    setenv("TMPDIR", sub("tmp").constData(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TZ", "UTC", 1);
    tzset();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ferry::leaveDesktopSettingsOffscreen();

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
