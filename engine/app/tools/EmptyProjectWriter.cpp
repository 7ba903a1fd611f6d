// Writes the program's empty project, the state of a freshly made engine, through the state
// writer: "New" opens it, a damaged project falls back to it, and the shipped templates start
// from it (no limiter plugin is built yet, so "Basic with limiter" is the master track alone).
// A ".bst" name gets the state of a fresh default channel: the score track an opened score
// plays on; "PreviewTrack.bst", the preview channel's, has its volume envelope on with a short
// release, so that a released preview fades out instead of clicking.
#include <cstdio>
#include <string>

#include "Units/audio/Envelope.h"
#include "Units/base/AllTools_Text.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateModel.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

bool IsChannelState(const std::u16string& Name) { return UpperCase(ExtractFileExt(Name)) == u".BST"; }

void SetPreviewEnvelope(TEnvelope& Env)
{
    Env.Enabled = true;
    Env.Predelay = Env.Attack = Env.Hold = Env.Decay = 0;
    Env.Sustain = 128;
    Env.Release = 6000;
    ComputeEnvelopeRates(Env);
}

int32_t SaveChannelState(TEngineObjects& Engine, const std::u16string& Name)
{
    TStateTarget Target;
    TPublicChannel& Channel = InsertChannel(Engine.Rack(), InsertAtEnd, false);
    if (UpperCase(ExtractFileName(Name)) == u"PREVIEWTRACK.BST")
        SetPreviewEnvelope(static_cast<TChannel&>(Channel).WAVSample->Envelopes.VolEnv());
    Target.Channel = &Channel;
    return SaveStateFile(Name, sfChannel, Target, false, Engine.Model());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EMPTY.vnp [TEMPLATE.vnp ...] [CHANNEL.bst ...]\n", argv[0]);
        return 2;
    }
    TEngineObjects Engine;
    // The projects first: a channel state adds its channel to the engine.
    for (const bool Channels : {false, true})
        for (int I = 1; I < argc; ++I) {
            const std::u16string Name = Utf8ToUtf16(argv[I]);
            if (IsChannelState(Name) != Channels)
                continue;
            if ((Channels ? SaveChannelState(Engine, Name) : Engine.SaveProject(Name)) != 0) {
                std::fprintf(stderr, "could not write %s\n", argv[I]);
                return 1;
            }
        }
    return 0;
}
