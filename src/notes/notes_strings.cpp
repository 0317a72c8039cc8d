#include "notes/notes_strings.h"

#include "platform/folders/user_folders.h"
#include "platform/text/code_page.h"

#include <vector>

QString ToCString(const LNString &text)
{
    const LNINT bytes = text.GetByteLength();
    if (bytes > 0) {
        // A Notes text of n bytes never needs more than n UTF-16 units, so the
        // buffer is sized from the text and a long text cannot overrun it.
        std::vector<char16_t> buffer(size_t(bytes) + 1, u'\0');
        LNINT length = 0;
        const LNSTATUS status = LNStringTranslate(text, LNCHARSET_UNICODE, LNINT(buffer.size() * sizeof(char16_t)),
                                                  buffer.data(), &length);
        if (status == LNNOERROR) {
            QString translated(reinterpret_cast<const QChar *>(buffer.data()), qsizetype(length));
            return translated.remove(QChar(u'\0'));
        }
    }
    return ferry::fromSystemCodePage(text.bytes()).remove(QChar(u'\0'));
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
