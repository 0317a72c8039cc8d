/*
 * Answers for the user during a scripted walk. It installs itself as the message box service, the
 * file chooser, and the wizard's dialog and file scripts, and answers each from queues filled
 * beforehand. Each dialog, file picker or folder choice takes the front entry of its own queue,
 * and one that finds its queue empty records a failure. Only the first failure reason is kept.
 */
#include "walk/walk_answers.h"

#include "targets/file_chooser.h"
#include "wizard/modal_runner.h"

#include <QMutexLocker>

namespace walk {

// Keeps every box and answers it: OK, or Yes to a question. Boxes may come
// from the wizard's worker threads.
class WalkAnswers::Boxes : public ferry::MessageBoxService
{
public:
    QStringList Texts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_texts;
    }

protected:
    ferry::MessageAnswer present(const ferry::MessageBoxRequest &request) override
    {
        QMutexLocker lock(&m_mutex);
        // A box with only an OK button gets OK; any other set of buttons gets Yes.
        m_texts << request.text;
        return request.buttons == ferry::MessageButtons::Ok ? ferry::MessageAnswer::Ok : ferry::MessageAnswer::Yes;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
};

// The folder choices of the target dialogs; the walk writes no CSV files.
class WalkAnswers::Folders : public FileChooser
{
public:
    explicit Folders(WalkAnswers &answers) : m_answers(answers) {}
    QString ChooseFolder(QWidget *, const QString &) override { return m_answers.NextFolder(); }
    QString ChooseSaveFile(QWidget *, const QString &) override { return Unexpected(); }
    QString ChooseOpenFile(QWidget *, const QString &) override { return Unexpected(); }

private:
    QString Unexpected()
    {
        m_answers.Fail(QStringLiteral("a file choice came that the walk does not make"));
        return QString();
    }
    WalkAnswers &m_answers;
};

WalkAnswers::WalkAnswers()
    : m_boxes(std::make_shared<Boxes>()), m_chooser(std::make_shared<Folders>(*this))
{
    // The destructor removes these hooks in reverse order, so none is left pointing at this
    // object.
    ferry::MessageBoxService::setInstance(m_boxes);
    FileChooser::setInstance(m_chooser);
    ferry::wizard::SetDialogScript([this](QDialog &dialog) { return Answer(dialog); });
    ferry::wizard::SetFileScript([this](const ferry::wizard::FileRequest &request) {
        if (m_files.empty()) {
            Fail(QStringLiteral("the file picker \"%1\" came out of turn").arg(request.title));
            return QStringList();
        }
        QStringList files = m_files.front();
        m_files.pop_front();
        return files;
    });
}

WalkAnswers::~WalkAnswers()
{
    ferry::wizard::SetFileScript({});
    ferry::wizard::SetDialogScript({});
    FileChooser::setInstance(nullptr);
    ferry::MessageBoxService::setInstance(nullptr);
}

QStringList WalkAnswers::BoxTexts() const
{
    return m_boxes->Texts();
}

qsizetype WalkAnswers::BoxCount() const
{
    // Counts a copy of the list taken under the lock.
    return m_boxes->Texts().size();
}

void WalkAnswers::Fail(const QString &reason)
{
    if (m_failure.isEmpty())
        m_failure = reason;
}

void WalkAnswers::Reset()
{
    // The box texts are not cleared here, so BoxTexts() covers every walk since construction.
    m_steps.clear();
    m_files.clear();
    m_folders.clear();
    m_failure.clear();
}

int WalkAnswers::Answer(QDialog &dialog)
{
    // Once a failure is recorded, every later dialog is rejected too, and the first reason is
    // kept.
    if (m_steps.empty() || !m_failure.isEmpty()) {
        Fail(QStringLiteral("the dialog \"%1\" came out of turn").arg(dialog.windowTitle()));
        return QDialog::Rejected;
    }
    const auto step = std::move(m_steps.front());
    m_steps.pop_front();
    return step(dialog);
}

QString WalkAnswers::NextFolder()
{
    if (m_folders.empty()) {
        Fail(QStringLiteral("a folder choice came out of turn"));
        return QString();
    }
    QString folder = m_folders.front();
    m_folders.pop_front();
    return folder;
}

} // namespace walk
