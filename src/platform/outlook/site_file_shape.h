#pragma once
// The shape of the site file, site.json (docs/notes-site.md, its directory in
// docs/outlook-layer.md): the keys each object of it may hold, what each
// holds (a text, a number, true or false, an object of its own shape, a list
// of texts or of such objects) and the keys it must hold. The file is this
// program's own, and it decides where the mailbox stores lie, which no PST
// file may be opened in: a value of another kind or a missing list would read
// as a site without mailboxes, and so would a key spelt otherwise, which is
// why a key that no object of the file holds is refused too.
//
// The root holds "format" (1), and may hold "servers" (the Domino servers of
// the Notes layer), "local", "exchange" and "outlook"; "exchange" holds
// "mailboxes", and its "office365" its "tenant", "endpoint" and "mailboxes".

#include <QJsonObject>
#include <QString>

namespace outlook {

// The site file format this program reads.
inline constexpr int kSiteFileFormat = 1;

// Why the root object of a site file is not of the site file's shape, naming
// the place ("exchange.mailboxes[2].store"); empty when it is.
QString siteFileShapeFault(const QJsonObject &root);

} // namespace outlook
