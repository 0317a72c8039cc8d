// Ferrymail, the wizard program.

#include "wizard/ferrymail_app.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    CFerrymailApp ferrymail;
    if (!ferrymail.InitInstance())
        return 1;
    return application.exec();
}
