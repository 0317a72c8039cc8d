// What an engine does with its profiles, many times over: makes a temporary
// profile (a PST one and an Exchange one in turn) and deletes it again, the
// way the logon and the close of an engine do. Several of these run at once in
// the profile tests.
//   profile_churn CYCLES
// Exit code 0 when every profile was made and deleted; otherwise the reason on
// standard error.
#include "engine/vosmark_profman.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int cycles = argc == 2 ? std::atoi(argv[1]) : 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        QString name;
        QString error;
        const int made = cycle % 2 ? CVosmarkProfman().CreateExchangeProfile(QStringLiteral("ann@corp.example"),
                                                                              QStringLiteral("EX01"), name, error, 0)
                                   : CVosmarkProfman().CreatePstProfile(QStringLiteral("/nowhere/churn.pst"), name,
                                                                        error, 0);
        if (!made || !CVosmarkProfman().DeleteProfile(name, &error)) {
            std::fprintf(stderr, "profile_churn: cycle %d: %s\n", cycle, qUtf8Printable(error));
            return 1;
        }
    }
    return 0;
}
