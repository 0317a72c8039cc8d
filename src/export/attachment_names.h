#pragma once

// Names of detached attachments in the work folder.
//
// Attachment names come from received mail and are not trusted: a name may hold
// path separators, "..", control characters, or be the name of one of the work
// folder's own files. Each attachment is therefore stored under a file name of
// our own making, and the attachment list carries both names on one line:
//
//   <stored file name> TAB <name the user sees> CR LF
//
// The stored name is a plain file name inside the work folder (never a path,
// never a work-folder file name, unique within the item); the shown name is the
// original with its control characters as "_" (docs/work-files.md).

#include <QSet>
#include <QString>

class AttachmentNamer {
public:
    // workFolder ends in "/"; files already there are never taken over.
    explicit AttachmentNamer(QString workFolder);

    // A stored name for the attachment's original name, not given out before by
    // this namer and not present in the work folder.
    QString StoredName(const QString &originalName);

private:
    bool IsTaken(const QString &name) const;
    QString m_workFolder;
    QSet<QString> m_used;  // case-folded names given out
};

// The original name as the list shows it: control characters (U+0000-U+001F,
// U+007F) become "_"; an empty name becomes "attachment".
QString ShownAttachmentName(const QString &originalName);

// One line of the attachment list.
QString AttachmentListLine(const QString &storedName, const QString &shownName);

// The stored name of a list line: the text before its TAB (the whole line when
// it has none), without the line end.
QString StoredNameOfListLine(const QString &line);

// The shown name of a list line: the text after its TAB (the stored name when it
// has none), without the line end.
QString ShownNameOfListLine(const QString &line);
