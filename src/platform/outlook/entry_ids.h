#pragma once
// Store entry identifiers handed out by this layer, as hexadecimal text: four
// zero flag bytes, this layer's provider identifier, a kind byte and the
// store's address (a PST path, or the database and mailbox distinguished names
// of an Exchange mailbox).

#include <QString>

#include <optional>

namespace outlook {

struct StoreEntryId {
    enum Kind { Pst = 1, Mailbox = 2 };
    Kind kind = Pst;
    QString path;      // Pst
    QString storeDN;   // Mailbox
    QString mailboxDN; // Mailbox
};

QString encodeStoreEntryId(const StoreEntryId &id);
std::optional<StoreEntryId> decodeStoreEntryId(const QString &hex);

} // namespace outlook
