#pragma once

#include <stdexcept>
#include <string>

namespace pst {

// Every failure of the library: a file that is not a Unicode PST, a damaged
// structure, an I/O error, or a request the store refuses (duplicate folder name).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A write given up because its caller asked it to stop (Message::save): nothing
// of it is in the file.
class Stopped : public Error {
public:
    Stopped() : Error("the write was stopped before its end; nothing of it was written") {}
};

} // namespace pst
