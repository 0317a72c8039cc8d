// A second program for the window tests: opens a window with the title given as
// its argument, prints "ready" and serves messages until it receives WM_CLOSE.
//   1124: replies 1131 with the command's data and 1129 to the sender, answers
//         with the data size;
//   2:    prints "handling" and never answers (the test kills it).
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace ferry::window;

namespace {

class PeerHandler : public WindowHandler
{
public:
    const WindowEndpoint *window = nullptr;

    qint64 onCopyData(const WindowRef &sender, quint64 dwData, const QByteArray &data) override
    {
        if (dwData == 1124) {
            sendCopyData(sender, window, 1131, data);
            sendCopyData(sender, window, 1129, QByteArray());
            return data.size();
        }
        if (dwData == 2) {
            std::puts("handling");
            std::fflush(stdout);
            for (;;)
                ::pause();
        }
        return 0;
    }

    void onClose() override { QCoreApplication::quit(); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    PeerHandler handler;
    QString error;
    const std::unique_ptr<WindowEndpoint> window = WindowEndpoint::open(handler, app.arguments()[1], &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    handler.window = window.get();
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
