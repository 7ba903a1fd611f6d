#pragma once
// The finishing of a render reaches the mixer tracks' files through the track recording that
// opened them.
#include "engine/mixer/RenderFileFinish.h"

class TFXTrackRecording;
class TMixerTracks;

class TRenderTrackFiles : public TRenderTrackFileLinks {
public:
    TRenderTrackFiles(TMixerTracks& Mixer, TFXTrackRecording& Recording) : FMixer(Mixer), FRecording(Recording) {}

    bool FinishTrackData(int32_t Track) override;
    TStream& TrackFile(int32_t Track) override;
    std::u16string CloseTrackFile(int32_t Track) override;
    std::u16string TrackName(int32_t Track) override;
    bool TrackArmed(int32_t Track) override;
    void DisarmTrack(int32_t Track) override;

private:
    TMixerTracks& FMixer;
    TFXTrackRecording& FRecording;
};
