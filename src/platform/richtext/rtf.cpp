#include "platform/richtext/rtf.h"

#include "platform/richtext/plain_text.h"

namespace richtext {

// The document's text, paragraph by paragraph, in one plain font.
QByteArray toRtf(const Document &document)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\pard\\f0\\fs20 ";
    const QString text = toPlainText(document);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r')
            continue;
        if (c == u'\n')
            rtf += "\\par\r\n";
        else if (c == u'\t')
            rtf += "\\tab ";
        else if (c == u'\\' || c == u'{' || c == u'}')
            rtf += '\\' + QByteArray(1, char(c));
        else if (c >= 0x20 && c < 0x7F)
            rtf += char(c);
        else if (c >= 0x20)
            rtf += "\\u" + QByteArray::number(qint16(c)) + '?';
    }
    rtf += "}\r\n";
    return rtf;
}

} // namespace richtext
