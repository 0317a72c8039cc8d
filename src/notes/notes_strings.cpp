#include "notes/notes_strings.h"

#include "platform/folders/user_folders.h"
#include "platform/text/code_page.h"
#include "platform/text/utf8_text.h"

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

bool HasEightBitByte(QByteArrayView bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80; });
}

// Whether the last `length` bytes, which begin a character and do not complete
// it, are a character cut at the end of a text whose bytes before it read so.
// A lead byte with the continuation bytes it had room for is one after ASCII
// and after UTF-8 letters; a lone lead byte only after a UTF-8 letter beyond
// ASCII, since after ASCII alone it is as likely an 8-bit letter ("CafÃ"). Text
// in 8 bits throughout keeps its last bytes as letters.
bool IsCutCharacter(QByteArrayView before, ferry::TextReading reading, qsizetype length)
{
    switch (reading) {
    case ferry::TextReading::Mixed:
        return true;
    case ferry::TextReading::Utf8:
        return length > 1 || HasEightBitByte(before);
    case ferry::TextReading::SystemCodePage:
        break;
    }
    return false;
}

} // namespace

QString ToCString(const LNString &text, TextFaults *faults)
{
    if (faults)
        *faults = TextFaults();
    if (text.GetByteLength() <= 0)
        return QString();
    if (std::optional<QString> translated = Translated(text))
        return translated->remove(QChar(u'\0'));
    const QByteArrayView bytes(text.bytes());
    ferry::TextReading reading = ferry::TextReading::Utf8;
    QString read;
    bool cut = false;
    if (const qsizetype length = ferry::incompleteLastCharacter(bytes)) {
        const QByteArrayView before = bytes.first(bytes.size() - length);
        read = ferry::fromUtf8OrSystemCodePage(before, &reading);
        cut = IsCutCharacter(before, reading, length);
    }
    if (!cut)
        read = ferry::fromUtf8OrSystemCodePage(bytes, &reading);
    if (faults) {
        faults->cut = cut;
        faults->mixed = reading == ferry::TextReading::Mixed;
    }
    return read.remove(QChar(u'\0'));
}

QString ToCStringJoined(const LNText &list, const QString &separator, TextFaults *faults)
{
    if (faults)
        *faults = TextFaults();
    QStringList values;
    for (LNINT i = 0; i < list.GetCount(); ++i) {
        TextFaults valueFaults;
        values << ToCString(list[i], &valueFaults);
        if (faults) {
            faults->cut = faults->cut || valueFaults.cut;
            faults->mixed = faults->mixed || valueFaults.mixed;
        }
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
