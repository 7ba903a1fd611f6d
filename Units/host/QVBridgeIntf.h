#pragma once
// Starting the bridge program that hosts one plugin in a process of its own: where it lies, its
// command line, and the launcher. The program connects back to the bridge whose address it is
// given and serves that plugin's commands.
#include <functional>
#include <string>
#include <vector>

// The folder of the bridge programs, with its trailing "/"; empty resolves against the current
// folder.
std::u16string GetBridgeFolder();
void SetBridgeFolder(const std::u16string& Folder);

// Relative to the bridge folder. Only the 64-bit one is ever built here.
constexpr char16_t BridgeProgram32[] = u"32bit/qvbridge";
constexpr char16_t BridgeProgram64[] = u"64bit/qvbridge";

// " -wrapper -address \"Address\"", and " -dpiaware" when the plugin asks for it.
std::u16string BuildBridgeCommandLine(const std::string& Address, bool DpiAware);
// The words of a command line: split at spaces, a double-quoted part kept whole.
std::vector<std::string> SplitBridgeCommandLine(const std::u16string& CommandLine);

// The new process as a pidfd, which the caller owns (close it when done); -1 when none.
using TBridgeProcessHandle = int;
constexpr TBridgeProcessHandle InvalidBridgeProcess = -1;
using TBridgeLoaderQueueProcessStarted =
    std::function<void(const std::u16string& FileName, TBridgeProcessHandle Process)>;

class TBridgeLoaderQueue {
public:
    // Starts the program now: no shell, nothing of ours inherited but the standard streams.
    // The callback hears only of a process that started. The bridge program ends with the
    // thread that started it, so that a host that dies takes its bridges along.
    TBridgeProcessHandle Add(const std::u16string& SetFileName, const std::u16string& SetCommandLine,
                             const TBridgeLoaderQueueProcessStarted& SetOnProcessStarted);
};

TBridgeLoaderQueue& BridgeLoader();
