#pragma once
// Line-by-line reading as the Windows file classes did it.
//
// A line is the text up to the next line feed (LF); the line feed itself is not
// part of the line. Every LF ends a line, also one without a carriage return
// before it. Reading at the end of the text gives nothing (the read "fails"),
// while a line that holds only its LF gives an empty line; a last line without
// LF is given as it stands.
//
// What happens to a carriage return (CR) just before the LF depends on how the
// file was read on Windows:
//  - KeepCarriageReturn: wide text read in binary mode (the engine's item record
//    and body files): the CR stays at the end of the line;
//  - DropCarriageReturn: 8-bit text read in text mode (helper answer files, CSV
//    lists): a CR directly before the LF is removed.
// A CR anywhere else is ordinary text.

#include <QString>

#include <optional>

namespace ferry {

class LineReader {
public:
    enum CarriageReturn { KeepCarriageReturn, DropCarriageReturn };

    explicit LineReader(QString text, CarriageReturn carriageReturn = KeepCarriageReturn);

    // The next line, or nothing at the end of the text.
    std::optional<QString> readLine();

private:
    QString m_text;
    qsizetype m_position = 0;
    CarriageReturn m_carriageReturn;
};

} // namespace ferry
