/*
 * Builds the controls of the instrument sheet and of the hidden synth sheet and keeps them in step
 * with the bound channel. User input goes out through WheelChanged, which sets channel events, and
 * through FlagsChanged, which writes the envelope itself under the mixer lock; both then repaint a
 * picture. Values come back through ReadBack, RefreshEvent and ShowSwitches with FRefreshing set,
 * so that controls filled from code do not write to the channel again. FForm.EnvTargetNum picks
 * the envelope in use: per-target wheels, pictures and boxes follow it. Bind sets the channel, and
 * Refresh then shows it.
 */
#include "Units/host/engine/PluginEnvSheet.h"

#include <algorithm>
#include <cmath>

#include "Units/audio/Envelope.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickTabSelector.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/host/engine/PluginChannelControls.h"
#include "Units/host/engine/PluginEnvPictures.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoicePool.h"
#include "platform/win/PICriticalSection.h"

namespace {

struct TEnvWheelDesign {
    const char16_t* Name;
    int32_t Tag;
};

// Bound to RECEventID + 256 x target + tag.
constexpr TEnvWheelDesign EnvWheelDesigns[] = {
    {u"EnvPWheel", 4098}, {u"EnvAWheel", 4099}, {u"EnvHWheel", 4100}, {u"EnvDWheel", 4101},
    {u"EnvSWheel", 4102}, {u"EnvRWheel", 4103}, {u"EnvMAWheel", 4104}, {u"EnvATWheel", 4110},
    {u"EnvDTWheel", 4111}, {u"EnvRTWheel", 4112}};
constexpr TEnvWheelDesign LFOWheelDesigns[] = {
    {u"LFOPWheel", 4105}, {u"LFOAWheel", 4106}, {u"LFOAmtWheel", 4107}, {u"LFOSWheel", 4108}};
constexpr int32_t LFOAmountTag = 4107, LFOFirstTag = 4105, LFOLastTag = 4109;

// The built-in synth's controls (tag = offset from RECEventID), hidden, bound all the same.
constexpr int32_t KV720Tags[] = {259, 260, 261, 262, 263, 264, 265, 267, 268, 269, 270, 271, 272, 273,
                                 276, 277, 278, 279, 280, 285, 286, 287, 288, 289, 290, 291};
constexpr int32_t KV720Osc1ShapeTag = 267, KV720Osc2ShapeTag = 268, KV720SampleShape = 4;

constexpr const char16_t* EnvTargetTabs[EnvTargetCount] = {u"Панорама", u"Громкость", u"Мод X", u"Мод Y", u"Шаг"};
constexpr int32_t AmountMoveSpeeds[EnvTargetCount] = {8, 16, 16, 16, 64};
constexpr int32_t VolumeTarget = 1;
// The flag bits that the sheet's boxes own; FlagsChanged replaces these and leaves the envelope's
// other bits as they are.
constexpr uint8_t BoxFlagBits = EF_EnvTempoBased | EF_LFOTempoBased | EF_LFOGlobal;

constexpr uint32_t PictureFrame = 0xFF191F23, OtherEnvelopeColor = 0xFF3F484D;
const TColor PictureInside = TColor(0x2B2621);
constexpr float EnvLineWidth = 1.6667f, LFOLineWidth = 1.3333f, EnvDotSize = 5, OffDotScale = 0.85f;
// Each target's colour (pan, volume, mod X, mod Y, pitch); the second shade is its darker half.
constexpr TColor EnvTargetColors[EnvTargetCount] = {TColor(0x40A8E0), TColor(0x8CD2A8), TColor(0xE0A060),
                                                    TColor(0xC080E0), TColor(0x6080F0)};

// Halves the three colour bytes in one shift. The mask drops the low bit that a byte would pass to
// the one below: 0x40A8E0 gives 0x205470.
TColor DarkerShade(TColor Color) { return TColor((uint32_t(Color) >> 1) & 0x7F7F7F); }
constexpr int32_t EnvWheelSize = 36, EnvPictureWidth = 240, PictureHeight = 72;

bool IsLFOTag(int32_t Tag) { return Tag >= LFOFirstTag && Tag <= LFOLastTag; }

} // namespace

