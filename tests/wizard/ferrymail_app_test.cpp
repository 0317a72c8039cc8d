// The wizard program's start and end: one copy runs for a user, and a copy
// that has ended lets the next start.

#include "wizard/ferrymail_app.h"
#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/main_view.h"
#include "wizard/controls/mail_item_list.h"
#include "wizard/controls/preview_size_warning_dlg.h"
#include "wizard_test_util.h"

#include "hang_limit.h"
#include "notes_document_specs.h"
#include "platform/notes/database_builder.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ferry::SingleInstanceLock;

// A mailbox whose one mail has a body large enough for the question before
// its preview, in many paragraphs, between which its conversion asks the
// preview's stop.
QString WriteLongBodyDatabase()
{
    const QString path = wizardtest::FreshFolder(QStringLiteral("app-long-body")) + QStringLiteral("mail.nsf");
    notesrt::DatabaseBuilder builder(path);
    richtext::Document body;
    for (int i = 0; i < 20000; ++i)
        body.blocks.append(richtext::Paragraph{{richtext::TextRun{QStringLiteral("Paragraph %1 of a long mail").arg(i), {}}},
                                               richtext::Alignment::Left});
    const NOTEID mail = builder.addDocument(ferrytest::Doc({ferrytest::TextItem("Subject", QStringLiteral("Long")),
                                                            notesrt::ItemSpec::richText(QStringLiteral("Body"), body)}));
    builder.addViewFolder(QStringLiteral("($Inbox)"), true, {notesrt::EntrySpec::document(mail)});
    builder.finish();
    return path;
}

SingleInstanceLock::Result TryTheLock()
{
    SingleInstanceLock next(ferry::kFerrymailInstanceName);
    return next.tryAcquire();
}

// Exit while the preview's worker converts a large body: the window goes,
// the conversion stops between its blocks, and once the program's objects
// have gone (as when its event loop has ended) a next start takes the lock.
TEST(FerrymailApp, ExitDuringALargePreviewLetsTheNextStartTakeTheLock)
{
    const QString database = WriteLongBodyDatabase();
    const auto boxes = std::make_shared<wizardtest::AnsweringBoxes>();
    boxes->answer = [](const ferry::MessageBoxRequest &) { return ferry::MessageAnswer::Yes; };
    ferry::MessageBoxService::setInstance(boxes);
    auto app = std::make_unique<CFerrymailApp>();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(TryTheLock(), SingleInstanceLock::Result::AlreadyRunning);

    CMainFrame &frame = *app->MainFrame();
    C2FenraFolderTreeView &page = *frame.MainView()->FolderPage();
    frame.SetSourceMode(1);
    frame.SetSourcePath(database);
    frame.SetSourceServer(QString());
    QSignalSpy listed(&page, &C2FenraFolderTreeView::listingFinished);
    frame.GoToNextPage(0);
    ASSERT_TRUE(listed.wait(ferrytest::kHangLimitMs));
    page.OnFolderClicked(QStringLiteral("($Inbox)\\"));
    ASSERT_TRUE(listed.wait(ferrytest::kHangLimitMs));

    // The question before the large body is answered with OK; the worker then
    // converts the body.
    int answered = 0;
    QTimer answering;
    answering.setInterval(5);
    QObject::connect(&answering, &QTimer::timeout, [&answered] {
        if (auto *question = qobject_cast<CPreviewSizeWarningDlg *>(QApplication::activeModalWidget())) {
            question->done(QDialog::Accepted);
            ++answered;
        }
    });
    answering.start();
    QTableView *grid = page.ItemList()->Grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered > 0; }, ferrytest::kHangLimitMs));
    answering.stop();
    ASSERT_TRUE(page.IsPreviewing());

    frame.close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(TryTheLock(), SingleInstanceLock::Result::AlreadyRunning);
    app.reset();
    EXPECT_EQ(TryTheLock(), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(boxes->Texts(), QStringList{QStringLiteral("Are you sure , you want to close the application?")});
    ferry::MessageBoxService::setInstance(nullptr);
}

} // namespace
