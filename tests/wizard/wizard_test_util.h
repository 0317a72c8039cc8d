#pragma once

// Helpers of the wizard window tests: small mail databases, a shell opener that
// only records, and scripted answers to the wizard's dialogs and file pickers.

#include "notes_document_specs.h"
#include "qt_printers.h"
#include "platform/msgbox/message_box.h"
#include "platform/outlook/password_hash.h"
#include "platform/notes/database_builder.h"
#include "test_env.h"
#include "wizard/modal_runner.h"
#include "wizard/shell_opener.h"
#include "hang_limit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QRadioButton>
#include <QTest>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <typeinfo>
#include <ostream>
#include <functional>

namespace wizardtest {

// A database with the folders given, each holding that many mails.
inline void WriteMailDatabase(const QString &path, const QList<QPair<QString, int>> &folders)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    notesrt::DatabaseBuilder builder(path);
    int number = 0;
    for (const auto &[name, count] : folders) {
        QList<notesrt::EntrySpec> entries;
        for (int i = 0; i < count; ++i) {
            ++number;
            entries << notesrt::EntrySpec::document(builder.addDocument(ferrytest::Doc(
                {ferrytest::TextItem("Subject", QStringLiteral("Mail %1").arg(number)),
                 ferrytest::TextItem("From", QStringLiteral("CN=Ann Lee/O=Acme")),
                 ferrytest::TextItem("SendTo", QStringLiteral("bob@example.com"))})));
        }
        builder.addViewFolder(name, true, entries);
    }
    builder.finish();
}

// A click on a radio button's mark (the middle of a wide button may lie past its label).
inline void ClickRadio(QRadioButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Makes the window the active one, once the window events still pending (a dialog
// shown or hidden just before) have been handled.
inline bool Activate(QWidget *window)
{
    return QTest::qWaitFor(
        [window] {
            window->activateWindow();
            return QApplication::activeWindow() == window;
        },
        ferrytest::kHangLimitMs);
}

// A folder below the test's sandbox, emptied.
inline QString FreshFolder(const QString &name)
{
    const QString path = ferrytest::sandboxFolder() + u'/' + name + u'/';
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Message boxes answered by the test: Ok for an OK box; a Yes/No question gets
// what `answer` says (No without one). Every box is kept. The answer runs on the
// thread that asked, while the asker waits, as with a real box.
class AnsweringBoxes : public ferry::MessageBoxService
{
public:
    std::function<ferry::MessageAnswer(const ferry::MessageBoxRequest &)> answer;

    QStringList Texts() const
    {
        QMutexLocker lock(&m_mutex);
        QStringList texts;
        for (const ferry::MessageBoxRequest &request : m_shown)
            texts << request.text;
        return texts;
    }
    QList<ferry::MessageBoxRequest> Shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_shown.clear();
    }

protected:
    ferry::MessageAnswer present(const ferry::MessageBoxRequest &request) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_shown << request;
        }
        if (request.buttons == ferry::MessageButtons::Ok)
            return ferry::MessageAnswer::Ok;
        return answer ? answer(request) : ferry::MessageAnswer::No;
    }

private:
    mutable QMutex m_mutex;
    QList<ferry::MessageBoxRequest> m_shown;
};

// A site whose directory has one domain, acme.example, with the reachable
// domain controller dc01.acme.example and the unreachable dc02.acme.example, and
// the account admin@acme.example with the password "Admin#1". FERRYMAIL_SITE
// points at it while the object lives.
class DirectorySite
{
public:
    DirectorySite()
    {
        const QString folder = FreshFolder(QStringLiteral("directory-site"));
        const auto controller = [](const char *name, const char *address, bool reachable) {
            return QJsonObject{{"name", name}, {"address", address}, {"reachable", reachable}};
        };
        const QJsonObject exchange{
            {"domains", QJsonArray{QJsonObject{{"name", "acme.example"},
                                               {"netbios", "ACME"},
                                               {"controllers", QJsonArray{controller("dc01.acme.example", "192.0.2.1", true),
                                                                          controller("dc02.acme.example", "192.0.2.2", false)}}}}},
            {"accounts", QJsonArray{QJsonObject{{"signIn", "admin@acme.example"},
                                                {"samAccountName", "admin"},
                                                {"password", outlook::hashPassword(QStringLiteral("Admin#1"), 1000)}}}},
            {"servers", QJsonArray()},
            {"mailboxes", QJsonArray()},
        };
        const QJsonObject site{{"format", 1}, {"servers", QJsonArray()}, {"exchange", exchange}};
        QFile file(folder + QStringLiteral("site.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(site).toJson());
        qputenv("FERRYMAIL_SITE", folder.toUtf8());
    }
    ~DirectorySite() { qunsetenv("FERRYMAIL_SITE"); }
    DirectorySite(const DirectorySite &) = delete;
    DirectorySite &operator=(const DirectorySite &) = delete;
};

// Records what would have been opened; answers as told.
class RecordingOpener : public ferry::wizard::ShellOpener
{
public:
    QList<QUrl> opened;
    bool answer = true;

protected:
    bool open(const QUrl &url) override
    {
        opened << url;
        return answer;
    }
};

// Answers the wizard's dialogs in order: each handler gets the next dialog, works
// it as a user would and returns its result. A dialog nobody expected fails the
// test and is rejected. The titles of all dialogs seen are kept.
class DialogScript
{
public:
    using Handler = std::function<int(QDialog &)>;

    DialogScript()
    {
        ferry::wizard::SetDialogScript([this](QDialog &dialog) {
            titles << dialog.windowTitle();
            if (handlers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString() << " ("
                              << dialog.metaObject()->className() << ")";
                return int(QDialog::Rejected);
            }
            Handler handler = std::move(handlers.front());
            handlers.pop_front();
            return handler(dialog);
        });
        ferry::wizard::SetFileScript([this](const ferry::wizard::FileRequest &request) {
            fileRequests << request.title;
            if (files.empty()) {
                ADD_FAILURE() << "unexpected file picker " << request.title.toStdString();
                return QStringList();
            }
            QStringList chosen = files.front();
            files.pop_front();
            return chosen;
        });
    }
    ~DialogScript()
    {
        ferry::wizard::SetDialogScript({});
        ferry::wizard::SetFileScript({});
    }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The next dialog is to be of type T; the handler works it.
    template <typename T>
    void Expect(std::function<int(T &)> handler)
    {
        handlers.push_back([handler](QDialog &dialog) {
            // Not every dialog declares Q_OBJECT: the C++ type decides.
            T *typed = dynamic_cast<T *>(&dialog);
            if (!typed) {
                ADD_FAILURE() << "expected " << typeid(T).name() << ", got " << typeid(dialog).name() << " \""
                              << dialog.windowTitle().toStdString() << "\"";
                return int(QDialog::Rejected);
            }
            return handler(*typed);
        });
    }
    // The next dialog is accepted as it stands.
    void Accept()
    {
        handlers.push_back([](QDialog &dialog) {
            dialog.accept();
            return int(QDialog::Accepted);
        });
    }

    std::deque<Handler> handlers;
    std::deque<QStringList> files;
    QStringList titles;
    QStringList fileRequests;
};

} // namespace wizardtest
