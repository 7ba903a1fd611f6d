#pragma once
// What the bridged plugin tests share: the bridge program's folder, a host that records what
// the plugin tells it (the audio thread's calls into reserved room, so that they run under the
// real-time trap), the test plugins' infos and the state of the program behind a plugin.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/BridgedPlugin.h"
#include "Units/host/tests/BridgeTestKit.h"
#include "platform/win/CodePage.h"
#include "platform/win/NamedObjectOwner.h"

namespace vntest {

constexpr int32_t BridgedBlock = 256;

inline TAudioProps BridgedBlockProps()
{
    TAudioProps P;
    P.SampleRate = 44100;
    P.BlockSize = BridgedBlock;
    P.Tempo = 120;
    P.TimeSig = {16, 4, 96};
    return P;
}

inline TAudioPluginInfo VSTInfo(const std::string& File)
{
    TAudioPluginInfo Info;
    SetAudioPluginText(Info.Filename, File);
    return Info;
}

inline TAudioPluginInfo TestVSTInfo(const std::string& Name) { return VSTInfo(VN_TEST_VST_PLUGINS + Name + ".so"); }

class TBridgedHost : public TBaseAudioPluginHost {
public:
    struct TParam {
        int32_t Index;
        float Value;
    };
    static constexpr size_t Room = 4096;

    void OnParamChanged(int32_t Index, float Value) override
    {
        const size_t N = FParamCount.load();
        if (N < Room) {
            FParams[N] = {Index, Value};
            FParamCount.store(N + 1);
        }
    }
    void OnSendMidi(TAudioPluginMidiMsg Event, bool Delayed) override
    {
        const size_t N = FMidiCount.load();
        if (N < Room) {
            FMidi[N] = Event.dw() | (Delayed ? 0x100000000ull : 0);
            FMidiCount.store(N + 1);
        }
    }
    void OnProcessingDisabled(int32_t Reason) override { ++Disabled[size_t(std::clamp(Reason, 0, 3))]; }
    void OnEditorChange(bool) override { ++EditorChanges; }
    void AddToLog(const std::u16string& Text, bool, int32_t, bool) override
    {
        std::lock_guard<std::mutex> Held(Lock);
        FLog.push_back(Utf16ToUtf8(Text));
    }

    std::vector<TParam> Params() const { return {FParams.begin(), FParams.begin() + FParamCount.load()}; }
    // Each as its 32-bit message, with bit 32 for a delayed one.
    std::vector<uint64_t> Midi() const { return {FMidi.begin(), FMidi.begin() + FMidiCount.load()}; }
    bool Logged(const std::string& Line) const
    {
        std::lock_guard<std::mutex> Held(Lock);
        return std::find(FLog.begin(), FLog.end(), Line) != FLog.end();
    }

    std::array<std::atomic<int>, 4> Disabled{};
    std::atomic<int> EditorChanges{0};

private:
    std::array<TParam, Room> FParams{};
    std::atomic<size_t> FParamCount{0};
    std::array<uint64_t, Room> FMidi{};
    std::atomic<size_t> FMidiCount{0};
    mutable std::mutex Lock;
    std::vector<std::string> FLog;
};

// The bridge program's folder for one scope.
class TUseBridgeFolder {
public:
    TUseBridgeFolder() : FSaved(GetBridgeFolder())
    {
        SetBridgeFolder(Utf8ToUtf16(VN_PROGRAM_FOLDER "System/Tools/Bridge/"));
    }
    ~TUseBridgeFolder() { SetBridgeFolder(FSaved); }
    TUseBridgeFolder(const TUseBridgeFolder&) = delete;
    TUseBridgeFolder& operator=(const TUseBridgeFolder&) = delete;

private:
    std::u16string FSaved;
};

// The pid behind a pidfd; 0 when there is none.
inline pid_t PidOf(int PidFd)
{
    std::ifstream Info("/proc/self/fdinfo/" + std::to_string(PidFd));
    for (std::string Line; std::getline(Info, Line);)
        if (Line.rfind("Pid:", 0) == 0)
            return pid_t(std::atoi(Line.c_str() + 4));
    return 0;
}

// Whether Pid is still a process of ours, running or waiting to be reaped.
inline bool IsChildLeft(pid_t Pid)
{
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    if (!std::getline(Stat, Line))
        return false;
    const size_t Close = Line.rfind(')');
    // The fourth field is the parent's pid.
    std::istringstream Rest(Close == std::string::npos ? std::string() : Line.substr(Close + 2));
    std::string State;
    pid_t Parent = 0;
    Rest >> State >> Parent;
    return Parent == getpid();
}

// Bytes of a 32-bit x86 ELF library header, enough for the bit-size check.
inline void WriteElf32(const std::string& Path)
{
    uint8_t Head[52] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    Head[16] = 3; // ET_DYN
    Head[18] = 3; // EM_386
    Head[20] = 1;
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Head), sizeof Head);
}

} // namespace vntest
