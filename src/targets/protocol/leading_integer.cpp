/*
 * Reads the integer by hand, as atoi does, and saturates where atoi would overflow.
 */
#include "targets/protocol/leading_integer.h"

#include <limits>

qint64 LeadingInteger(QStringView text)
{
    qsizetype i = 0;
    // QChar::isSpace also accepts Unicode white space beyond C's set.
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // The bound is tested before multiplying, so value * 10 + digit can never pass the
        // maximum.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : limit;
        value = value * 10 + digit;
    }
    // "-9223372036854775808" trips the bound on its last digit and returns the minimum, which is
    // exactly that value.
    return negative ? -value : value;
}
