#pragma once
// The channel rack window: one row per shown channel (its controls and step grid), the header
// with the play and interactive buttons and the filter group selector, the footer with the
// position LEDs, the step scroller and the add-channel button. Layout in StepSeqFormLayout.cpp,
// filter groups in StepSeqFormGroups.cpp, keys, wheel and mouse in StepSeqFormInput.cpp, steps
// and LEDs in StepSeqFormSteps.cpp, dropped files in StepSeqFormDrops.cpp. GUI thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/gui/ChildVectorForm.h"
#include "Units/gui/DIBmp.h"
#include "engine/channels/ChanListLinks.h"
#include "engine/channels/RackRow.h"
#include "engine/channels/RackRowHooks.h"
#include "engine/channels/SSGrid.h"

class TChannelRack;
class TChannelSteps;
class TDispMetrics;
class TNewCaption;
class TNumBar;
class TQuickBtn;
class TQuickCombo;
class TQuickLabel;
class TQuickPaintBox;
class TSongPatterns;
class TSysBtn;
class TVectorCheckBox;
class TVectorSlider;
class TQuickPopupMenu;
class TMenuItem;
class TStepLinks;
class TStepSeqMainLinks;
class TVectorPanel;
struct TGestureEventInfo;

// What the rack stands on.
struct TStepSeqModel {
    TChannelRack& Rack;
    TSongPatterns& Patterns;
    TChannelSteps& Steps;
    TStepLinks& StepLinks;
    TStepSeqMainLinks& Main;
};

// The columns of a row, x from the rows' origin.
struct TRackColumns {
    int32_t Mute = 0, Pan = 0, Vol = 0, Track = 0, SetBtn = 0, SelectBtn = 0, Grid = 0;
};

inline constexpr int32_t RackHeightDragAction = 10;

class TStepSeqForm : public TChildVectorForm, public TRackRowHooks, public TChanListLinks {
public:
    // A child window of Parent (nullptr: a top-level window), made so before its handle.
    TStepSeqForm(TComponent* AOwner, TWinControl* Parent, const TStepSeqModel& Model);
    ~TStepSeqForm() override;

    // Layout (StepSeqFormLayout.cpp).
    void AdjustControlPositions();
    void RearrangeChannels(bool DoChanChanged);
    void AdjustMinMax();
    void StopAtBottom(int32_t ThisTop, int32_t& ThisHeight);
    void SetFormHeight(int32_t H);
    void DefaultWidth();
    // The limits and the default width, without the resize's own re-layout in between.
    void FitToDefaultWidth();
    void UpdateStepsShownFromWidth();
    void DisplayOptionsHaveChanged();
    void UpdateControlValues();
    // The step grid's width for the current mode and size.
    int32_t GridWidth();
    // Every row's height, folded lines included (the rows' content height).
    int32_t RowsHeight() const { return FRowsHeight; }
    // The main window's SetnStepsShown, the rack's side: the step scroller's range, and the
    // scroller and LEDs shown only in interactive mode.
    void SetnStepsShown(int32_t N);
    // The song position (-1 in song mode): the play step of the LEDs and the overview's line.
    void SetStepSeqPosition(int32_t Tick);

    // Filter groups (StepSeqFormGroups.cpp).
    std::u16string GetChanFilterName(int32_t N) const;
    int32_t FindChanFilter(const std::u16string& Name) const;
    void SetChanFilter(int32_t N);
    void ApplyChanFilter();
    int32_t SetChanFilterName(int32_t N, const std::u16string& Name, bool AllowExisting);
    void SwapChanFilters(int32_t A, int32_t B);
    void DeleteChanFilter(int32_t N);
    bool PromptChanFilterName(std::u16string& Name);
    void RefreshFilterItems();

