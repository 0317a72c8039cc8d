#pragma once
// Message boxes of a program without a display (the engine can run headless):
// each box is written to standard error as one line, "<caption>: <text>",
// followed by the answer given. An OK box is answered OK; a Yes/No question is
// answered No, since nobody is there to agree to what it asks.

#include "platform/msgbox/message_box.h"

namespace ferry {

class HeadlessMessageBoxService : public MessageBoxService {
protected:
    MessageAnswer present(const MessageBoxRequest &request) override;
};

} // namespace ferry