// The order matters: Layout looks up FilterPanel by name and needs both pictures, which
// CreateControls makes.
TPluginEnvSheet::TPluginEnvSheet(TPluginForm& Form) : FForm(Form)
{
    CreateControls();
    CreateKV720Controls();
    Layout();
}

// Creates a wheel, files it under its name and adds it to FBound, the list that SetTarget,
// RefreshEvent and PictureMouseDown walk.
TCustomSelector& TPluginEnvSheet::AddWheel(TControl& Parent, const std::u16string& Name, int32_t Tag, bool PerTarget)
{
    auto* W = new TVectorWheel(&FForm);
    W->SetParent(static_cast<TWinControl*>(&Parent));
    W->Tag = Tag;
    W->SetName(Name);
    FByName[Name] = W;
    FBound.push_back({W, Tag, PerTarget});
    // The handler keeps an index, not a reference: FBound still grows as wheels are added, and
    // growth can move its elements.
    const size_t Index = FBound.size() - 1;
    W->OnChange = [this, Index](TObject&) { WheelChanged(FBound[Index]); };
    UseValueControlMenu(*W);
    return *W;
}

TQuickCheckBox& TPluginEnvSheet::AddBox(TControl& Parent, const std::u16string& Name, const std::u16string& Caption)
{
    auto* Box = new TVectorCheckBox(&FForm);
    Box->SetParent(static_cast<TWinControl*>(&Parent));
    Box->SetCaption(Caption);
    Box->Tag = -1;
    Box->SetName(Name);
    FByName[Name] = Box;
    Box->OnClick = [this](TObject&) { FlagsChanged(false); };
    return *Box;
}

