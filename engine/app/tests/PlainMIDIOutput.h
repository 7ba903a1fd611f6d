#pragma once
// One MIDI output without a script, open on a fake MIDI system, that joins an engine's list of
// outputs: what the engine sends to its plain outputs, as the port hears it. Made before the
// engine, so that the engine meets the fake system.
#include <algorithm>
#include <memory>

#include "Units/base/VistaUtil.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/midi/MIDIOutDevice.h"
#include "platform/midi/tests/FakeMIDIBackend.h"

// Control change 123 on any channel.
inline bool IsAllNotesOff(const miditest::TBytes& M)
{
    return M.size() == 3 && (M[0] & 0xF0) == 0xB0 && M[1] == 0x7B && M[2] == 0;
}

class TPlainMIDIOutput {
public:
    TPlainMIDIOutput()
    {
        System->Ports = {miditest::FakePort("Synth", 24, "24:0", false, true)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        Output.MIDIOut = std::make_unique<TMidiOutput>();
        Output.MIDIOut->SetDeviceID(0);
        Output.MIDIOut->Open();
    }
    ~TPlainMIDIOutput()
    {
        Output.DestroyMIDI();
        UseMIDIBackend(nullptr);
    }
    TPlainMIDIOutput(const TPlainMIDIOutput&) = delete;

    void Join(TEngineObjects& E) { SetOutputs(E, {&Output}); }
    void Leave(TEngineObjects& E) { SetOutputs(E, {}); }
    int32_t AllNotesOffHeard()
    {
        const auto Sent = System->SentTo("24:0");
        return int32_t(std::count_if(Sent.begin(), Sent.end(), IsAllNotesOff));
    }

private:
    static void SetOutputs(TEngineObjects& E, TMIDIOutList Outputs)
    {
        LockBeginWrite(E.MIDIOutLock());
        E.MIDI().Outputs() = std::move(Outputs);
        LockEndWrite(E.MIDIOutLock());
    }

    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    TMIDIOutDevice Output;
};
