#pragma once

// What the dialog tests share: scripted message boxes and file choices, and a
// view of the job settings the dialogs write.

#include "qt_printers.h"

#include "platform/msgbox/scripted_message_box.h"
#include "targets/file_chooser.h"
#include "wizard/job_settings.h"

#include <QSettings>
#include <QStringList>

#include <deque>
#include <memory>

// Installs a scripted message-box service for the life of the object.
class ScriptedBoxes
{
public:
    ScriptedBoxes() : m_service(std::make_shared<ferry::ScriptedMessageBoxService>())
    {
        ferry::MessageBoxService::setInstance(m_service);
    }
    ~ScriptedBoxes() { ferry::MessageBoxService::setInstance(nullptr); }

    void answer(ferry::MessageAnswer answer) { m_service->queueAnswer(answer); }
    QStringList texts() const
    {
        QStringList texts;
        for (const ferry::MessageBoxRequest &request : m_service->shown())
            texts.append(request.text);
        return texts;
    }
    QList<ferry::MessageBoxRequest> shown() const { return m_service->shown(); }

private:
    std::shared_ptr<ferry::ScriptedMessageBoxService> m_service;
};

// Answers folder and file choices from queues ("" = cancelled once they run out).
class ScriptedChooser : public FileChooser
{
public:
    QString ChooseFolder(QWidget *, const QString &title) override
    {
        titles.append(title);
        return next();
    }
    QString ChooseSaveFile(QWidget *, const QString &filter) override
    {
        titles.append(filter);
        return next();
    }
    QString ChooseOpenFile(QWidget *, const QString &filter) override
    {
        titles.append(filter);
        return next();
    }

    std::deque<QString> answers;
    QStringList titles;

private:
    QString next()
    {
        if (answers.empty())
            return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Installs a scripted chooser for the life of the object.
class ScriptedChoices
{
public:
    ScriptedChoices() : chooser(std::make_shared<ScriptedChooser>()) { FileChooser::setInstance(chooser); }
    ~ScriptedChoices() { FileChooser::setInstance(nullptr); }

    std::shared_ptr<ScriptedChooser> chooser;
};

// The job settings with the members that have no getter.
class JobView : public CJobSettings
{
public:
    int showViewFolders() const { return m_nShowViewFolders; }
};

// Forgets the user's application profile (a fresh file for the next test).
inline void ClearApplicationProfile()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                       QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Ferrymail"));
    settings.clear();
    settings.sync();
}
