#pragma once
// Controller events: at most one value per ID and tick once cleaned; values are integers, or
// floats in float mode (automation clips).
#include "Units/audio/BSpline.h"
#include "engine/channels/RecChannel.h"

class TCtrlRecChannel final : public TBrivoRecChannel {
public:
    TCtrlRecChannel() : TBrivoRecChannel(sizeof(TRecEvent)) {}

    TRecEvent& Event(int32_t Index) const { return *static_cast<TRecEvent*>(GetEventAtPos(Index)); }

    // A write at a tick replaces that tick's value of the ID or fills a free slot there, else
    // goes after that tick's events; returns the position written.
    int32_t InsertTimedEvent(const void* Event) override;
    void InitEvent(void* Event) const override;
    // Also drops repeated values and keeps, per tick, the last value written (when CanClean).
    void Clean() override;

    int32_t AddEventAtTime(int32_t SetTime, int32_t SetID, int32_t SetValue);
    // One event per tick on a straight line; in float mode the values are fixed point (2^20 = 1.0).
    void LineFromTo(int32_t X1, int32_t X2, int32_t EventID, int32_t X1Value, int32_t X2Value, bool Float);
    // Mode 0 draws lines between the existing points of EventID, other modes a spline through them.
    void InterpolateEvents(int32_t X1, int32_t X2, int32_t EventID, int32_t Mode, bool Float, int32_t MinVal,
                           int32_t MaxVal);
    void IntToFloat(int32_t MinVal, int32_t MaxVal, bool Float);

    bool CanClean = true;

private:
    // Writes ticks From..X2 of the line from (X1, X1Value) to (X2, X2Value), X1 <= X2, filling
    // the free slots made beforehand.
    void FillLine(int32_t From, int32_t X1, int32_t X2, int32_t EventID, int32_t X1Value, int32_t X2Value);
    void FillFloatLine(int32_t From, int32_t X1, int32_t X2, int32_t EventID, float X1Value, float X2Value);
    void DrawSpline(TBSpline& Spline, int32_t N, int32_t X2, int32_t EventID, bool Float, int32_t MinVal,
                    int32_t MaxVal, TRecEvent& LastDrawn);
};
