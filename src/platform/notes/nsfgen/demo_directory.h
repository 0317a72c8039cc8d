#pragma once

// The demonstration directory of the bundled site: one Windows domain with its
// domain controllers, an administrator and three users with mailboxes on one
// Exchange server, and an Office 365 tenant (see docs/notes-site.md, which lists
// the sign-in names and passwords for people trying the program).

#include <QJsonObject>

namespace nsfgen {

// The site's "exchange" object, with salted password hashes.
QJsonObject demoExchangeDirectory();
// The site's "outlook" object.
QJsonObject demoOutlook();

} // namespace nsfgen
