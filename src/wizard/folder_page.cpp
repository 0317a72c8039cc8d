#include "wizard/folder_page.h"

C2FenraFolderTreeView::C2FenraFolderTreeView(CMainFrame &frame, QWidget *parent) : CFenraCommonBaseView(frame, parent)
{
    SetCurrentStep(1);
}

C2FenraFolderTreeView::~C2FenraFolderTreeView() = default;

void C2FenraFolderTreeView::OnStop() {}

void C2FenraFolderTreeView::OnExport() {}

void C2FenraFolderTreeView::StopAndWait() {}
