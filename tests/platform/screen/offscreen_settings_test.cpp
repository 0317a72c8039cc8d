// An offscreen program leaves out the desktop's theme and scale settings.

#include "platform/screen/offscreen_settings.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output; // "<device pixel ratio> <logical DPI>"
};

// Runs the probe offscreen without a display, with one desktop setting.
ProbeRun RunProbe(const QString &variable, const QString &value, bool keepDesktopSettings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QByteArray &scale : ferry::desktopScaleVariables())
        environment.remove(QString::fromLatin1(scale));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(variable, value);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(SCREEN_PROBE_PROGRAM),
                keepDesktopSettings ? QStringList{QStringLiteral("--keep-desktop-settings")} : QStringList());
    ProbeRun run;
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = probe.exitCode();
    run.output = QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
    return run;
}

} // namespace

TEST(OffscreenSettings, TheDesktopsScaleSettingsDoNotScaleTheOffscreenScreen)
{
    struct Case {
        const char *variable, *value;
    };
    const Case cases[] = {
        {"QT_SCALE_FACTOR", "1.5"},
        {"QT_SCREEN_SCALE_FACTORS", "2"},
        {"QT_FONT_DPI", "144"},
    };
    for (const Case &c : cases) {
        const QString variable = QString::fromLatin1(c.variable);
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        // Taken, the setting scales the screen ...
        const ProbeRun taken = RunProbe(variable, QString::fromLatin1(c.value), true);
        ASSERT_EQ(taken.exitCode, 0);
        EXPECT_NE(taken.output, QStringLiteral("1 96"));
        // ... left out, one logical pixel is one pixel.
        const ProbeRun left = RunProbe(variable, QString::fromLatin1(c.value), false);
        ASSERT_EQ(left.exitCode, 0);
        EXPECT_EQ(left.output, QStringLiteral("1 96"));
    }
}

TEST(OffscreenSettings, ADesktopThemeThatNeedsADisplayIsNotLoadedOffscreen)
{
    // The gtk3 theme, where it is installed, ends a program that loads it
    // without a display before its QApplication is made.
    const ProbeRun run = RunProbe(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"), false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QStringLiteral("1 96"));
}

TEST(OffscreenSettings, OnlyTheOffscreenPlatformIsChosenAsOffscreen)
{
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    const struct {
        const char *platform;
        bool offscreen;
    } cases[] = {
        {"offscreen", true},
        {"offscreen:configfile=/tmp/screen.json", true},
        {"xcb", false},
        {"offscreenish", false},
        {"", false},
    };
    for (const auto &c : cases) {
        qputenv("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(ferry::offscreenPlatformChosen(), c.offscreen) << c.platform;
    }
    qputenv("QT_QPA_PLATFORM", before);
}
