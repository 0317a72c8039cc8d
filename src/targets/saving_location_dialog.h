#pragma once

// "Saving Location and Date Range": the options of a PST migration, the size at
// which the engine starts a new PST file and the item filters of
// CItemFilterDialog. The PST folder and file names come from the mapping
// dialog.
//
// OK refuses a split size outside 100 to 51200 MB or 1 to 50 GB (a unit other
// than exactly "MB" counts as GB), and a ticked "Set Date Range" without any
// range. The date ranges reach the results only while "Set Date Range" is
// ticked. OK also sets the job's no-duplicates flag.

#include "targets/item_filter_dialog.h"

class QComboBox;

class CSavingLocationDlg : public CItemFilterDialog
{
public:
    explicit CSavingLocationDlg(CJobSettings &frame, QWidget *parent = nullptr);

    // Also writes the split size.
    void ApplyToJob(CJobSettings &job) const override;

    void accept() override;

    int m_bSplit = 0;
    qint64 m_nSplitSize = 0; // bytes; 0 = no split

    QGroupBox *m_splitGroup; // its check box is "Split PST"
    QLineEdit *m_splitSize;
    QComboBox *m_splitUnit;

private:
    CJobSettings &m_frame;
};
