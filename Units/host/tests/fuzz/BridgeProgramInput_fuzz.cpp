// A share 6 and a share 5 as a host left them for the bridge program: the load information with
// its shell list, and the layout of an audio block, whose audio and events are then read. The
// host's counts, lengths and offsets must never make the program read outside either share.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/host/BridgeProgramInput.h"
#include "Units/host/BridgedPlugRecords.h"
#include "platform/win/ByteOrder.h"

namespace {
volatile uint64_t ProgramInputSink;
}

// Byte 0: the plugin's channel count; bytes 1 to 4: share 6's size (taken modulo what follows);
// then share 6, then share 5.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 5)
        return 0;
    const int64_t Channels = Data[0];
    const size_t Rest = Size - 5;
    const size_t LoadSize = Rest ? GetLE32(Data + 1) % (Rest + 1) : 0;
    // Exactly sized, so that a read past either share is caught.
    std::vector<uint8_t> Load(Data + 5, Data + 5 + LoadSize);
    std::vector<uint8_t> Block(Data + 5 + LoadSize, Data + Size);

    TAudioPluginInfo Info;
    TAudioProps Props;
    TShellPluginInfoList Shell;
    std::string Error;
    if (ReadBridgeLoadInfo(Load.data(), int64_t(Load.size()), Info, Props, Shell, Error)) {
        for (int32_t I = 0; I < Shell.Count(); ++I)
            ProgramInputSink = ProgramInputSink + Shell.GetItems(I)->Name.size();
        ProgramInputSink = ProgramInputSink + AudioPluginText(Info.Filename).size() + uint32_t(Props.SampleRate);
    } else if (Error.empty()) {
        std::abort();
    }

    TBridgeBlockLayout Layout;
    if (ReadBridgeBlockLayout(Block.data(), int64_t(Block.size()), Channels, Layout)) {
        const uint8_t* Audio = Block.data() + BridgeProcessData::BuffersAt;
        for (int64_t I = 0; I < int64_t(Layout.Length) * Channels; ++I)
            ProgramInputSink = ProgramInputSink + GetLE32(Audio + 4 * I);
        for (uint32_t I = 0; I < Layout.EventCount; ++I)
            ProgramInputSink = ProgramInputSink +
                               ReadBridgeProcessEvent(Block.data() + Layout.EventOffset + I * BridgeProcessEventSize).Kind;
    }
    return 0;
}