void TPluginEnvSheet::CreateControls()
{
    TVectorSheet& Sheet = FForm.Sheet(psIns);
    Sheet.Hint = u"|Огибающая / инструмент настройки";
    FTargetSelect = new TQuickTabSelector(&FForm);
    FTargetSelect->SetParent(&Sheet);
    FTargetSelect->SetName(u"EnvTargetSelect");
    FTargetSelect->Hint = u"|Огибающая / LFO цели";
    TStringList Tabs;
    for (const char16_t* Tab : EnvTargetTabs)
        Tabs.Add(Tab);
    FTargetSelect->SetTabs(Tabs);
    FTargetSelect->SetTabIndex(FForm.EnvTargetNum);
    FTargetSelect->OnChange = [this](TObject&) {
        if (!FRefreshing)
            SetTarget(FTargetSelect->TabIndex());
    };
    FByName[u"EnvTargetSelect"] = FTargetSelect;

    const auto MakePanel = [this, &Sheet](const std::u16string& Name) {
        auto* Panel = new TVectorPanel(&FForm);
        Panel->SetParent(&Sheet);
        Panel->SetColor(FForm.TopPanel().Color());
        Panel->SetName(Name);
        FByName[Name] = Panel;
        return Panel;
    };
    FEnvPanel = MakePanel(u"EnvPanel");
    FLFOPanel = MakePanel(u"LFOPanel");
    TCustomVectorPanel* Filter = MakePanel(u"FilterPanel");

    AddBox(*FEnvPanel, u"UseEnvBox", u"Огибающая").SetChecked(true);
    AddBox(*FEnvPanel, u"EnvTempoBox", u"Темп");
    for (const TEnvWheelDesign& D : EnvWheelDesigns)
        AddWheel(*FEnvPanel, D.Name, D.Tag, true);
    AddBox(*FLFOPanel, u"LFOTempoBox", u"Темп");
    AddBox(*FLFOPanel, u"LFOGlobalBox", u"Глобальный");
    for (const TEnvWheelDesign& D : LFOWheelDesigns)
        AddWheel(*FLFOPanel, D.Name, D.Tag, true);
    FShapeSelect = new TSelector(&FForm);
    FShapeSelect->SetParent(FLFOPanel);
    FShapeSelect->SetName(u"LFOShapeSelect");
    FShapeSelect->SetNumCols(3);
    FShapeSelect->SetMax(2);
    TStringList ShapeHints;
    for (const char16_t* Hint : {u"синус", u"треугольник", u"пульс"})
        ShapeHints.Add(Hint);
    FShapeSelect->SetHints(ShapeHints);
    FShapeSelect->OnChange = [this](TObject&) { FlagsChanged(true); };
    FByName[u"LFOShapeSelect"] = FShapeSelect;

    auto& Type = AddWheel(*Filter, u"FTypeSelect", CI_FType, false);
    Type.Hint = u"|Тип фильтра";
    AddWheel(*Filter, u"FCutWheel", CI_FCut, false).Hint = u"|^b^aФильтр частот (модуляция X)";
    AddWheel(*Filter, u"FResWheel", CI_FRes, false).Hint = u"|^b^aФильтр полосы пропускания (модуляция Y)";

    const auto MakePicture = [this](TCustomVectorPanel& Panel, const std::u16string& Name) {
        auto* Picture = new TQuickPaintBox(&FForm);
        Picture->SetParent(&Panel);
        Picture->SetName(Name);
        FByName[Name] = Picture;
        Picture->OnMouseDown = [this, Picture](TObject&, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
            PictureMouseDown(*Picture, Button == TMouseButton::mbLeft, X, Y);
        };
        Picture->OnMouseMove = [this](TObject&, TShiftState Shift, int32_t, int32_t Y) {
            if (FDragged) {
                // The movement is turned round so that dragging up counts as positive: from y 50
                // to 45 gives DragBy(5). FDragY then moves on, which makes each call a step from
                // the last position.
                FDragged->DragBy(FDragY - Y, Shift);
                FDragY = Y;
            }
        };
        Picture->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { FDragged = nullptr; };
        return Picture;
    };
    FEnvPicture = MakePicture(*FEnvPanel, u"EnvVisual");
    FEnvPicture->OnPaint = [this](TObject&) { PaintEnvelope(); };
    FLFOPicture = MakePicture(*FLFOPanel, u"LFOVisual");
    FLFOPicture->OnPaint = [this](TObject&) { PaintLFO(); };
}

void TPluginEnvSheet::CreateKV720Controls()
{
    TVectorSheet& Sheet = FForm.Sheet(psKV720);
    auto* Label = new TVectorPanel(&FForm);
    Label->SetParent(&Sheet);
    Label->SetName(u"KV720Label");
    Label->SetCaption(u"This built-in synth is obsolete: use a newer instrument for new projects.");
    Label->SetBounds(4, 4, 600, 24);
    FByName[u"KV720Label"] = Label;
    // The tag's three digits end the name, so 259 becomes KV720_259. The wheels stay hidden but
    // are in FBound, so SetTarget and RefreshEvent reach them too.
    for (int32_t Tag : KV720Tags)
        AddWheel(Sheet, u"KV720_" + std::u16string(1, char16_t(u'0' + Tag / 100)) +
                            char16_t(u'0' + Tag / 10 % 10) + char16_t(u'0' + Tag % 10),
                 Tag, false)
            .SetVisible(false);
}

