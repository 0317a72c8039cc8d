// Ferrypost, the engine: started by the wizard with its window title as the one
// argument, it serves the commands of one job until it is closed.
#include "engine/engine_dialog.h"
#include "engine/termination_signals.h"
#include "platform/outlook/stoppable_work.h"
#include "platform/process/core_dumps.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

int RunEngine(QCoreApplication &app)
{
    CCFenraOutlookEngneDlg dialog;
    QString error;
    switch (dialog.OnInitDialog(app.arguments().mid(1), &error)) {
    case CCFenraOutlookEngneDlg::InitResult::NoTitle:
        return 0;
    case CCFenraOutlookEngneDlg::InitResult::Failed:
        std::fprintf(stderr, "Ferrypost: %s\n", qPrintable(error));
        return 1;
    case CCFenraOutlookEngneDlg::InitResult::Opened:
        break;
    }
    QuitOnTerminationSignals();
    app.exec();
    dialog.OnDestroy();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The engine holds the password of an Exchange job.
    QString dumpError;
    if (!ferry::keepOutOfCoreDumps(&dumpError))
        std::fprintf(stderr, "Ferrypost: %s\n", qPrintable(dumpError));
    QCoreApplication app(argc, argv);
    const int code = RunEngine(app);
    // Everything is released and the logs are written. A library call that a
    // termination signal left (a message import) may still run on a thread of
    // its own: the engine ends without the destructors of static objects,
    // which that call may still use.
    if (outlook::workLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
