#pragma once
// The hint bar: a small floating, translucent window that shows the main window's hint. It
// never takes the focus; only its round handle takes the mouse (to drag it, or to cancel a long
// search), everything else lets clicks through. It appears with a hint that must be seen, sinks
// while the mouse rests over it and fades out by itself. GUI thread only.
#include <cstdint>
#include <string>

#include "Units/gui/LayeredForms.h"
#include "engine/mainwindow/VNHintBarPaint.h"

class TVNHintBarForm : public TLayeredForm {
public:
    explicit TVNHintBarForm(TComponent* AOwner);
    // The unit's state goes with the bar, which lives as long as the program.
    ~TVNHintBarForm() override;

    // Catches the mouse on its handle unless the main window's tool bars are locked.
    void UpdateFormProperties();
    // One frame of IntervalMS: the sink near the mouse, the rise away from it, the fade.
    void Animate(int32_t IntervalMS);
    // Polled by long searches: the left button held on the handle.
    bool AbortSearch();
    // The handle's hot square in window coordinates.
    const TRect& HandleR() const { return Painter.HandleR(); }
    bool IsSolid() override { return IntSolid > 0; }
    void WndProc(TMessage& Message) override;

    THintBarPainter Painter;
    // The opacity the bar tends to, 48..255.
    int32_t MaxAlpha = 255;
    // Ms since the bar was last shown; beyond 10000 it fades.
    int32_t AnimStep = 0;
    // 1 the handle takes the mouse, 0 all of it lets clicks through, -1 while a search polls.
    int32_t IntSolid = 1;

protected:
    void Paint() override;
    void DeclareMargin() override;
    int32_t GetHitZone(int32_t X, int32_t Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    bool InHandle(TPoint Client) const;
};

// Above 0 the bar shows with each new hint; the View menu's choice is the base demand.
extern int32_t HintBarDemand;
// The second line while a project loads.
extern std::u16string HintBarLine2;
// The help topic of the last hint drawn.
extern std::u16string HintBarHelpTopic;

// The made bar, or nullptr.
TVNHintBarForm* HintBar();
void SetHintBarShown(uint8_t Shown);
// Around a hint that must be seen: the bar fades 1000 ms after the last demand ends.
void ChangeHintBarDemand(bool Up);
void FadeHintBarAfter(int32_t DelayMS);
// When the program closes or the main window is not interactive.
void CloseHintBar();
void UpdateHintBarVisibility();
// The form factory makes the hint bar from now on.
void InstallHintBar();
