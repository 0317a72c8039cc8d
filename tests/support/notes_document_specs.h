/*
 * Wraps notesrt::ItemSpec::text and DocumentSpec construction so tests can spell items and
 * documents briefly. Item names are given as C strings and taken as Latin-1.
 */
#pragma once

// Short forms of the Notes test database specs: text items and documents.

#include "platform/notes/database_builder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ferrytest {

inline notesrt::ItemSpec TextItem(const char *name, const QString &value)
{
    return notesrt::ItemSpec::text(QString::fromLatin1(name), value);
}

inline notesrt::ItemSpec TextItems(const char *name, const QStringList &values)
{
    return notesrt::ItemSpec::text(QString::fromLatin1(name), values);
}

// Attachments default to none, so a document of items only needs one argument.
inline notesrt::DocumentSpec Doc(const QList<notesrt::ItemSpec> &items,
                                 const QList<notesrt::AttachmentSpec> &attachments = {})
{
    notesrt::DocumentSpec spec;
    spec.items = items;
    spec.attachments = attachments;
    return spec;
}

} // namespace ferrytest
