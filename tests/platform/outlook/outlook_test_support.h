#pragma once

#include "platform/outlook/dispatch.h"
#include "platform/outlook/dispids.h"
#include "platform/outlook/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace outlooktest {

// Every test starts with no profiles, no credentials and no injected failures.
class OutlookTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// A fresh, empty folder in the test's private temporary folder.
QString freshFolder(const QString &name);

outlook::DispatchRef create(const QString &progId);

// Makes a profile the way the engine does, through the ProfMan objects: a new
// profile with one service; properties go into the service's section.
void makeProfile(const QString &name, const QString &service, const QList<QPair<int32_t, outlook::Variant>> &properties = {});

// A logged-on session of the profile.
outlook::DispatchRef logon(const QString &profile);

// The status code of the DispatchException a call raises; 0 when it raises none.
template <typename F>
int32_t dispatchError(F call, QString *message = nullptr)
{
    try {
        call();
    } catch (const outlook::DispatchException &e) {
        if (message)
            *message = e.message();
        return e.code();
    }
    return 0;
}

// Runs an installed program; fails the test when it cannot run or fails.
QByteArray run(const QString &program, const QStringList &args);
bool haveTool(const QString &program);
// Text of all files below a folder, concatenated.
QByteArray allText(const QString &dir);
QByteArray readFile(const QString &path);

} // namespace outlooktest