// Rows of fixed cells: targets on top, then the envelope, the LFO and the filter panels.
void TPluginEnvSheet::Layout()
{
    FTargetSelect->SetBounds(4, 2, 400, 20);
    int32_t Y = 24;
    for (TCustomVectorPanel* Panel : {FEnvPanel, FLFOPanel, static_cast<TCustomVectorPanel*>(FByName.at(u"FilterPanel"))}) {
        Panel->SetBounds(0, Y, 720, PictureHeight + 8);
        Y += PictureHeight + 8;
        int32_t Left = 4;
        for (int32_t I = 0; I < Panel->ControlCount(); ++I) {
            TControl& C = *Panel->Controls(I);
            // The picture is left out of the row and set after it, where Left has ended. On the
            // LFO panel two boxes, four wheels and the shape cells bring Left to 4 + 2 * 76 + 5 *
            // 40 = 356.
            if (&C == FEnvPicture || &C == FLFOPicture)
                continue;
            const int32_t W = dynamic_cast<TQuickCheckBox*>(&C) ? 2 * EnvWheelSize : EnvWheelSize;
            C.SetBounds(Left, 4, W, EnvWheelSize);
            Left += W + 4;
        }
        for (TQuickPaintBox* Picture : {FEnvPicture, FLFOPicture})
            if (Picture->Parent() == Panel)
                Picture->SetBounds(Left, 4, EnvPictureWidth, PictureHeight);
    }
}

TControl* TPluginEnvSheet::ControlByName(const std::u16string& Name) const
{
    const auto It = FByName.find(Name);
    return It == FByName.end() ? nullptr : It->second;
}

// The channel's item number: tag 4099 with target 2 gives 4099 + 512 = 4611. The result changes
// with FForm.EnvTargetNum, so that has to be set before the wheels are read.
int32_t TPluginEnvSheet::Item(const TBound& B) const
{
    return B.PerTarget ? B.Tag + 256 * FForm.EnvTargetNum : B.Tag;
}

// Null without a channel or its sample, as the envelopes are kept in the sample. Target is not
// checked here and must lie in 0 to EnvTargetCount - 1.
TEnvelope* TPluginEnvSheet::Envelope(int32_t Target) const
{
    return FChannel && FChannel->WAVSample ? &FChannel->WAVSample->Envelopes.Env[Target] : nullptr;
}

// Takes a user's move of a wheel to the channel event. While FRefreshing is set the change came
// from code and is ignored.
void TPluginEnvSheet::WheelChanged(const TBound& B)
{
    if (FRefreshing || !FChannel)
        return;
    // Moving an envelope wheel switches a disabled envelope on. OnClick is called by hand so that
    // FlagsChanged can store Enabled before the event is set below.
    auto& UseEnv = static_cast<TQuickCheckBox&>(*FByName.at(u"UseEnvBox"));
    if (B.PerTarget && !IsLFOTag(B.Tag) && !UseEnv.Checked()) {
        UseEnv.SetChecked(true);
        UseEnv.OnClick(UseEnv);
    }
    SetEventValue(FChannel->RECEventID + Item(B), B.Control->Value(), UserChangeFlags);
    (IsLFOTag(B.Tag) ? FLFOPicture : FEnvPicture)->Invalidate();
    // The sample shape plays the channel's sample: without one, the user picks it.
    const bool OscShape = B.Tag == KV720Osc1ShapeTag || B.Tag == KV720Osc2ShapeTag;
    if (OscShape && B.Control->Value() == KV720SampleShape && (!FChannel->WAVSample || FChannel->WAVSample->IsEmpty()))
        FForm.Links().OpenSampleDialog(*FChannel);
}

// Fits a wheel's range, default and hint to its channel item, then reads the value for wheels that
// do not depend on the target. Needs a bound channel; SetTarget tests that.
void TPluginEnvSheet::ReadBack(const TBound& B)
{
    TEventControl C;
    if (ChannelEventControl(Item(B), FChannel->ChanType, FChannel->PitchRange, 0, C)) {
        B.Control->SetMin(C.Min);
        B.Control->SetMax(C.Max);
        B.Control->SetDefaultValue(C.Default);
        // The filter wheels keep the hint set at creation. A per-target wheel takes a new one each
        // time, since its item changes with the target.
        if (B.Control->Hint.empty() || B.PerTarget)
            B.Control->Hint = u"|" + std::u16string(C.Name);
    }
    // The current target's values come with the channel's refresh of its envelope controls.
    if (B.PerTarget)
        return;
    const int32_t Value = SetEventValue(FChannel->RECEventID + Item(B), 0, RefreshReadFlags);
    if (Value != NoEventID)
        B.Control->SetValue(Value);
}

