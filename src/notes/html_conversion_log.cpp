/*
 * Writes the conversion log through one QFile: each text is turned into system code page bytes and
 * given text-mode line ends before it is written, and Line and RawLine add the line end
 * themselves. Beside it stand helpers that turn converter reference numbers into type names, split
 * and check an inline image's "item.offset" text, and pick an image file extension.
 */
#include "notes/html_conversion_log.h"

#include "platform/text/code_page.h"
#include "platform/text/text_mode_file.h"

#include <algorithm>

bool HtmlConversionLog::Open(const QString &path, ferry::WorkFileError *error)
{
    // Replace mode creates the log anew on every Open; the result and *error come straight from
    // openWorkFile.
    return ferry::openWorkFile(m_file, path, ferry::WorkFileMode::Replace, error);
}

void HtmlConversionLog::Line(const QString &text)
{
    RawLine(ferry::toSystemCodePage(text));
}

void HtmlConversionLog::Text(const QString &text)
{
    // No line end is added here, so whatever is written next continues the same line.
    m_file.write(ferry::toTextModeLineEnds(ferry::toSystemCodePage(text)));
}

void HtmlConversionLog::RawLine(const QByteArray &bytes)
{
    // The '\n' is appended before the line-end conversion, so it goes through the same conversion
    // as any line end inside the bytes.
    m_file.write(ferry::toTextModeLineEnds(bytes + '\n'));
}

QString AddressableTypeName(int type)
{
    // A name's index is its type number, so the order of the table is the mapping: type 7 gives
    // "UAT_Document".
    static const char *const kNames[] = {
        "UAT_None",          "UAT_Server",       "UAT_Database",     "UAT_View",         "UAT_Form",
        "UAT_Navigator",     "UAT_Agent",        "UAT_Document",     "UAT_Filename",     "UAT_ActualFilename",
        "UAT_Field",         "UAT_FieldOffset",  "UAT_FieldSuboffset", "UAT_Page",       "UAT_FrameSet",
        "UAT_ImageResource", "UAT_CssResource",  "UAT_JavascriptLib", "UAT_FileResource", "UAT_About",
        "UAT_Help",          "UAT_Icon",         "UAT_SearchForm",   "UAT_SearchSiteForm", "UAT_Outline",
        "UAT_NumberOfTypes",
    };
    // Negative numbers and numbers past the table give "UnKnown" instead of reading outside it.
    if (type < 0 || type >= int(std::size(kNames)))
        return QStringLiteral("UnKnown");
    return QString::fromLatin1(kNames[type]);
}

QString ReferenceTypeName(int type)
{
    // Same scheme as above: type 2 gives "URT_Unid", and anything out of range gives "UnKnown".
    static const char *const kNames[] = {"URT_None",    "URT_Name",  "URT_Unid",         "URT_NoteId",
                                         "URT_Special", "URT_RepId", "URT_NumberOfTypes"};
    if (type < 0 || type >= int(std::size(kNames)))
        return QStringLiteral("UnKnown");
    return QString::fromLatin1(kNames[type]);
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // ParseImageOffset checks every character with IsHexDigit first, so on that path this 0 never
    // stands in for a non-digit.
    return 0;
}

namespace {

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return IsAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

bool ParseImageOffset(const QString &value, ImageOffset *result)
{
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Text before the first dot is the item and everything after it is the offset, so "1.2.3"
    // fails because the offset "2.3" holds a dot.
    const QString item = value.left(dot);
    const QString offset = value.mid(dot + 1);
    // The length caps keep both numbers inside quint32: nine decimal digits reach at most
    // 999999999 and eight hex digits at most 0xFFFFFFFF, so the loops below cannot overflow.
    if (item.isEmpty() || item.size() > 9 || !std::all_of(item.begin(), item.end(), IsAsciiDigit))
        return false;
    if (offset.isEmpty() || offset.size() > 8 || !std::all_of(offset.begin(), offset.end(), IsHexDigit))
        return false;
    result->itemText = item;
    result->offsetText = offset;
    result->itemNumber = 0;
    // Example: "12.1a" gives itemNumber 12 and offset 0x1a = 26, with the texts "12" and "1a" kept
    // as given.
    for (QChar c : item)
        result->itemNumber = result->itemNumber * 10 + quint32(c.unicode() - u'0');
    result->offset = 0;
    for (QChar c : offset)
        result->offset = result->offset * 16 + quint32(HexDigitValue(c));
    return true;
}

QString ImageFileExtension(const QString &format)
{
    const QString lower = format.toLower();
    // The text becomes part of a file name, so only lower-case ASCII letters and digits pass:
    // "PNG" gives "png", while "svg+xml" or "" gives "jpeg".
    const bool plain = !lower.isEmpty() && lower.size() <= 8
                       && std::all_of(lower.begin(), lower.end(), [](QChar c) {
                              return IsAsciiDigit(c) || (c.unicode() >= u'a' && c.unicode() <= u'z');
                          });
    return plain ? lower : QStringLiteral("jpeg");
}
