/*
 * Reads the test environment: the sandbox path test_main sets, and the fixtures folder from
 * FERRY_FIXTURES_DIR or the build default, made canonical, or empty.
 */
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

namespace ferrytest {

QString sandboxFolder()
{
    return qEnvironmentVariable("FERRY_TEST_SANDBOX");
}

QString fixturesFolder()
{
    const QString dir = qEnvironmentVariable("FERRY_FIXTURES_DIR", QStringLiteral(FERRY_DEFAULT_FIXTURES_DIR));
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return QDir(dir).canonicalPath();
}

} // namespace ferrytest