void TPluginEnvSheet::Refresh()
{
    if (FChannel)
        SetTarget(FForm.EnvTargetNum);
}

// Stores the target first, since Item builds the event numbers from it, then sets up the controls,
// reads the channel and repaints. FRefreshing stays on throughout. Its old value is put back, not
// false, so calls can nest.
void TPluginEnvSheet::SetTarget(int32_t Target)
{
    FForm.EnvTargetNum = std::clamp(Target, 0, EnvTargetCount - 1);
    const int32_t T = FForm.EnvTargetNum;
    const bool Was = FRefreshing;
    FRefreshing = true;
    FTargetSelect->SetTabIndex(T);
    // Target 0 shows no envelope panel; PaintEnvelope likewise starts the other envelopes at
    // target 1.
    FEnvPanel->SetVisible(T != 0);
    FByName.at(u"EnvMAWheel")->SetVisible(T != VolumeTarget);
    static_cast<TCustomWheel&>(*FByName.at(u"EnvRTWheel")).SetPauseSteps({});
    for (const char16_t* Name : {u"EnvMAWheel", u"LFOAmtWheel"})
        static_cast<TCustomWheel&>(*FByName.at(Name)).SetMoveSpeed(AmountMoveSpeeds[T]);
    if (FChannel) {
        for (const TBound& B : FBound)
            ReadBack(B);
        FChannel->UpdateEnvControls();
    }
    ShowTargetColor(T);
    FEnvPicture->Invalidate();
    FLFOPicture->Invalidate();
    FRefreshing = Was;
}

// Colours the per-target wheels, the shape cells and the selector, and keeps the colour for the
// pictures, so it runs before they are repainted. The cast holds because AddWheel, which alone
// fills FBound, makes TVectorWheel objects.
void TPluginEnvSheet::ShowTargetColor(int32_t Target)
{
    FEnvColor = EnvTargetColors[Target];
    FEnvShade = DarkerShade(FEnvColor);
    for (const TBound& B : FBound)
        if (B.PerTarget) {
            auto& Wheel = static_cast<TVectorWheel&>(*B.Control);
            Wheel.SetColor(FEnvShade);
            Wheel.SetGearOutColor(FEnvColor);
        }
    FShapeSelect->QuickFont().SetColor(int32_t(FEnvColor));
    FTargetSelect->SetTextPressedColor(FEnvColor);
}

// Looks for the wheel whose current item matches. An item of another target matches none: with
// target 1 shown, the attack wheel answers to 4355 and not to 4099.
bool TPluginEnvSheet::RefreshEvent(int32_t Item, int32_t Value)
{
    for (const TBound& B : FBound)
        if (this->Item(B) == Item) {
            const bool Was = FRefreshing;
            FRefreshing = true;
            B.Control->SetValue(Value);
            FRefreshing = Was;
            return true;
        }
    return false;
}

// FRefreshing keeps FlagsChanged from writing while the boxes and cells are set one by one; a
// write halfway would store a mix of old and new switches.
void TPluginEnvSheet::ShowSwitches(const TEnvSwitches& Switches)
{
    const bool Was = FRefreshing;
    FRefreshing = true;
    const auto Check = [this](const char16_t* Name, bool On) {
        static_cast<TQuickCheckBox&>(*FByName.at(Name)).SetChecked(On);
    };
    Check(u"UseEnvBox", Switches.UseEnv);
    Check(u"EnvTempoBox", Switches.EnvTempo);
    Check(u"LFOTempoBox", Switches.LFOTempo);
    Check(u"LFOGlobalBox", Switches.LFOGlobal);
    FShapeSelect->SetValue(Switches.LFOShape);
    FRefreshing = Was;
}

