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
};
