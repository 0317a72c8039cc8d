#pragma once

// A folder of stand-in helper programs for one test (stand_in/stand_in_helper_main.cpp).

#include "qt_printers.h"

#include "targets/helper_run.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class StandInHelpers
{
public:
    // Installs the stand-in under `name` with the script lines.
    void install(const QString &name, const QStringList &script)
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile::remove(path(name));
        ASSERT_TRUE(QFile::link(QStringLiteral(FERRY_STAND_IN_HELPER), path(name)));
        write(name + QStringLiteral(".script"), script.join(u'\n').toUtf8());
    }

    // A file of the folder (answers the script copies, recordings).
    QString path(const QString &name) const { return m_folder.path() + u'/' + name; }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray recordedInput(const QString &name) const { return read(name + QStringLiteral(".stdin")); }
    QByteArray recordedArguments(const QString &name) const { return read(name + QStringLiteral(".args")); }
    QByteArray snapshot(const QString &name) const { return read(name + QStringLiteral(".snapshot")); }
    QByteArray snapshotMode(const QString &name) const { return read(name + QStringLiteral(".mode")); }
    bool ran(const QString &name) const { return QFile::exists(path(name + QStringLiteral(".args"))); }

    HelperSetup setup(std::chrono::milliseconds timeLimit = std::chrono::seconds(30)) const
    {
        HelperSetup setup;
        // The folder path is given with a trailing '/'.
        setup.programFolder = m_folder.path() + u'/';
        setup.timeLimit = timeLimit;
        return setup;
    }

private:
    QTemporaryDir m_folder;
};