void TPluginEnvSheet::FlagsChanged(bool ShapeChanged)
{
    // Null also when no channel is bound, so past the test below FChannel can be used.
    TEnvelope* Env = Envelope(FForm.EnvTargetNum);
    if (FRefreshing || !Env)
        return;
    const auto On = [this](const char16_t* Name) { return static_cast<TQuickCheckBox&>(*FByName.at(Name)).Checked(); };
    {
        // The lock covers the whole change, so a holder of MixLock sees no envelope with new flags
        // and old rates.
        TPICriticalSectionLock Lock(FChannel->Hosting.Mix.MixLock);
        const bool WasOn = Env->Enabled;
        Env->Enabled = On(u"UseEnvBox");
        uint8_t Flags = Env->Flags & ~BoxFlagBits;
        if (On(u"EnvTempoBox"))
            Flags |= EF_EnvTempoBased;
        if (On(u"LFOTempoBox"))
            Flags |= EF_LFOTempoBased;
        if (On(u"LFOGlobalBox"))
            Flags |= EF_LFOGlobal;
        Env->Flags = Flags;
        Env->LFOShape = FShapeSelect->Value();
        ComputeEnvelopeRates(*Env);
        RegisterTempoSyncedEnvelope(*Env);
        if (FForm.EnvTargetNum == VolumeTarget && WasOn && !Env->Enabled)
            ResetReleasedVoices();
    }
    (ShapeChanged ? FLFOPicture : FEnvPicture)->Invalidate();
    FChannel->Hosting.Posts.SetProjectChanged();
}

// Without a volume envelope a released voice would stay silent or end: it starts its envelope
// anew. Under the mixer lock.
void TPluginEnvSheet::ResetReleasedVoices()
{
    // These are the voices of the whole mixer; comparing the sample picks out those of this
    // channel.
    TVoicePool<TMixVoice>& Voices = *FChannel->Hosting.Mix.Voices;
    for (int32_t I = 0; I < Voices.Count(); ++I) {
        TMixVoice& V = *Voices.Get(I);
        TEnvelopeParams& State = V.EnvParams[etVolume];
        if (V.WAVSample == FChannel->WAVSample.get() && State.Mode > 5)
            State = TEnvelopeParams{};
    }
}

// Picks the wheel to drag. On the LFO picture that is the amount, whatever the button; on the
// envelope it is the stage under X, the left button taking its time and another its tension.
void TPluginEnvSheet::PictureMouseDown(TQuickPaintBox& Picture, bool Left, int32_t X, int32_t Y)
{
    const TEnvelope* Env = Envelope(FForm.EnvTargetNum);
    if (!Env)
        return;
    int32_t Tag = LFOAmountTag;
    if (&Picture == FEnvPicture)
        Tag = EnvZoneTag(EnvX(*Env, Picture.Width()), X, !Left);
    FDragged = nullptr;
    // The list holds a per-target wheel for LFOAmountTag and for each tag EnvZoneTag returns, so
    // FDragged is set after the loop. A new zone tag needs a wheel too.
    for (const TBound& B : FBound)
        if (B.PerTarget && B.Tag == Tag)
            FDragged = static_cast<TCustomWheel*>(B.Control);
    FDragY = Y;
    FDragged->InitDragPos();
}

// The picture's frame and inside; the DIB to draw on, or nullptr while it has none.
TDIB* TPluginEnvSheet::FramedPicture(TQuickPaintBox& Picture) const
{
    TDIB* DIB = Picture.QuickCanvas().FDIB;
    if (!DIB)
        return nullptr;
    const TRect R{0, 0, Picture.Width(), Picture.Height()};
    DIB->FillRect(R, PictureFrame, 256);
    DIB->FillRect({1, 1, R.Right - 1, R.Bottom - 1}, OpaqueFromTColor(uint32_t(PictureInside)), 256);
    return DIB;
}

