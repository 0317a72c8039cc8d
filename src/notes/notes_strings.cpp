#include "notes/notes_strings.h"

#include "platform/folders/user_folders.h"
#include "platform/text/code_page.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The text through the Notes translation; nothing when it is no valid Notes text.
std::optional<QString> Translated(const LNString &text)
{
    // A Notes text of n bytes never needs more than n UTF-16 units, so the
    // buffer is sized from the text and a long text cannot overrun it.
    std::vector<char16_t> buffer(size_t(text.GetByteLength()) + 1, u'\0');
    LNINT length = 0;
    if (LNStringTranslate(text, LNCHARSET_UNICODE, LNINT(buffer.size() * sizeof(char16_t)), buffer.data(), &length)
        != LNNOERROR)
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(length));
}

// The bytes before a UTF-8 sequence that begins in the last three bytes and is
// not complete at the end (a lead byte followed by fewer continuation bytes than
// it announces); nothing when the end completes its character.
std::optional<QByteArray> BeforeCutSequence(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const uchar byte = uchar(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype announced = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                                  : byte >= 0xF0 && byte <= 0xF4 ? 4 : 1;
        if (announced <= back)
            return std::nullopt;
        return bytes.first(bytes.size() - back);
    }
    return std::nullopt;
}

bool HasEightBitByte(const QByteArray &bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80; });
}

} // namespace

QString ToCString(const LNString &text, bool *cut)
{
    if (cut)
        *cut = false;
    if (text.GetByteLength() <= 0)
        return QString();
    if (std::optional<QString> translated = Translated(text))
        return translated->remove(QChar(u'\0'));
    // A UTF-8 text cut inside its last character keeps the letters before it.
    if (const std::optional<QByteArray> before = BeforeCutSequence(text.bytes()); before && HasEightBitByte(*before))
        if (std::optional<QString> translated = Translated(LNString(*before))) {
            if (cut)
                *cut = true;
            return translated->remove(QChar(u'\0'));
        }
    return ferry::fromSystemCodePage(text.bytes()).remove(QChar(u'\0'));
}

QString ToCStringJoined(const LNText &list, const QString &separator, bool *cut)
{
    if (cut)
        *cut = false;
    QStringList values;
    for (LNINT i = 0; i < list.GetCount(); ++i) {
        bool valueCut = false;
        values << ToCString(list[i], &valueCut);
        if (cut && valueCut)
            *cut = true;
    }
    return values.join(separator);
}

LNString ToLNString(const QString &text)
{
    if (text.isEmpty())
        return LNString();
    LNString result;
    LNINT length = 0;
    if (LNStringTranslate(reinterpret_cast<const char16_t *>(text.utf16()), LNCHARSET_UNICODE, &result, &length)
        != LNNOERROR)
        return LNString();
    return result;
}

QString NotesErrorText(LNSTATUS status)
{
    char buffer[512] = {};
    const LNINT length = LNGetErrorMessageText(status, buffer, LNINT(sizeof buffer), nullptr);
    return ferry::fromSystemCodePage(QByteArrayView(buffer, qBound(0, int(length), int(sizeof buffer) - 1)));
}

void ThrowIfNotesError(LNSTATUS status)
{
    if (LNIsError(status))
        throw LNStatusError(status);
}

QString GetWorkFolder()
{
    return ferry::workFolder().path;
}
