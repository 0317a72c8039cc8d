/*
 * Shared helpers for the Outlook-layer tests. SetUp deletes the profile store file, network
 * credentials and injected creation failures, so each test begins with nothing. The other helpers
 * make objects by ProgID, build profiles through the profile-manager objects and log sessions on.
 * They also run installed programs and gather the text those programs write. A failed creation or
 * run is recorded as a non-fatal test failure, and the helper still returns a value.
 */
#include "outlook_test_support.h"

#include "platform/outlook/credentials.h"
#include "platform/outlook/profile_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace outlook;

namespace outlooktest {

void OutlookTest::SetUp()
{
    // QFile::remove acts on the name itself, so a FIFO or link planted there by an earlier test
    // goes too.
    QFile::remove(ProfileStore::filePath());
    clearNetworkCredentials();
    clearCreationFailures();
}

QString freshFolder(const QString &name)
{
    QDir dir(QDir::tempPath() + QStringLiteral("/outlook/") + name);
    // The folder is removed first so files from an earlier run never show through; mkpath then
    // makes it again, parents included.
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

DispatchRef create(const QString &progId)
{
    DispatchRef ref;
    QString error;
    // EXPECT rather than ASSERT: the creation error text is reported and the empty reference is
    // still returned.
    EXPECT_TRUE(ref.createDispatch(progId, &error)) << error.toStdString();
    return ref;
}

void makeProfile(const QString &name, const QString &service, const QList<QPair<int32_t, Variant>> &properties)
{
    DispatchRef profiles = create(QStringLiteral("ProfMan.Profiles"));
    // Each step works on the previous result: the new profile, its Services, the added service,
    // then that service's section, where each (tag, value) pair is set through Item indexed by
    // tag.
    DispatchRef profile = profiles.invokeMethod(dispid::profiles::Add, {name, false, false, 0}).toDispatch();
    DispatchRef services = profile.getProperty(dispid::profile::Services).toDispatch();
    DispatchRef svc = services.invokeMethod(dispid::services::Add, {service, service, false, 0}).toDispatch();
    DispatchRef section = svc.getProperty(dispid::service::ProfileSection).toDispatch();
    for (const auto &[tag, value] : properties)
        section.setProperty(dispid::section::Item, {tag}, value);
}

DispatchRef logon(const QString &profile)
{
    DispatchRef session = create(QStringLiteral("Redemption.RDOSession"));
    session.invokeMethod(dispid::session::Logon, {profile, QString(), 1, 1, 0, 1});
    return session;
}

bool haveTool(const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The wait is 60000 ms; on a timeout no output is read and an empty array is returned.
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    // Standard output is read before the exit-code check so it can be both returned and shown,
    // with standard error, when the check fails.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << "\n"
                               << out.toStdString() << p.readAllStandardError().toStdString();
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray allText(const QString &dir)
{
    QByteArray all;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting makes the joined text come in the same order on every run, whatever order the
    // iterator yields.
    files.sort();
    for (const QString &f : files)
        all += readFile(f) + "\n";
    return all;
}

} // namespace outlooktest
