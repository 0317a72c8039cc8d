#pragma once

// What a person at the wizard would answer, for a walk through its windows:
// every dialog that Ferrymail runs goes to the next expected step, which works
// its controls; the file picker and the folder choices get the paths the walk
// chose; message boxes are kept and answered (OK, and Yes to a question). While
// the object lives it is the wizard's only source of answers.
//
// A dialog that no step expects, or one of another kind than expected, is a
// failure of the walk: it is cancelled and named in Failure().

#include "platform/msgbox/message_box.h"

#include <QDialog>
#include <QMutex>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace walk {

class WalkAnswers
{
public:
    WalkAnswers();
    ~WalkAnswers();
    WalkAnswers(const WalkAnswers &) = delete;
    WalkAnswers &operator=(const WalkAnswers &) = delete;

    // The next dialog is to be a T; the step works it and returns its result.
    template <typename T>
    void Expect(std::function<int(T &)> step)
    {
        m_steps.push_back([this, step](QDialog &dialog) {
            T *typed = dynamic_cast<T *>(&dialog);
            if (!typed) {
                Fail(QStringLiteral("the dialog \"%1\" came where another one was expected").arg(dialog.windowTitle()));
                return int(QDialog::Rejected);
            }
            return step(*typed);
        });
    }

    // The answer of the next file picker, and of the next folder choices.
    void AnswerFiles(const QStringList &files) { m_files.push_back(files); }
    void AnswerFolder(const QString &folder) { m_folders.push_back(folder); }

    // The texts of the message boxes shown so far.
    QStringList BoxTexts() const;
    qsizetype BoxCount() const;

    // Stops the walk with a reason (the first one given is kept).
    void Fail(const QString &reason);
    QString Failure() const { return m_failure; }
    // Steps still expected (a dialog that never came).
    bool AllStepsTaken() const { return m_steps.empty(); }
    // Forgets the steps, answers and failure of the last walk; boxes stay.
    void Reset();

private:
    class Boxes;
    class Folders;

    int Answer(QDialog &dialog);
    QString NextFolder();

    std::deque<std::function<int(QDialog &)>> m_steps;
    std::deque<QStringList> m_files;
    std::deque<QString> m_folders;
    std::shared_ptr<Boxes> m_boxes;
    std::shared_ptr<Folders> m_chooser;
    QString m_failure;
};

} // namespace walk
