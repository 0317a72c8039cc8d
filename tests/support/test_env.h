#pragma once

#include <QFileInfo>
#include <QString>

namespace ferrytest {

// The private folder every test program runs in: FERRYMAIL_HOME, XDG_CONFIG_HOME
// and the temporary folder all point below it, so no test touches the user's data.
QString sandboxFolder();

// Folder of the shared test fixtures (files the project must not copy in), or ""
// when it is absent; tests that need it skip with a message.
QString fixturesFolder();

} // namespace ferrytest

// Skips the current test when the fixture file is missing.
#define FERRY_REQUIRE_FIXTURE(var, relative)                                          \
    const QString var = ferrytest::fixturesFolder().isEmpty()                          \
        ? QString() : ferrytest::fixturesFolder() + QStringLiteral("/" relative);       \
    if (var.isEmpty() || !QFileInfo::exists(var))                                      \
        GTEST_SKIP() << "fixture " relative " is not available in ../shared/fixtures"
