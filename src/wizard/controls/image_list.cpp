/*
 * Stores icons in insertion order, so an index from Add keeps naming that icon.
 */
#include "wizard/controls/image_list.h"

int CImageList::Add(const QIcon &icon)
{
    m_icons.append(icon);
    return int(m_icons.size() - 1);
}

QIcon CImageList::Icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}
