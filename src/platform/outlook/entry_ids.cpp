/*
 * Converts a StoreEntryId to uppercase hexadecimal text and back. The encoded form is a 21-byte
 * header (four zero bytes, the provider bytes and the kind byte) followed by the UTF-8 payload.
 * The payload is the PST path, or the store and mailbox names joined by a newline.
 */
#include "platform/outlook/entry_ids.h"

#include <QByteArray>

namespace outlook {
namespace {

const QByteArray kProvider = QByteArray::fromHex("46455252594d41494c2d4f55544c4f4f"); // "FERRYMAIL-OUTLOO"

QByteArray header(StoreEntryId::Kind kind) { return QByteArray(4, '\0') + kProvider + char(kind); }

} // namespace

QString encodeStoreEntryId(const StoreEntryId &id)
{
    QByteArray bytes = header(id.kind);
    bytes += id.kind == StoreEntryId::Pst ? id.path.toUtf8() : (id.storeDN + QLatin1Char('\n') + id.mailboxDN).toUtf8();
    return QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<StoreEntryId> decodeStoreEntryId(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // Rejects input no longer than the 21-byte header, so the payload is never empty. It also
    // rejects text that does not survive a hex round trip, since fromHex skips characters it
    // cannot read.
    if (bytes.size() <= 21 || bytes.toHex().toUpper() != hex.toLatin1().toUpper())
        return std::nullopt;
    StoreEntryId id;
    const char kind = bytes[20];
    // Only the first 20 bytes (flags and provider) are compared, so the header built for Pst
    // serves both kinds; the kind byte is checked on its own.
    if (bytes.left(20) != header(StoreEntryId::Pst).left(20) || (kind != StoreEntryId::Pst && kind != StoreEntryId::Mailbox))
        return std::nullopt;
    id.kind = StoreEntryId::Kind(kind);
    const QString payload = QString::fromUtf8(bytes.mid(21));
    if (id.kind == StoreEntryId::Pst) {
        id.path = payload;
    } else {
        // The first newline splits the names, so a newline inside the mailbox name stays in
        // mailboxDN.
        const qsizetype nl = payload.indexOf(QLatin1Char('\n'));
        if (nl < 0)
            return std::nullopt;
        id.storeDN = payload.left(nl);
        id.mailboxDN = payload.mid(nl + 1);
    }
    return id;
}

} // namespace outlook
