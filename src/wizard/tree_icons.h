#pragma once

// The 16 x 16 icons of the folder tree and the item list, drawn by the program:
//  0 the file (root), 1 a plain folder, 2 a mail folder, 3 calendar, 4 contacts,
//  5 tasks, 6 a spare folder, 7 deleted items, 8 inbox, 9 journal, 10 sent items,
//  11 a group, then 12 read mail, 13 unread mail, 14 high importance, 15 low
//  importance, 16 attachment, 17 empty.
// The Notes source and the controls address them by these indexes.

#include <QIcon>
#include <QList>

QList<QIcon> MakeTreeIcons();
