/*
 * Adds a "Split PST" group to the item filter dialog and checks its values on OK. The group's tick
 * is copied into m_bSplit through its toggled signal. accept() turns the number and unit into a
 * byte count in m_nSplitSize, then lets the base dialog collect its results. It refuses to close
 * on a bad size or an empty date range. ApplyToJob() then hands the split size and the filters to
 * the job.
 */
#include "targets/saving_location_dialog.h"

#include "platform/msgbox/message_box.h"
#include "targets/protocol/leading_integer.h"
#include "wizard/job_settings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kGigabyte = 1024 * kMegabyte;

// The split size in bytes, or nothing when the number is outside its unit's range.
std::optional<qint64> splitSizeBytes(const QString &number, const QString &unit)
{
    const qint64 n = LeadingInteger(number);
    // For example, "200" with "MB" gives 200 × 1048576 = 209715200 bytes, while "60" with "GB" is
    // out of range and gives nothing.
    if (unit == QStringLiteral("MB")) {
        if (n < 100 || n > 51200)
            return std::nullopt;
        return n * kMegabyte;
    }
    if (n < 1 || n > 50)
        return std::nullopt;
    return n * kGigabyte;
}

} // namespace

CSavingLocationDlg::CSavingLocationDlg(CJobSettings &frame, QWidget *parent)
    : CItemFilterDialog(true, QStringLiteral("Skip folder name \" All \""), parent), m_frame(frame)
{
    setWindowTitle(QStringLiteral("Saving Location and Date Range"));

    m_splitGroup = new QGroupBox(QStringLiteral("Split PST"), this);
    m_splitGroup->setCheckable(true);
    m_splitGroup->setChecked(false);
    m_splitSize = new QLineEdit(QStringLiteral("100"), m_splitGroup);
    m_splitUnit = new QComboBox(m_splitGroup);
    m_splitUnit->setEditable(true);
    m_splitUnit->addItems({QStringLiteral("MB"), QStringLiteral("GB")});
    m_splitUnit->setCurrentIndex(0);
    auto *split = new QHBoxLayout(m_splitGroup);
    split->addWidget(m_splitSize);
    split->addWidget(m_splitUnit);
    connect(m_splitGroup, &QGroupBox::toggled, this, [this](bool on) { m_bSplit = on; });
    // Index 0 puts the split group above everything the base dialog placed in its layout.
    m_layout->insertWidget(0, m_splitGroup);
}

void CSavingLocationDlg::accept()
{
    // Reset first so that an unticked group leaves 0, which means no split.
    m_nSplitSize = 0;
    if (m_bSplit) {
        const std::optional<qint64> size = splitSizeBytes(m_splitSize->text(), m_splitUnit->currentText());
        if (!size) {
            ferry::showMessageBox(QStringLiteral("Please enter PST size between 100 to 51200 MB or 1 to 50 GB"));
            return;
        }
        m_nSplitSize = *size;
    }
    // The flag is set before the date check, so it is written even when OK is then refused.
    m_frame.SetNoDuplicates(1);
    const bool dateRanges = m_dateGroup->isChecked();
    // The base dialog fills m_arrStartDates here, which the check below depends on.
    TakeResults(dateRanges);
    if (dateRanges && m_arrStartDates.isEmpty()) {
        ferry::showMessageBox(QStringLiteral("Please select Date Range."), ferry::MessageIcon::Information);
        return;
    }
    QDialog::accept();
}

void CSavingLocationDlg::ApplyToJob(CJobSettings &job) const
{
    // The 64-bit byte count goes out as low and high 32-bit halves. For example, 50 GB =
    // 53687091200 bytes gives low 2147483648 and high 12.
    job.SetPstSplitSize(quint32(quint64(m_nSplitSize) & 0xFFFFFFFFu), quint32(quint64(m_nSplitSize) >> 32));
    CItemFilterDialog::ApplyToJob(job);
}
