#pragma once
// What the controls of a channel rack row ask of the rack window and the main window. The rack
// installs one for all its rows; tests record the calls.
#include <cstdint>

#include "platform/vcl/ControlMessages.h"

class TControl;
class TPublicChannel;

class TRackRowHooks {
public:
    virtual ~TRackRowHooks() = default;
    // The rack's panning gestures see a press first; true when they took it.
    virtual bool ForwardPanning(TControl& Control, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;
    // The rack's scroll inertia and auto-scrolling stop.
    virtual void StopScrolling() = 0;
    virtual void SelectOnly(TPublicChannel& C) = 0;
    // Every channel of the rack's filter group selected.
    virtual void SelectFilterGroup() = 0;
    // The tick the piano roll opens at; -1 its own choice.
    virtual void SetPianoRollOpenTime(int32_t Tick) = 0;

    // The channel plays for Ticks, in time with the song.
    virtual void Preview(TPublicChannel& C, int32_t Ticks) = 0;
    // The rows placed anew after one folded or unfolded.
    virtual void RearrangeChannels() = 0;
    // The row moved one down (Down) or up; the rack shows it and stops its smooth scrolling.
    virtual void MoveRow(TPublicChannel& C, bool Down) = 0;
    // The settings windows of the other selected channels close.
    virtual void HideOtherSelectedEditors(TPublicChannel& C) = 0;
    // The channel's clip becomes what the playlist paints.
    virtual void SetPlaylistPaintItem(TPublicChannel& C) = 0;
};
