#pragma once

// "Date Range": the item filters of an Exchange or Office 365 migration
// (CItemFilterDialog), with the date-range list always enabled. OK takes every
// input as it is.

#include "targets/item_filter_dialog.h"

class CDateRangeDlg : public CItemFilterDialog
{
public:
    explicit CDateRangeDlg(QWidget *parent = nullptr);

    void accept() override;
};
