// instance_lock_holder <folder> <name>: tries the lock, prints "acquired" or
// "running" (or "failed: <reason>"), then keeps the lock until its standard
// input closes or it is killed.
#include "platform/instance/single_instance_lock.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    ferry::SingleInstanceLock lock(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]));
    switch (lock.tryAcquire()) {
    case ferry::SingleInstanceLock::Result::Acquired:
        std::puts("acquired");
        break;
    case ferry::SingleInstanceLock::Result::AlreadyRunning:
        std::puts("running");
        break;
    case ferry::SingleInstanceLock::Result::Failed:
        std::printf("failed: %s\n", lock.errorString().toLocal8Bit().constData());
        break;
    }
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
