// A VST2 instrument: a sine of amplitude 0.5 per held note, at 440 Hz for note 69 in equal
// temperament, on both outputs from the note's delta frame on.
#include <cmath>

#include "VST2TestPlug.h"

namespace {

// The host hands over events before it renders, so Dispatch only marks voices and Render turns
// them into sound.
class TSynth : public TVST2TestPlug {
public:
    explicit TSynth(audioMasterCallback SetHost) : TVST2TestPlug(SetHost, effFlagsIsSynth, 0, 2, 0x54537931) {}

protected:
    intptr_t Dispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt) override
    {
        if (Opcode != effProcessEvents)
            return TVST2TestPlug::Dispatch(Opcode, Index, Value, Ptr, Opt);
        const auto* Events = static_cast<const VstEvents*>(Ptr);
        for (int32_t I = 0; I < Events->numEvents; ++I) {
            const VstEvent* E = Events->events[I];
            if (E->type != kVstMidiType)
                continue;
            const auto* M = reinterpret_cast<const VstMidiEvent*>(E);
            // The mask drops the MIDI channel, so the same note on two channels shares one voice.
            const int Status = uint8_t(M->midiData[0]) & 0xF0, Note = M->midiData[1] & 0x7F, Velocity = M->midiData[2];
            TVoice& V = Voices[Note];
            if (Status == 0x90 && Velocity > 0) {
                // A repeated note-on restarts the sine at phase 0. Velocity only tells on from off
                // and does not scale the sound.
                V = {true, 0.0, M->deltaFrames};
            } else if (Status == 0x80 || Status == 0x90) {
                V.On = false;
            }
        }
        return 1;
    }
    void Render(float**, float** Outputs, int32_t Frames) override
    {
        for (int32_t I = 0; I < Frames; ++I)
            Outputs[0][I] = Outputs[1][I] = 0.0f;
        for (int Note = 0; Note < 128; ++Note) {
            TVoice& V = Voices[Note];
            if (!V.On)
                continue;
            // Note 81 gives 440 × 2^(12 / 12) = 880 Hz, a step of about 0.125 radians at 44100 Hz.
            const double Step = 2 * M_PI * 440.0 * std::pow(2.0, (Note - 69) / 12.0) / SampleRate;
            // A start at or past the block's end adds nothing now; the note then begins at frame 0
            // of the next block.
            for (int32_t I = std::min(V.StartFrame, Frames); I < Frames; ++I) {
                const float S = float(0.5 * std::sin(V.Phase));
                Outputs[0][I] += S;
                Outputs[1][I] += S;
                V.Phase += Step;
            }
            // The phase carries over between blocks, so the sine has no jump; wrapping keeps it
            // small and precise.
            V.Phase = std::fmod(V.Phase, 2 * M_PI);
            V.StartFrame = 0;
        }
    }

private:
    struct TVoice {
        bool On = false;
        double Phase = 0;
        int32_t StartFrame = 0;
    };
    TVoice Voices[128];
};

} // namespace

VN_EXPORT_VST2_PLUG(TSynth)
