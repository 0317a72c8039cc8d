// The large-preview question: OK or Cancel, the check box read back, the
// question asked from a worker thread, and one withdrawn before it shows.

#include "wizard/controls/preview_size_warning_dlg.h"

#include "controls_test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// Answers the next question as soon as it is shown.
void AnswerNextQuestion(bool ok, bool dontShowAgain)
{
    // A zero timer runs from the event loop once the current work is done. If no modal dialog has
    // appeared yet, the function schedules itself again, and so keeps trying until Ask shows its
    // dialog.
    QTimer::singleShot(0, [ok, dontShowAgain] {
        auto *dialog = qobject_cast<CPreviewSizeWarningDlg *>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerNextQuestion(ok, dontShowAgain); // not shown yet
            return;
        }
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ferrymail"));
        EXPECT_EQ(dialog->findChild<QLabel *>()->text(), CPreviewSizeWarningDlg::kText);
        // The box is set before the button click, so the dialog's answer carries the chosen check
        // state.
        dialog->DontShowAgainBox()->setChecked(dontShowAgain);
        dialog->findChild<QDialogButtonBox *>()
            ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
}

} // namespace

TEST(PreviewSizeQuestion, TheAnswerAndTheCheckBoxComeBack)
{
    CPreviewSizeQuestion question;
    // All four pairs of answer and check box are run through one question object.
    for (const bool ok : {true, false}) {
        for (const bool dontShow : {true, false}) {
            AnswerNextQuestion(ok, dontShow);
            // The flag starts as the opposite of the answer, so the check proves that Ask writes
            // it.
            bool dontShowAgain = !dontShow;
            EXPECT_EQ(question.Ask(&dontShowAgain, {}), ok);
            EXPECT_EQ(dontShowAgain, dontShow);
        }
    }
}

TEST(PreviewSizeQuestion, AWorkerWaitsForTheAnswerGivenOnTheUserInterfaceThread)
{
    CPreviewSizeQuestion question;
    AnswerNextQuestion(true, true);
    bool answer = false, dontShowAgain = false;
    // Ask runs on the worker thread, while the timer that answers fires on the main thread. The
    // worker can only finish once the question has been answered there.
    QThread *worker = QThread::create([&] { answer = question.Ask(&dontShowAgain, {}); });
    worker->start();
    ASSERT_TRUE(WaitFor([worker] { return worker->isFinished(); }));
    worker->wait();
    delete worker;
    EXPECT_TRUE(answer);
    EXPECT_TRUE(dontShowAgain);
}

TEST(PreviewSizeQuestion, AQuestionWithdrawnBeforeItShowsShowsNothingAndIsCancelled)
{
    CPreviewSizeQuestion question;
    bool answer = true, dontShowAgain = false, withdrawnOnUiThread = false;
    QThread *worker = QThread::create([&] {
        // The withdraw callback returns true. Nothing is scheduled to answer this question, so a
        // dialog that showed would keep the worker from ever finishing.
        answer = question.Ask(&dontShowAgain, [&] {
            withdrawnOnUiThread = QThread::currentThread() == QApplication::instance()->thread();
            return true;
        });
    });
    worker->start();
    // A question shown would wait for an answer that nobody gives.
    ASSERT_TRUE(WaitFor([worker] { return worker->isFinished(); }));
    worker->wait();
    delete worker;
    // A withdrawn question counts as a cancel and leaves the flag false.
    EXPECT_FALSE(answer);
    EXPECT_FALSE(dontShowAgain);
    EXPECT_TRUE(withdrawnOnUiThread);
}
