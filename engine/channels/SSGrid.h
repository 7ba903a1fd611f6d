#pragma once
// The step grid control of a channel row: the channel's steps of the current pattern as buttons
// that a click or a drag sets or clears, or, in the overview modes, a picture of its notes with
// the play position where a click opens the piano roll. It reads the channel's TStepGrid and the
// layout the rack keeps for all its grids. GUI thread.
#include <cstdint>
#include <vector>

#include "Units/gui/QuickControls.h"
#include "engine/channels/RackRowHooks.h"

class TChannelSteps;
class TPublicChannel;
class TSSGrid;
class TChannelRack;
class TStepLinks;

// What every grid of the rack reads; the rack sets it.
struct TSSGridLayout {
    int32_t Margin = 1;     // left of the first step: one scaled half pixel
    int32_t StepWidth = 20;
    int32_t PlayStep = -1;  // the step being played, -1 none
    int32_t TrailWidth = 16; // the play line's trail in overview, scaled
    uint32_t PlayColors[2] = {0xFF6AF29A, 0xFFF2C86A}; // the play line in pattern and song mode
    double PRPixelsPerTick = 20.0 / 24;
    int32_t PRTickOriginX = 1;
    std::vector<TSSGrid*> PRGridList; // grids of modes 2 and 3
    // The settings "Авто выбор связанных модулей" and "Используйте обе кнопки мыши в степсеквенсоре".
    bool AutoSelectLinked = false;
    bool BothMouseButtons = false;
    // The rows' height, which the name buttons' font follows.
    int32_t RowHeight = 30;

    int32_t XToTick(int32_t X) const;
    int32_t TickToX(int32_t Tick) const; // -1 for ticks up to 0
};

// What a rack gives its grids.
struct TSSGridRack {
    TChannelSteps& Steps;
    TStepLinks& Links;
    TSSGridLayout& Layout;
    TRackRowHooks& Hooks;
};

class TSSGrid : public TQuickGraphicControl {
public:
    TSSGrid(TComponent* AOwner, TPublicChannel& Channel, TSSGridRack& Rack);
    ~TSSGrid() override;

    TPublicChannel& ParentChannel() const { return FChannel; }

    // A click at X from code: pressed and released with the left button, captured meanwhile.
    void ClickStep(int32_t X);
    // The display mode; the same mode again only redraws the picture.
    void SetPR(int32_t Value);
    void UpdatePRSize();
    // Interactive mode: the lit step follows the play step on set steps of an enabled channel.
    void UpdateCurrentPos();
    void InvalidateStep(int32_t Pos);
    // Count steps from Pos, as one rectangle.
    void InvalidateSteps(int32_t Pos, int32_t Count);
    // The step under x, not below 0.
    int32_t StepAt(int32_t X) const;

    void Paint() override;

    int32_t LocatorPos = -1; // lit step, or x of the play line in overview
    int32_t LocatorCol = 0;  // overview: playing when the line was drawn
    int32_t UpOrDown = -1;   // what a drag writes, -1 no drag
    int32_t LastStepPos = 0;
    bool PRUpdated = false;

    // What the grid shows: the steps or an overview (the channel's PRView).
    int32_t Mode() const;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    friend void InvalidatePlayPosLeds(TSSGridLayout& Layout, TChannelRack& Channels, int32_t Tick);
    void PaintSteps(TDIB& DIB);
    void PaintOverview(TDIB& DIB);
    void PaintOverviewNotes(TDIB& DIB);
    // The piano roll's time selection lightened, when it shows this channel and has one.
    void PaintTimeSelection(TDIB& DIB);
    void PaintPlayLine(TDIB& DIB);
    void UpdatePRBitmap();
    void InvalidateLine(int32_t X);
    bool Playing() const;

    TPublicChannel& FChannel;
    TSSGridRack& FRack;
};

// An overview's background while the piano roll shows its channel (pixel colours).
uint32_t TintedByPianoRollGrid(uint32_t Back, uint32_t Grid);
// The play position of the overview grids: Tick -2 repaints at the remembered position.
// Only the old and the new line of a grid are repainted, and a grid whose line and playing state
// did not change is left alone.
void InvalidatePlayPosLeds(TSSGridLayout& Layout, TChannelRack& Channels, int32_t Tick);
// The first step shown and the overview's tick mapping that follows from it.
// ContentWidth: a grid's width less twice the margin and what the rack adds to it.
void SetFirstStepShown(TSSGridLayout& Layout, TChannelRack& Channels, int32_t Step, int32_t ContentWidth);
