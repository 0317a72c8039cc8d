#pragma once
// Message boxes: the Windows programs told the user everything through modal
// MessageBox/AfxMessageBox calls (text, caption, an icon, OK or Yes/No
// buttons) and went on with the button pressed. Here every box goes through
// one process-wide service, so the same call can
//  - show a Qt message box (qt_message_box.h), from any thread,
//  - be answered by a script that records it (scripted_message_box.h), for
//    tests and unattended runs,
//  - or, in a program without a display, be written to standard error and
//    answered (headless_message_box.h).
// The caption defaults to the application name "Ferrymail". Services show or
// log the given text only; they add nothing to it.

#include <QString>

#include <memory>

namespace ferry {

enum class MessageIcon { None, Information, Question, Warning };
enum class MessageButtons { Ok, YesNo };
// The answers carry the values of the Windows IDOK, IDYES and IDNO.
enum class MessageAnswer { Ok = 1, Yes = 6, No = 7 };

inline const QString kDefaultMessageBoxCaption = QStringLiteral("Ferrymail");

struct MessageBoxRequest {
    QString text;
    QString caption; // empty: kDefaultMessageBoxCaption
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;

    bool operator==(const MessageBoxRequest &) const = default;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;

    // Shows the box (the caption filled in when empty) and returns the answer:
    // Ok for an OK box, Yes or No for a Yes/No box. Blocks until answered.
    MessageAnswer show(MessageBoxRequest request);

    // The service every box of this process goes to. Until one is set, a
    // program with a widget application on a real display uses the Qt
    // service; any other program (no QApplication, or the "offscreen" or
    // "minimal" platform) uses the headless one.
    static std::shared_ptr<MessageBoxService> instance();
    // Replaces it; nullptr returns to the default choice above.
    static void setInstance(std::shared_ptr<MessageBoxService> service);

protected:
    virtual MessageAnswer present(const MessageBoxRequest &request) = 0;
};

// Shows a box through the current service.
MessageAnswer showMessageBox(const QString &text, MessageIcon icon = MessageIcon::None,
                             MessageButtons buttons = MessageButtons::Ok, const QString &caption = QString());
// Tells the user something: an OK box with the information icon.
void showInformation(const QString &text);

} // namespace ferry
