#pragma once

// The usage every benchmark program answers before it does any work: "--help"
// or "-h" prints it and ends the program with 0; an option the program does
// not take prints why and the usage on standard error and ends it with 2.
// Plain C++, so that benchmarks without Qt use it too.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace bench {

// An option of a benchmark program: its name ("--runs") and whether the
// argument after it is its value.
struct Option {
    std::string_view name;
    bool takesValue = false;
};

// Ends the program with 2 after the reason and the usage, on standard error.
[[noreturn]] inline void refuseArguments(std::string_view usage, const std::string &reason)
{
    std::fprintf(stderr, "%s\n%.*s", reason.c_str(), int(usage.size()), usage.data());
    std::exit(2);
}

// The value of an option that counts something ("--rows 1000"): a whole number
// from least up (1, unless a count of none means something), else the program
// ends as refuseArguments() ends it.
inline int countOption(std::string_view usage, std::string_view option, std::string_view value, int least = 1)
{
    int count = 0;
    const char *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, count);
    if (error != std::errc() || stop != end || count < least)
        refuseArguments(usage, "the option " + std::string(option) + " takes a whole number from "
                                   + std::to_string(least) + " up, not \"" + std::string(value) + '"');
    return count;
}

// Answers "--help" and "-h" with the usage (standard output, exit 0); for a
// program that checks its options with a command-line parser of its own.
inline void answerHelp(int argc, char **argv, std::string_view usage)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::printf("%.*s", int(usage.size()), usage.data());
            std::exit(0);
        }
    }
}

// Answers the help as answerHelp() does, and refuses an argument that begins
// with "-" and is none of the options (nor the value of one), and an option
// that takes a value given last. Every other argument is left to the program.
inline void answerUsage(int argc, char **argv, std::string_view usage, std::initializer_list<Option> options = {})
{
    answerHelp(argc, argv, usage);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.size() < 2 || argument[0] != '-')
            continue;
        const Option *known = nullptr;
        for (const Option &option : options)
            if (option.name == argument)
                known = &option;
        if (!known)
            refuseArguments(usage, "unknown option \"" + std::string(argument) + '"');
        if (known->takesValue && ++i == argc)
            refuseArguments(usage, "the option " + std::string(argument) + " takes a value");
    }
}

} // namespace bench
