// Ferryrun, the run-as launcher: starts the engine Ferrypost beside it with the
// network credentials of its command line (create_process_function_app.h) and
// ends at once; the exit code tells whether the engine was started.
#include "runas/create_process_function_app.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CCreateProcessFunctionApp launcher;
    return launcher.InitInstance(app.arguments().mid(1));
}
