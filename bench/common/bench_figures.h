#pragma once

// Figures every benchmark program prints: medians of runs and the memory
// figures of a process from /proc. Plain C++, so that benchmarks without Qt
// use it too.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <optional>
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

// The bytes a process has sent to the disk so far: what it wrote into the page
// cache (write_bytes of /proc/<pid>/io) less what was dropped from the cache
// before it reached the disk, a file deleted or emptied first
// (cancelled_write_bytes); nothing when it cannot be read (a process that is
// not dumpable, as the engine, shows its figures to root only).
inline std::optional<long long> diskWriteBytes(const std::string &pid = "self")
{
    std::ifstream io("/proc/" + pid + "/io");
    std::optional<long long> written, cancelled;
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "write_bytes:")
            written = value;
        else if (name == "cancelled_write_bytes:")
            cancelled = value;
    }
    if (!written || !cancelled)
        return std::nullopt;
    return *written - *cancelled;
}

// The peak resident memory of a process, in MiB; negative when it cannot be read.
inline double peakMemoryMiB(const std::string &pid = "self")
{
    const long kb = statusKb("VmHWM:", pid);
    return kb < 0 ? -1 : kb / 1024.0;
}

// From here on the peak memory of this process counts anew, with the memory
// freed before given back: "5" resets the process's peak resident memory. The
// memory now, in MiB.
inline double resetPeakMemory()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:") / 1024.0;
}

} // namespace bench
