#pragma once
// Clip channels on the GUI side: switching a channel's clip mode, the playlist's paint item
// (the clip new playlist items are painted with), the refreshes after a clip's content
// changed, the clip's properties and the envelope editor's binding. One per engine; tests
// make their own.
#include "engine/channels/Patterns.h"
#include "engine/channels/RecEvents.h"

#include <cstdint>

class TChannelRack;
class TPLClipLinks;
class TPublicChannel;

// Playlist item IDs: a channel's clip is its event ID + 0x5000, a pattern's 0x50005000 +
// pattern x 0x10000; IDs above 0x4FFFFFFF are patterns.
inline constexpr int32_t PLClipItem = 0x5000;

struct TPLItemOwner {
    int32_t Channel;  // -1 for a pattern item
    int32_t Pattern;  // -1 for a channel item
};
TPLItemOwner DecodePLItemID(int32_t ID);

class TPLClips {
public:
    TPLClips(TChannelRack& Rack, TPLClipLinks& Links);

    // Off deletes every playlist clip of the channel first; on makes its clip the paint item.
    void SetPLClip(TPublicChannel& Channel, bool Value);
    void CheckAudioClip(TPublicChannel& Channel);
    // Every clip of the channel takes its new length.
    void AfterClipEdition(TPublicChannel& Channel);
    void MakeDefaultPLItem(TPublicChannel& Channel);
    void SetPLPaintPattern(int32_t Pattern);
    void ShowPLClipProperties(TPublicChannel& Channel);
    void InitMEnvEditor(TPublicChannel& Channel);
    // ID names a clip of an automation-clip channel.
    bool IsAutomationClipItem(int32_t ID) const;

    TChannelRack& Rack;
    TPLClipLinks& Links;
    TPLEvent PaintItem{};

private:
    void SetPaintItem(int32_t ID);
};
