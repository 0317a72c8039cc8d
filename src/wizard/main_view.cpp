/*
 * A stack of the three wizard pages that sends each menu command to the page now shown and each
 * key to the page of the frame's wizard step. The constructor builds the pages, links the saving
 * page to the folder page, registers itself with the frame and activates page 1. The destructor
 * stops the workers before the pages go.
 */
#include "wizard/main_view.h"

#include "wizard/folder_page.h"
#include "wizard/main_frame.h"
#include "wizard/saving_page.h"
#include "wizard/source_page.h"

#include <algorithm>

CFerrymailView::CFerrymailView(CMainFrame &frame, QWidget *parent)
    : QStackedWidget(parent),
      m_frame(frame),
      m_pSourcePage(new C1FenraWelcomeView(frame)),
      m_pFolderPage(new C2FenraFolderTreeView(frame)),
      m_pSavingPage(new C3FenraSaveNsfToPst(frame))
{
    // The pages' names (the first has none); the user never picks a page by them.
    m_pFolderPage->setAccessibleName(QStringLiteral("Folder Selection"));
    m_pSavingPage->setAccessibleName(QStringLiteral("Saving Progress"));
    addWidget(m_pSourcePage);
    addWidget(m_pFolderPage);
    addWidget(m_pSavingPage);
    // The saving page gets the folder page.
    m_pSavingPage->SetFolderPage(m_pFolderPage);
    frame.SetMainView(this);
    // setCurrentIndex alone does not activate a page, so OnPageActivated is called here.
    // SelectPage(0) would return early, because 0 is already the current index.
    setCurrentIndex(0);
    m_pSourcePage->OnPageActivated();
}

CFerrymailView::~CFerrymailView()
{
    // The saving run and the folder page's workers end before any page goes.
    StopWorkers();
}

void CFerrymailView::StopWorkers()
{
    // The saving run is stopped and waited for before the folder page's workers are ended.
    m_pSavingPage->StopAndWait();
    m_pFolderPage->EndWorkers();
}

void CFerrymailView::SelectPage(int index)
{
    // Out-of-range indexes are clamped; with three pages, 5 becomes 2. The page already shown is
    // not activated again.
    const int page = std::clamp(index, 0, count() - 1);
    if (page == currentIndex())
        return;
    setCurrentIndex(page);
    ActivePage()->OnPageActivated();
}

QSize CFerrymailView::minimumSizeHint() const
{
    // Each page's height is taken at the frame's minimum width, and the tallest one wins. The
    // width in the hint is 0, so only the height constrains.
    const int width = CMainFrame::kMinimumSize.width();
    int height = 0;
    for (const CFenraCommonBaseView *page :
         std::initializer_list<const CFenraCommonBaseView *>{m_pSourcePage, m_pFolderPage, m_pSavingPage})
        height = std::max(height, page->MinimumPageHeight(width));
    return QSize(0, height);
}

CFenraCommonBaseView *CFerrymailView::ActivePage() const
{
    // The cast holds because the only widgets added are the three pages.
    return static_cast<CFenraCommonBaseView *>(currentWidget());
}

void CFerrymailView::OnWaitDialogStop()
{
    // Only the folder selection page shows the wait dialog.
    if (ActivePage() == m_pFolderPage)
        m_pFolderPage->OnStop();
}

void CFerrymailView::OnAddFiles()
{
    if (ActivePage() == m_pSourcePage)
        m_pSourcePage->OnAddFiles();
}

void CFerrymailView::OnAddDominoFiles()
{
    if (ActivePage() == m_pSourcePage)
        m_pSourcePage->OnAddDominoFiles();
}

void CFerrymailView::OnExport()
{
    // On the source page, Export acts as its Next.
    if (ActivePage() == m_pSourcePage)
        m_pSourcePage->OnNext();
    else if (ActivePage() == m_pFolderPage)
        m_pFolderPage->OnExport();
}

void CFerrymailView::OnServerFiles(const QString &server, const QStringList &paths)
{
    if (ActivePage() == m_pSourcePage)
        m_pSourcePage->OnServerFiles(server, paths);
}

bool CFerrymailView::ForwardKey(int key, bool alt)
{
    CFenraCommonBaseView *page = nullptr;
    // The wizard step (1 to 3) picks the page, not the index shown; with any other step the key is
    // not taken.
    switch (m_frame.m_nWizardStep) {
    case 1:
        page = m_pSourcePage;
        break;
    case 2:
        page = m_pFolderPage;
        break;
    case 3:
        page = m_pSavingPage;
        break;
    default:
        return false;
    }
    return page->OnForwardedKey(key, alt);
}
