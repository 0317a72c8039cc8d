#pragma once

// A small RTF reader for the tests, written apart from the writer so that the tests
// check the RTF as a reader sees it: text, character formatting, paragraphs, tables
// and pictures.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

namespace rtftest {

// Marks in the read text for the structure of the document.
inline constexpr QChar kPar = u'\n';     // \par
inline constexpr QChar kLine = u'\v';    // \line
inline constexpr QChar kCell = u'|';     // \cell
inline constexpr QChar kRow = u'#';      // \row

struct Format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString font;            // resolved through the font table
    int halfPoints = 0;
    quint32 colour = 0;      // resolved through the colour table; 0 = automatic

    bool operator==(const Format &) const = default;
};

inline void PrintTo(const Format &f, std::ostream *os)
{
    *os << (f.bold ? "b " : "") << (f.italic ? "i " : "") << (f.underline ? "ul " : "") << f.font.toStdString()
        << ' ' << f.halfPoints << " #" << std::hex << f.colour << std::dec;
}

struct Span {
    QString text;
    Format format;
};

struct Picture {
    QByteArray blip;         // "pngblip", "jpegblip", ...
    QByteArray bytes;
    int widthGoal = 0;       // twips
    int heightGoal = 0;
};

struct Reading {
    QString error;           // "" when the RTF is well formed
    QString text;
    QList<Span> spans;       // runs of text with one format
    QStringList alignments;  // "l", "c" or "r" for every paragraph ended by \par or \cell
    QList<Picture> pictures;
    QMap<QByteArray, int> wordCounts;   // every control word met in the body
};

Reading read(const QByteArray &rtf);

} // namespace rtftest
