/*
 * Reads QT_QPA_PLATFORM to tell whether Qt will use the offscreen platform. Only then does it
 * remove the platform theme and scale variables from the process environment.
 */
#include "platform/screen/offscreen_settings.h"

#include <QByteArray>

namespace ferry {

bool offscreenPlatformChosen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset variable gives an empty array, which matches neither form, so only an explicit
    // offscreen choice counts.
    return platform == "offscreen" || platform.startsWith("offscreen:");
}

const QByteArrayList &desktopScaleVariables()
{
    static const QByteArrayList variables = {
        "QT_SCALE_FACTOR",
        "QT_SCREEN_SCALE_FACTORS",
        "QT_FONT_DPI",
        "QT_ENABLE_HIGHDPI_SCALING",
        "QT_SCALE_FACTOR_ROUNDING_POLICY",
        "QT_DPI_ADJUSTMENT_POLICY",
        "QT_USE_PHYSICAL_DPI",
        "QT_WIDGETS_HIGHDPI_DOWNSCALE",
        // Read by Qt 5; a desktop set up for it may still carry them.
        "QT_AUTO_SCREEN_SCALE_FACTOR",
        "QT_DEVICE_PIXEL_RATIO",
    };
    return variables;
}

void leaveDesktopSettingsOffscreen()
{
    if (!offscreenPlatformChosen())
        return;
    qunsetenv("QT_QPA_PLATFORMTHEME");
    for (const QByteArray &variable : desktopScaleVariables())
        qunsetenv(variable.constData());
}

} // namespace ferry
