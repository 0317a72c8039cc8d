#pragma once

// CImageList: an indexed list of small pictures, the way the trees and lists of the
// wizard address their icons (the folder tree's images, the item kinds of the item
// list, the file icons of the shell). User-interface thread only, like the icons.

#include <QIcon>
#include <QList>

class CImageList
{
public:
    // Appends the icon; returns its index.
    int Add(const QIcon &icon);
    // The icon at index; a null icon for an index outside the list.
    QIcon Icon(int index) const;
    int Count() const { return int(m_icons.size()); }

private:
    QList<QIcon> m_icons;
};
