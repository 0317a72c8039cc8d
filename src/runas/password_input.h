#pragma once

// The password a caller hands to the launcher on standard input instead of its
// command line, which every user of the machine can read in the process list.

#include <QString>

namespace runas {

// Reads the first line of `fd` (UTF-8, up to LF or the end of the input; a CR
// before the LF is dropped) into *password, reading no byte beyond that line.
// False with the reason when the input cannot be read, the line is not valid
// UTF-8 (it is never taken with characters replaced) or it is longer than
// `maxLength` characters.
bool readPasswordLine(int fd, qsizetype maxLength, QString *password, QString *error);

} // namespace runas
