#pragma once
// Message boxes shown with QMessageBox, modal to the active window, with the
// text as plain text (never read as HTML). A box asked for from a worker
// thread is shown on the user-interface thread, and the worker waits until the
// user has answered; the user-interface thread must be running its event loop.
// Without a QApplication the box cannot be shown: it goes to the headless
// service instead.

#include "platform/msgbox/message_box.h"

namespace ferry {

class QtMessageBoxService : public MessageBoxService {
protected:
    MessageAnswer present(const MessageBoxRequest &request) override;
};

} // namespace ferry
