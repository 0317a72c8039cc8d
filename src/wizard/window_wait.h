#pragma once

// Work that must not hold the window: a check that waits for a server, the
// reading of a file the user picked, the listing of its many lines. It runs on
// a thread of its own, or in turns on the window's thread, while the window
// waits for it: the window stays painted and its event loop goes on
// (paints, timers, posted events), but it takes no input and does not close
// (CMainFrame::closeEvent refuses while it is disabled) until the work has
// ended. The work must end on its own within its bound; nothing stops it.

#include <functional>

class QWidget;

namespace ferry::wizard {

// Runs `work` on a thread of its own and returns once it has ended; the window
// is disabled meanwhile, under the wait cursor.
void RunWhileWindowWaits(QWidget &window, const std::function<void()> &work);

// Work of the window's own thread that is long only as a whole (a row for each
// line of a large list): `step` runs again and again, in turns of a few
// milliseconds with the event loop between them, until it returns false. The
// window waits meanwhile as above.
void RunInTurnsWhileWindowWaits(QWidget &window, const std::function<bool()> &step);

} // namespace ferry::wizard
