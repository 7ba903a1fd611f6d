#pragma once
// The MIDI layer's log lines, kept for the tests to read.
#include <mutex>
#include <string>
#include <vector>

namespace miditest {

inline std::mutex LogLock;
inline std::vector<std::string> LogLines;

inline void KeepLogLine(const std::string& Line)
{
    std::lock_guard Hold(LogLock);
    LogLines.push_back(Line);
}

inline std::vector<std::string> Logged()
{
    std::lock_guard Hold(LogLock);
    return LogLines;
}

inline void ClearLog()
{
    std::lock_guard Hold(LogLock);
    LogLines.clear();
}

} // namespace miditest
