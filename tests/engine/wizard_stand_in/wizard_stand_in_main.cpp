// A stand-in for the wizard that can be killed in the middle of a job: it reads
// a job record (command 1124) from its standard input, sends it from a window of
// its own to the engine whose title is its argument, prints "answer <result>"
// and then waits until it is killed.
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

class Replies : public ferry::window::WindowHandler
{
public:
    qint64 onCopyData(const ferry::window::WindowRef &, quint64, const QByteArray &) override { return 1; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    QByteArray record(int(sizeof(shared::OpenTargetRecord)), '\0');
    if (std::fread(record.data(), 1, size_t(record.size()), stdin) != size_t(record.size()))
        return 3;
    Replies replies;
    QString error;
    const auto window = ferry::window::WindowEndpoint::open(replies, QString(), &error);
    const std::optional<ferry::window::WindowRef> engine = ferry::window::findWindow(app.arguments()[1]);
    if (!window || !engine)
        return 4;
    const qint64 answer = ferry::window::sendCopyData(*engine, window.get(), shared::EngineMsgOpenTarget, record);
    std::printf("answer %lld\n", static_cast<long long>(answer));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
