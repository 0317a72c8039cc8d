/*
 * Collects the layout faults of a wizard page. It starts from the control faults that LayoutFaults
 * reports, then checks each step of the step panel, its bold title and its description in the page
 * font. A text is a fault if it wraps to more height than its place has, reaches x 200 or the page
 * bottom, or overlaps the picture or an earlier step text.
 */
#pragma once

// The layout faults of a wizard page (layout_faults.h): its controls, and the
// texts of its step panel cut off, overlapping each other or the panel's picture.

#include "layout_faults.h"
#include "wizard/wizard_page.h"

#include <QStringList>

namespace wizardtest {

inline QStringList PageLayoutFaults(const CFenraCommonBaseView &page)
{
    QStringList faults = layouttest::LayoutFaults(&page);
    QFont bold = page.font();
    bold.setBold(true);
    QList<QRect> taken;
    const QRect picture = page.StepPictureRect();
    if (!picture.isEmpty())
        taken << picture;
    for (const CFenraCommonBaseView::StepPlace &step : page.StepPlaces()) {
        const struct {
            const QString &text;
            const QRect &place;
            const QFont &font;
        } texts[] = {{step.titleText, step.title, bold}, {step.descriptionText, step.description, page.font()}};
        for (const auto &text : texts) {
            const int needed = layouttest::WrappedTextHeight(text.font, text.text, text.place.width());
            // The height is measured with the text wrapped at its place's width, so a text that
            // fits on one line but wraps to three in a narrow place is reported here.
            if (needed > text.place.height())
                faults << QStringLiteral("step text \"%1\" needs %2 px of height, has %3")
                              .arg(text.text).arg(needed).arg(text.place.height());
            if (text.place.right() >= 200 || text.place.bottom() >= page.height())
                faults << QStringLiteral("step text \"%1\" leaves the step panel").arg(text.text);
            for (const QRect &other : taken)
                if (other.intersects(text.place))
                    faults << QStringLiteral("step text \"%1\" overlaps another step text or the picture").arg(text.text);
            // Each place is added only after its own checks. A step's description is therefore
            // also checked against its own title and against every earlier step's texts.
            taken << text.place;
        }
    }
    return faults;
}

} // namespace wizardtest