void TPluginEnvSheet::PaintEnvelope()
{
    TDIB* DIB = FramedPicture(*FEnvPicture);
    // One test serves all targets: whether Envelope is null depends on the channel and its sample,
    // so Draw can use it for the other targets below.
    if (!DIB || !Envelope(FForm.EnvTargetNum))
        return;
    // Inside the frame by the line's half width.
    const double Margin = 1 + EnvLineWidth / 2;
    const double W = FEnvPicture->Width() - 2 * Margin, H = FEnvPicture->Height() - 2 * Margin;
    const auto Draw = [&](int32_t Target, uint32_t Color, float DotSize) {
        const TEnvelope& Env = *Envelope(Target);
        // Volume uses the full height. The others use the share of ModAmt in its range without its
        // sign, so a negative amount draws the same line as a positive one.
        const double Scale = Target == VolumeTarget ? 1.0 : std::abs(Env.ModAmt) / double(EnvelopeAmountRange(Target));
        const TEnvelopeLine Line = EnvelopeLine(Env, W, H, Scale);
        for (size_t I = 1; I < Line.Points.size(); ++I) {
            const TPicturePoint &A = Line.Points[I - 1], &B = Line.Points[I];
            DIB->DrawLineEx_A(float(Margin + A.X), float(Margin + A.Y), float(Margin + B.X), float(Margin + B.Y),
                              EnvLineWidth / 2, Color, 0, 1);
        }
        if (DotSize > 0)
            for (const TPicturePoint& P : Line.Ends)
                DIB->DrawCircle_A(float(Margin + P.X), float(Margin + P.Y), 0, DotSize / 2, Color, 1);
    };
    // The other enabled envelopes go first, without dots, so that the current one lies on top.
    for (int32_t T = 1; T < EnvTargetCount; ++T)
        if (T != FForm.EnvTargetNum && Envelope(T)->Enabled)
            Draw(T, OtherEnvelopeColor, 0);
    // A disabled envelope is still drawn; its dots shrink from 5 to 4.25.
    const bool On = Envelope(FForm.EnvTargetNum)->Enabled;
    Draw(FForm.EnvTargetNum, OpaqueFromTColor(uint32_t(FEnvColor)), On ? EnvDotSize : EnvDotSize * OffDotScale);
}

void TPluginEnvSheet::PaintLFO()
{
    TDIB* DIB = FramedPicture(*FLFOPicture);
    const TEnvelope* Env = Envelope(FForm.EnvTargetNum);
    if (!DIB || !Env)
        return;
    const int32_t W = FLFOPicture->Width(), H = FLFOPicture->Height();
    TRect Kept;
    // The clip keeps the line off the frame. SaveClipR comes after the early return, so it is
    // matched by RestoreClipR.
    DIB->SaveClipR(Kept);
    DIB->MergeClipR(1, 1, W - 1, H - 1, 3);
    // The line is built for the inside and shifted by 1 when drawn. At 144 pixels per inch the
    // density is 1.5, which stretches the LFO's delay, fade and cycle by that much.
    const std::vector<TPicturePoint> Points =
        LFOPoints(*Env, FForm.EnvTargetNum, W - 2, H - 2, LFOLineWidth, FForm.CanvasPPI() / 96.0);
    const uint32_t Color = OpaqueFromTColor(uint32_t(FEnvColor));
    for (size_t I = 1; I < Points.size(); ++I)
        DIB->DrawLineEx_A(float(1 + Points[I - 1].X), float(1 + Points[I - 1].Y), float(1 + Points[I].X),
                          float(1 + Points[I].Y), LFOLineWidth / 2, Color, 0, 1);
    DIB->RestoreClipR(Kept, 3);
}
