/*
 * Answers each box without a display: one line on standard error, flushed at once, then No for a
 * Yes/No box and Ok for any other.
 */
#include "platform/msgbox/headless_message_box.h"

#include <cstdio>

namespace ferry {

MessageAnswer HeadlessMessageBoxService::present(const MessageBoxRequest &request)
{
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    const QString line = QStringLiteral("%1: %2 [answered %3]\n")
                             .arg(request.caption, request.text, yesNo ? QStringLiteral("No") : QStringLiteral("OK"));
    // The line is written in the locale's 8-bit encoding.
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    return yesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace ferry
