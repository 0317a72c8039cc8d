#pragma once

// C2FenraFolderTreeView: the second wizard page, "Folder Selection".

#include "wizard/wizard_page.h"

class C2FenraFolderTreeView : public CFenraCommonBaseView
{
    Q_OBJECT
public:
    explicit C2FenraFolderTreeView(CMainFrame &frame, QWidget *parent = nullptr);
    ~C2FenraFolderTreeView() override;

    void OnStop() override;
    // The frame's "Export": Migrate while the Next button shows.
    void OnExport();
    // Asks the page's workers to stop and waits until they have ended.
    void StopAndWait();
};
