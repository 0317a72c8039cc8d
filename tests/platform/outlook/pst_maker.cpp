// Opens the PST file at a path through the Outlook layer, making it when
// nothing has the name, as AddPSTStore, the engine's PST job and its split do
// ("pst"), or as the first logon to a mailbox makes its store ("mailbox"); then
// closes it. Prints the store's display name. The test of the making of a new
// PST file runs it with the making steps shim, killed at every step.
#include "platform/outlook/errors.h"
#include "platform/outlook/open_store.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const QString displayName = QString::fromLocal8Bit(argv[3]);
    try {
        const std::shared_ptr<outlook::OpenStore> store = kind == QStringLiteral("mailbox")
            ? outlook::OpenStore::openOrCreateMailbox(path, displayName)
            : outlook::OpenStore::openOrCreatePst(path, displayName);
        std::printf("%s\n", QString::fromStdU16String(store->pst().displayName()).toUtf8().constData());
        store->pst().close();
    } catch (const outlook::OutlookError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
