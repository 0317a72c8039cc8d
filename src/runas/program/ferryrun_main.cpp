// Ferryrun, the run-as launcher: starts the engine Ferrypost beside it with the
// network credentials of its command line (create_process_function_app.h) and
// ends at once; the exit code tells whether the engine was started.
#include "platform/process/core_dumps.h"
#include "runas/create_process_function_app.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The password comes on the command line or on standard input.
    QString dumpError;
    if (!ferry::keepOutOfCoreDumps(&dumpError))
        std::fprintf(stderr, "Ferryrun: %s\n", qPrintable(dumpError));
    QCoreApplication app(argc, argv);
    CCreateProcessFunctionApp launcher;
    return launcher.InitInstance(app.arguments().mid(1));
}
