// Random streams of short messages and SysEx of any length through the fake system's driver
// thread into an input port, drained as the GUI thread would: pieces never exceed a buffer,
// and what the ring kept arrives unchanged.
#include "engine/midi/MIDIInput.h"
#include "platform/midi/tests/FakeMIDIBackend.h"

#include <cstdlib>
#include <memory>

namespace {

struct TRig {
    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    std::unique_ptr<TMIDIInput> Input;
    TMIDIBackendSink* Sink = nullptr;
    TRig()
    {
        System->Ports = {miditest::FakePort("Keys", 20, "20:0", true, false)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        Input = std::make_unique<TMIDIInput>();
        if (Input->Open() != 0 || Input->Start() != 0)
            std::abort();
        Sink = System->SinkOf("20:0");
    }
};

void Check(bool Holds)
{
    if (!Holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Kept to the end: the window core's queues go before static objects would.
    static TRig& Rig = *new TRig;
    TMIDIInput& In = *Rig.Input;
    size_t At = 0, FedSysEx = 0, ReadSysEx = 0, Fed = 0;
    bool Lost = false;
    const auto Drain = [&] {
        TMIDIInEvent E;
        while (In.GetMIDIEvent(E)) {
            if (E.Data == 0xF0) {
                Check(E.SysEx.size() <= size_t(TMIDIInput::SysExBufferSize));
                ReadSysEx += E.SysEx.size();
            } else {
                Check(E.SysEx.empty() && (E.Data & 0xFF) != 0xF8 && (E.Data & 0xFF) != 0xFE);
            }
        }
    };
    while (At < Size) {
        const uint8_t Kind = Data[At++];
        if (Kind & 0x80) {
            // A SysEx of up to 4 KB: its length from the stream, its body the bytes that follow.
            const size_t Length = 2 + ((size_t(Kind & 0x1F) << 7) | (At < Size ? Data[At++] & 0x7F : 0));
            std::vector<uint8_t> SysEx(Length, 0x01);
            for (size_t I = 1; I + 1 < Length && At < Size; ++I)
                SysEx[I] = Data[At++] & 0x7F;
            SysEx.front() = 0xF0;
            SysEx.back() = 0xF7;
            Rig.Sink->Received(SysEx.data(), SysEx.size());
            FedSysEx += Length;
            Fed += (Length + 1023) / 1024;
        } else {
            const size_t Length = std::min<size_t>(1 + Kind % 3, Size - At);
            if (Length > 0) {
                Rig.Sink->Received(Data + At, Length);
                if (Data[At] == 0xF0)  // the system takes it for a SysEx
                    FedSysEx += Length;
            }
            At += Length;
            ++Fed;
        }
        Lost |= Fed >= size_t(TMIDIInput::EventBufferCount - 1) || In.MIDIOFMsgSent;
        if (Kind & 0x40) {
            Drain();
            Fed = 0;
        }
    }
    Drain();
    Check(Lost || ReadSysEx == FedSysEx);
    In.MIDIOFMsgSent = false;
    return 0;
}
