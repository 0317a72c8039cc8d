// Ferrypost, the engine: started by the wizard with its window title as the one
// argument, it serves the commands of one job until it is closed.
#include "engine/engine_dialog.h"
#include "engine/termination_signals.h"
#include "platform/process/core_dumps.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The engine holds the password of an Exchange job.
    QString dumpError;
    if (!ferry::keepOutOfCoreDumps(&dumpError))
        std::fprintf(stderr, "Ferrypost: %s\n", qPrintable(dumpError));
    QCoreApplication app(argc, argv);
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
