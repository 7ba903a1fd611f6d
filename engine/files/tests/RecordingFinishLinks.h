/*
 * Stands in for the windows that finishing a project talks to, turning each call into a line of
 * text. Every override formats its name and arguments and passes them to Call, which appends to
 * Calls, so the vector's order is the order of the calls. Tests search Calls directly or print it
 * through Joined. Nothing here empties Calls, so a second load with the same object adds to the
 * first one's lines.
 */
#pragma once
// Finishing's window calls, recorded in order.
#include <string>
#include <vector>

#include "engine/channels/PublicChannel.h"
#include "engine/files/ProjectFinishLinks.h"
#include "platform/win/CodePage.h"

class TRecordingFinishLinks : public TProjectFinishLinks {
public:
    void ShowTimeSignature(int32_t Numerator, int32_t StepsPerBeat) override
    {
        Call("ShowTimeSignature " + std::to_string(Numerator) + "/" + std::to_string(StepsPerBeat));
    }
    void UpdateStepsShown() override { Call("UpdateStepsShown"); }
    void RefreshEditor() override { Call("RefreshEditor"); }
    void CheckTimeMarkers() override { Call("CheckTimeMarkers"); }
    // The index is written out at once, so the entry does not depend on the channel living on.
    void TranslateKV720(TPublicChannel& Channel) override { Call("TranslateKV720 " + std::to_string(Channel.ChanIndex)); }
    void ValidateChannels() override { Call("ValidateChannels"); }
    void SortControllerLinks() override { Call("SortControllerLinks"); }
    void ArrangeChannelRack() override { Call("ArrangeChannelRack"); }
    void FitChannelRack() override { Call("FitChannelRack"); }
    void RepaintWindows() override { Call("RepaintWindows"); }
    void UpdateFXTrackDelays() override { Call("UpdateFXTrackDelays"); }
    void UpdateOutputLatency() override { Call("UpdateOutputLatency"); }
    void NotifyControllers() override { Call("NotifyControllers"); }
    void ApplyPatternSongMode() override { Call("ApplyPatternSongMode"); }
    void ResetPlayPosition() override { Call("ResetPlayPosition"); }
    void RefreshProjectBrowser() override { Call("RefreshProjectBrowser"); }
    void SelectOnlyChannel(TPublicChannel& Channel) override
    {
        // Tests match this text exactly and by its SelectOnly prefix, so the wording must not
        // drift.
        Call("SelectOnlyChannel " + std::to_string(Channel.ChanIndex));
    }
    void MovePLItemsToOwnTracks(const std::vector<int32_t>& Items) override
    {
        // Items 3 and 7 give "MovePLItemsToOwnTracks 3 7"; an empty list leaves the bare name.
        std::string S = "MovePLItemsToOwnTracks";
        for (int32_t I : Items)
            S += " " + std::to_string(I);
        Call(S);
    }
    void ZoomLiveAudioPanel() override { Call("ZoomLiveAudioPanel"); }
    void FindMissingSamplesOnline(const std::vector<std::u16string>& Names) override
    {
        std::string S = "FindMissingSamplesOnline";
        // A space is the only separator, so a name containing one cannot be told from two names.
        for (const auto& N : Names)
            S += " " + Utf16ToUtf8(N);
        Call(S);
    }

    // Every entry ends in a newline, the last included, so text added after it starts on its own
    // line. No calls give an empty string.
    std::string Joined() const
    {
        std::string S;
        for (const auto& C : Calls)
            S += C + "\n";
        return S;
    }
    std::vector<std::string> Calls;

private:
    void Call(std::string S) { Calls.push_back(std::move(S)); }
};
