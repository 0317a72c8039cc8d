#pragma once
// Text that names no character set, such as a file a user picked and any
// program may have written: a byte-order mark names its encoding (UTF-8,
// UTF-16LE or UTF-16BE) and is not part of the text; text without a mark is
// UTF-8 when it is valid UTF-8 throughout, else one byte per character
// (one_byte_text.h). Nothing is replaced: text that a mark names wrongly (a
// UTF-8 mark before bytes that are no UTF-8, an odd byte or a lone surrogate
// after a UTF-16 mark) is not read at all.

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

#include <optional>

namespace ferry {

// The text of the bytes; nothing, with *reason ("begins with a UTF-8
// byte-order mark but is not UTF-8 text"), when a mark names an encoding that
// the bytes after it do not follow.
std::optional<QString> decodeUnlabelledText(QByteArrayView bytes, QString *reason = nullptr);

// The same decoding of bytes that come a block at a time (a file read in
// blocks). Whether text without a mark is UTF-8 throughout is known only at its
// end, so such text is decoded as UTF-8 until a byte shows that it is not
// (NotUtf8); its reader then reads it again from its start with a decoder of
// the one-byte reading.
class UnlabelledTextDecoder
{
public:
    enum class Reading {
        MarkOrUtf8,     // a mark names the encoding, else UTF-8 until it is not
        OneBytePerChar, // text without a mark that is not UTF-8
    };
    enum class Result {
        Text,       // decoded so far
        NotItsMark, // the bytes do not follow the encoding their mark names: reason()
        NotUtf8,    // text without a mark that is not UTF-8
    };

    explicit UnlabelledTextDecoder(Reading reading = Reading::MarkOrUtf8) : m_reading(reading) {}

    // Appends the text of the next bytes to *text; a character that the next
    // block completes waits for it.
    Result add(QByteArrayView bytes, QString *text);
    // The bytes have ended: appends what waited.
    Result finish(QString *text);
    // "begins with a UTF-8 byte-order mark but is not UTF-8 text"
    QString reason() const;

private:
    enum class Encoding { Undecided, Marked, Utf8, OneByte };

    // Decides the encoding from the first bytes; the size of the mark.
    qsizetype decide(QByteArrayView bytes);
    Result decode(QByteArrayView bytes, bool last, QString *text);
    Result failure() const;

    Reading m_reading;
    Encoding m_encoding = Encoding::Undecided;
    QStringConverter::Encoding m_markEncoding = QStringConverter::Utf8;
    const char *m_markName = "";
    // The bytes of a character (or of a mark) that the next block may complete.
    QByteArray m_waiting;
};

} // namespace ferry
