#pragma once

// A fixed slot of UTF-16LE code units inside an engine command record. A text is
// stored with a terminating 0, so a slot of N units holds at most N - 1 of them.
// Texts that do not fit are refused, never cut and never written past the slot;
// a reader stops at the terminator or at the end of the slot, whatever the bytes.

#include <QString>

#include <cstring>

namespace shared {

template <int N>
struct WideText {
    static constexpr int capacity = N;     // code units, the terminator included

    // The code units' bytes, little-endian. Kept as bytes, so that a slot has no
    // alignment of its own: a record may lie at any address (a packed record in
    // a received buffer, an optional on the stack) and is never read with a
    // misaligned 16-bit access.
    unsigned char bytes[2 * N];

    // False (and the slot unchanged) when the text has N or more code units or
    // holds a 0 code unit, which the reader would take for the terminator.
    bool assign(const QString &text)
    {
        if (text.size() >= N || text.contains(QChar(0)))
            return false;
        std::memcpy(bytes, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        bytes[2 * text.size()] = 0;
        bytes[2 * text.size() + 1] = 0;
        return true;
    }

    // For texts that may be shortened (the engine's reasons): NUL code units are
    // dropped, and a text that does not fit is cut to N - 2 units and ends in
    // "…", never inside a surrogate pair.
    void assignFitted(QString text)
    {
        text.remove(QChar(0));
        if (text.size() >= N) {
            qsizetype keep = N - 2;
            if (text.at(keep - 1).isHighSurrogate())
                --keep;
            text = text.left(keep) + QChar(0x2026);
        }
        assign(text);
    }

    QString text() const
    {
        int length = 0;
        while (length < N && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
            ++length;
        QString result(length, Qt::Uninitialized);
        std::memcpy(result.data(), bytes, size_t(length) * sizeof(char16_t));
        return result;
    }

    // Every unit 0 (a password slot that is not needed any more, say).
    void wipe() { std::memset(bytes, 0, sizeof bytes); }
};

static_assert(alignof(WideText<1>) == 1);

// Stores text in slot; on refusal sets *error to a message naming the field.
template <int N>
bool assignText(WideText<N> &slot, const QString &text, const char *field, QString *error)
{
    if (slot.assign(text))
        return true;
    if (error) {
        *error = text.contains(QChar(0))
            ? QStringLiteral("The %1 of the engine command contains a NUL character.").arg(QLatin1String(field))
            : QStringLiteral("The %1 of the engine command is too long: %2 characters, at most %3 fit.")
                  .arg(QLatin1String(field)).arg(text.size()).arg(N - 1);
    }
    return false;
}

} // namespace shared
