#include "notes/html_conversion_log.h"

#include "platform/text/code_page.h"
#include "platform/text/text_mode_file.h"

bool HtmlConversionLog::Open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void HtmlConversionLog::Line(const QString &text)
{
    RawLine(ferry::toSystemCodePage(text));
}

void HtmlConversionLog::RawLine(const QByteArray &bytes)
{
    m_file.write(ferry::toTextModeLineEnds(bytes + '\n'));
}

QString AddressableTypeName(int type)
{
    static const char *const kNames[] = {
        "UAT_None",          "UAT_Server",       "UAT_Database",     "UAT_View",         "UAT_Form",
        "UAT_Navigator",     "UAT_Agent",        "UAT_Document",     "UAT_Filename",     "UAT_ActualFilename",
        "UAT_Field",         "UAT_FieldOffset",  "UAT_FieldSuboffset", "UAT_Page",       "UAT_FrameSet",
        "UAT_ImageResource", "UAT_CssResource",  "UAT_JavascriptLib", "UAT_FileResource", "UAT_About",
        "UAT_Help",          "UAT_Icon",         "UAT_SearchForm",   "UAT_SearchSiteForm", "UAT_Outline",
        "UAT_NumberOfTypes",
    };
    if (type < 0 || type >= int(std::size(kNames)))
        return QStringLiteral("UnKnown");
    return QString::fromLatin1(kNames[type]);
}

QString ReferenceTypeName(int type)
{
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
    return 0;
}
