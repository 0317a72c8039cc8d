#pragma once
// Programs that run without a display (the tests, the walk of scripts/demo and
// of the documentation's pictures, the benchmarks) draw on Qt's offscreen
// screen. The desktop settings that the environment may carry must not reach
// it: a desktop theme (QT_QPA_PLATFORMTHEME=gtk3 ...) needs a display and ends
// the program at once where there is none, and the scale settings
// (QT_SCALE_FACTOR, QT_FONT_DPI ...) would draw every window at another size
// than the one the program asked for, so that its pictures and pixel tests
// differ from machine to machine.

#include <QByteArrayList>

namespace ferry {

// True when the program's platform, as the environment chooses it, is the
// offscreen one ("offscreen" with or without options after ':').
bool offscreenPlatformChosen();

// The environment variables by which a desktop scales Qt's windows.
const QByteArrayList &desktopScaleVariables();

// Called before the QApplication is made: on the offscreen platform the
// program loads no desktop theme and takes none of the desktop's scale
// settings (one logical pixel is one pixel of the screen). On any other
// platform nothing is changed.
void leaveDesktopSettingsOffscreen();

} // namespace ferry