    // Keys and mouse (StepSeqFormInput.cpp).
    int32_t SelectNextChan(int32_t Direction);
    bool ForwardPanning(TControl& Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    // Steps and LEDs (StepSeqFormSteps.cpp).
    void TimeScrollerChange();
    // From code: the scroller moved, and the steps with it when it did.
    void MoveTimeScroller(int32_t Position);
    void UpdateLeds();
    void InvalidatePosLed(int32_t Pos);
    // The current pattern's steps loop (Looped: the switch's checked state) or end.
    void LoopSelectClick(bool Looped);

    // Dropped files (StepSeqFormDrops.cpp); points in the form's client coordinates.
    bool CheckChannelAt(TPoint DropPoint, int32_t& ChanNum, int32_t& FirstChan, bool DoDrop);
    void CheckDragOver(TPoint DragPoint);
    bool DropFiles(TStringList& FileList, TPoint DropPoint, int32_t& Effect) override;

    // TRackRowHooks.
    void StopScrolling() override;
    void SelectOnly(TPublicChannel& C) override;
    void SelectFilterGroup() override;
    void SetPianoRollOpenTime(int32_t Tick) override { PianoRollOpenTime = Tick; }
    void Preview(TPublicChannel& C, int32_t Ticks) override;
    void RearrangeChannels() override { RearrangeChannels(false); }
    void MoveRow(TPublicChannel& C, bool Down) override;
    void HideOtherSelectedEditors(TPublicChannel& C) override;
    void SetPlaylistPaintItem(TPublicChannel& C) override;

    // TChanListLinks: the rack's part.
    void RearrangeRack(TPublicChannel* ScrollTo) override;
    void ScrollRackTo(TPublicChannel& C, int32_t Margin) override;
    void RefreshRow(TPublicChannel& C) override;

    // The channel's activity light.
    void RepaintChannelLamp(int32_t Chan);
    // The rack's part of the skin images: the rows' background (TColor) and a step cell.
    uint32_t RackBackColor() const;
    TPoint StepCellSize() const { return {Layout.StepWidth, GridHeight}; }

    // The row of a channel; nullptr before its first layout.
    TRackRow* RowOf(const TPublicChannel& C);
    const TDispMetrics& Metrics() const;
    int32_t Scaled(float Length) const;

    TNewCaption* TopPanel = nullptr;
    TQuickBtn* SSPlayBtn = nullptr;
    TQuickBtn* IntSSBtn = nullptr;
    TVectorCheckBox* Tool_DefaultBox = nullptr;
    TQuickLabel* ShuffleLabel = nullptr;
    TVectorSlider* ShuffleSlider = nullptr;
    TSysBtn* MenuBtn = nullptr;
    TQuickLabel* FilterLabel = nullptr;
    TQuickCombo* FilterSelect = nullptr;
    TQuickPopupMenu* SSGroupMenu = nullptr;
    TMenuItem *SSFilterAddMenu = nullptr, *SSFilterDelMenu = nullptr, *SSFilterRenameMenu = nullptr;
    TVectorPanel* BottomPanel = nullptr;
    TQuickPaintBox* PosLEDPanel = nullptr;
    TQuickBtn* AddChanBtn = nullptr;
    TNumBar* TimeScroller = nullptr;
    TVectorPanel* BackWP = nullptr;

    int32_t DragInsertChanNum = -1;
    int32_t CurrentAction = 0;
    int32_t ChanFilter = -1;
    int32_t LastLedStep = -1;
    int32_t RememberedHeight = 0;
    int32_t PianoRollOpenTime = -1;
    // Lengths scaled at creation.
    int32_t RowHeight = 30, GridHeight = 30, BaseStepWidth = 16, GridMargin = 1;
    TRackColumns RackColumns;
    int32_t RackLeftWidth = 0;

    TSSGridLayout Layout;
    TSSGridRack GridRack;

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    void Resize() override;
    void Activate() override;
    void Deactivate() override;
    void WndProc(TMessage& Message) override;
    void DoMoveResize(TControl& Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void CreateWnd() override;

private:
    bool FormMouseWheel(TShiftState Shift, int32_t WheelDelta);
    void CreateDesign();
    void HookEvents();
    void RegisterDropTarget();
    TRackRow& MakeRow(TPublicChannel& C);
    void PlaceRow(TRackRow& Row, int32_t Y);
    // Every row knob draws its cap from one picture, made anew when the knobs' size changes.
    void ShareKnobImage();
    void PaintPosLEDs();
    void TopPanelMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void TopPanelMouseMove(int32_t Y);
    void BackWPMouseMove(TShiftState Shift, int32_t X, int32_t Y);
    // A pan scrolls the rows with the finger; they coast on after it lifts.
    void BackWPGesture(const TGestureEventInfo& Info);
    // A left or right press over a step grid that shows its overview.
    bool ClickOnOverview(UINT MouseMessage) const;
    void BottomPanelMouseDown(int32_t X, int32_t Y);
    void BottomPanelMouseMove(TShiftState Shift, int32_t Y);
    void FilterMenuAdd();
    void FilterMenuRename();
    void FilterMenuDelete();
    void SSGroupMenuPopup();
    bool AutoSelectLinked() const { return Layout.AutoSelectLinked; }
    int32_t StepButtonWidth() const;
    int32_t StepsPerBeat() const;
    int32_t CurrentSSLength() const;

    TStepSeqModel FModel;
    // Declared before the rows, so that it outlives their knobs.
    std::unique_ptr<TDIBmp> FKnobImage;
    TPoint FKnobImageSize{0, 0};
    std::vector<std::unique_ptr<TRackRow>> FRows;
    std::vector<TChannelSelectBtn*> FSelectButtons;
    int32_t FRowsHeight = 0;
    bool FUpdateSuspended = false;
    bool FUserMoveResize = false;
    // Height drag and footer drag: the y where they started, and the height then.
    int32_t FDragY = 0, FDragHeight = 0;
    // Panning: the content point under the mouse when it began.
    TPoint FPanAnchor{0, 0};
    std::shared_ptr<class IDropTarget> FDropTarget;
};

// The rack window of the program; nullptr before it is made and after it is freed.
extern TStepSeqForm* StepSeqForm;
