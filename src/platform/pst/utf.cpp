/*
 * Converts strings between UTF-8 and UTF-16 one code point at a time, splitting code points above
 * U+FFFF into surrogate pairs on the way in and joining pairs back on the way out.
 */
#include "platform/pst/bytes.h"

namespace pst {

std::u16string fromUtf8(const std::string& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t c = uint8_t(s[i]);
        // The lead byte gives the count of continuation bytes, and the mask keeps only its payload
        // bits; for example, extra 2 keeps 0x0F of an 0xE_ byte.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra > 0)
            c &= (0x3F >> extra);
        ++i;
        // A sequence cut short by the end of the input yields the bits read so far.
        for (int k = 0; k < extra && i < s.size(); ++k, ++i)
            c = (c << 6) | (uint8_t(s[i]) & 0x3F);
        // Example: U+1F600 becomes 0xF600 after the subtraction, giving the pair 0xD83D, 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

std::string toUtf8(const std::u16string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // Only a high surrogate followed by a low one is joined; 0xD83D 0xDE00 gives back 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace pst
