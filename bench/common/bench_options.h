#pragma once

// The options of a benchmark program that reads them with Qt's command-line
// parser: what the parser does not take, and any argument besides the
// options, ends the program with 2 after the reason and the usage
// (bench_usage.h).

#include "common/bench_usage.h"

#include <QCommandLineParser>
#include <QStringList>

#include <string_view>

namespace bench {

inline void parseOptions(QCommandLineParser &parser, const QStringList &arguments, std::string_view usage)
{
    if (!parser.parse(arguments))
        refuseArguments(usage, parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty())
        refuseArguments(usage, "unexpected arguments after the options");
}

} // namespace bench
