#pragma once

// Figures every benchmark program prints: medians of runs and the memory
// figures of a process from /proc. Plain C++, so that benchmarks without Qt
// use it too.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// The median of the values (the mean of the middle two for an even count); 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A field in kB of /proc/<pid>/status ("VmHWM:" the peak resident memory,
// "VmRSS:" the resident memory now); -1 when it cannot be read.
inline long statusKb(const char *field, const std::string &pid = "self")
{
    std::ifstream status("/proc/" + pid + "/status");
    const std::string name(field);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + name.size());
    return -1;
}

// The peak resident memory of a process, in MiB; negative when it cannot be read.
inline double peakMemoryMiB(const std::string &pid = "self")
{
    const long kb = statusKb("VmHWM:", pid);
    return kb < 0 ? -1 : kb / 1024.0;
}

} // namespace bench
