// What the benchmarks read of this process's memory.
#pragma once
#include <fstream>
#include <string>

// Resident ("VmRSS") and peak resident ("VmHWM") memory of this process in bytes.
inline long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, wanted.size(), wanted) == 0) return std::stol(line.substr(wanted.size())) * 1024;
    return 0;
}

// Starts a new peak at what is resident now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
