// A stand-in for the wizard that can be killed in the middle of a job: it reads
// a job record (command 1124) from its standard input, sends it from a window of
// its own to the engine whose title is its argument, prints "answer <result>"
// and then waits until it is killed.
//
//   wizard_stand_in TITLE
//   wizard_stand_in --start ENGINE TITLE
//
// With --start it first starts the engine program under the title itself, with
// a starter link as the wizard does, and prints "ready" once the engine has
// said over the link that it is ready (else it ends with 5).
#include "platform/process/start_program.h"
#include "platform/process/starter_link.h"
#include "platform/window/window_endpoint.h"
#include "platform/window/window_messages.h"
#include "shared/engine_messages.h"
#include "shared/engine_records.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <memory>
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
    QStringList arguments = app.arguments().mid(1);
    std::unique_ptr<ferry::StarterLink> link;
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--start")) {
        QString error;
        link = ferry::StarterLink::create(&error);
        if (!link || !ferry::startProgram(arguments[1], { arguments[2] }, *link).ok
            || link->waitUntilReady(std::chrono::seconds(60)) != ferry::StarterLink::Readiness::Ready)
            return 5;
        std::printf("ready\n");
        std::fflush(stdout);
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1)
        return 2;
    QByteArray record(int(sizeof(shared::OpenTargetRecord)), '\0');
    if (std::fread(record.data(), 1, size_t(record.size()), stdin) != size_t(record.size()))
        return 3;
    Replies replies;
    QString error;
    const auto window = ferry::window::WindowEndpoint::open(replies, QString(), &error);
    const std::optional<ferry::window::WindowRef> engine = ferry::window::findWindow(arguments[0]);
    if (!window || !engine)
        return 4;
    const qint64 answer = ferry::window::sendCopyData(*engine, window.get(), shared::EngineMsgOpenTarget, record);
    std::printf("answer %lld\n", static_cast<long long>(answer));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
