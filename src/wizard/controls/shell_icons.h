#pragma once

// CShellIcons: the icon the desktop shows for a file, chosen by the file name's
// extension alone (the file need not exist), handed out as an index into one
// process-wide image list that the lists of the wizard show.
//
// The extension gives the file's type through Qt's MIME database; the icon is the
// desktop icon theme's icon for that type when a theme has one, else one of the
// program's own file icons for the type's family (text, document, spreadsheet,
// PDF, picture, ...). Index 0 is the plain file icon: a name without extension, an
// unknown extension and a type without an icon of its own all get it.
//
// User-interface thread only (icons are made there); workers hand their rows to
// that thread first.

#include "wizard/controls/image_list.h"

#include <QString>

class CShellIcons
{
public:
    virtual ~CShellIcons() = default;

    // The list the indexes point into. small is taken for compatibility: the
    // icons scale to any size.
    CImageList *GetSystemImageList(int small = 1) const;
    // The index of the file's icon in that list.
    int GetFileIconIndex(const QString &fileName, int small = 1) const;
};
