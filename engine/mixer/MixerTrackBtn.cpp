/*
 * Turns the mouse on a mixer strip into hints, slot actions, menus, track selection and changes of
 * the current track. A left press on the upper part, outside the slots, sets StripDragState to 1
 * and replays itself as a move; DragOver then settles the kind of drag and applies it to the strip
 * under the mouse, until MouseUp puts the state back to 0. The state is shared by all strips,
 * while Track() stays the strip that received the press.
 */
#include "engine/mixer/MixerTrackBtn.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/AnimationSettings.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TMixerTrackBtn::TMixerTrackBtn(TComponent* AOwner) : TQuickGraphicControl(AOwner) { SetTransparent(false); }

TPluginRack* TMixerTrackBtn::GetSlotAt(TPoint P) const
{
    if (!PtInRect(PlugListR, P) || MiniPlugins.empty())
        return nullptr;
    // With the list at Top 100 and rows 12 high, Y 130 gives 30 / 12 = row 2, the third slot. A
    // height of 0 is raised to 1 so that the division holds.
    const int32_t Row = std::clamp((P.Y - PlugListR.Top) / std::max(SlotRowHeight, 1), 0, 9);
    return Row < int32_t(MiniPlugins.size()) ? MiniPlugins[size_t(Row)] : nullptr;
}

std::u16string TMixerTrackBtn::HintAt(TPoint P) const
{
    if (!FXForm)
        return {};
    TMixerTracks& Mixer = FXForm->Mixer();
    const int32_t T = Track();
    const TRect& M = FXForm->Controls(T).MeterR;
    std::u16string Value;
    if (PtInRect(M, P) && (T == CurrentFXTrackView || !Mixer.Options.WaveformView)) {
        const int32_t Kind = T == CurrentFXTrackView ? CurrentMeter : NormalMeter;
        const float Y = float(std::clamp(P.Y - M.Top, 0, M.Bottom - M.Top));
        const double Level = FXForm->Meters().MeterYToLevel(Kind, Y);
        char Text[64];
        // A level of 0.5 reads as -6.02dB and 0.50; the absolute value keeps a negative level out
        // of the logarithm.
        std::snprintf(Text, sizeof Text, "%.2fdB  %.2f", 20 * std::log10(std::fabs(Level)), Level);
        for (const char* C = Text; *C; ++C)
            Value.push_back(char16_t(*C));
    } else if (const TPluginRack* Slot = GetSlotAt(P)) {
        Value = Slot->GetValidName(0);
        if (Slot->LastPluginError != 0)
            Value = u"\uE5A0" + Value + u"\uE5FF";
    }
    return u"^d^^" + Value + u"^" + GetFXTrackName(Mixer.Hosting, T, false);
}

void TMixerTrackBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (!FXForm) {
        TQuickGraphicControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    TFXForm& Form = *FXForm;
    const TMixerLayout& L = Form.Layout();
    const int32_t T = Track();
    const bool Middle = Button == TMouseButton::mbMiddle;
    // A middle press near the top edge, or from the pan centre down, pans the whole panel and
    // skips the base class; elsewhere it goes on to the code below.
    if (Middle && (Y <= std::min(LabelR.Top, L.LabelHeight) || Y >= L.PanCentreY)) {
        if (auto* Panel = dynamic_cast<TCustomVectorPanel*>(Parent()))
            Panel->ForwardPanning(*this, Button, Shift, X, Y);
        return;
    }
    if (TPluginRack* Slot = GetSlotAt({X, Y})) {
        if (Form.CurrentFXTrack() != T)
            Form.SetCurrentFXTrack(T, 1);
        if (Button == TMouseButton::mbRight)
            Form.Links().PopupPluginMenu(*Slot, ClientToScreen({PlugListR.Right, Y}));
        else if (Button == TMouseButton::mbLeft && Slot->IsValid()) {
            if (Shift & ssShift)
                Form.SlotControls(Slot->Index).EnableBtn->Click();
            else
                Slot->ShowEditor(-1);
        }
    } else {
        // The replayed move makes this strip current or starts a selection at once, without
        // waiting for the mouse to move. A state above 2 means a selection drag, which skips the
        // naming prompt and the base class below.
        if (Button == TMouseButton::mbLeft && Y <= std::max(PlugListR.Top, L.PanCentreY)) {
            StripDragState = 1;
            MouseMove(Shift, X, Y);
            if (StripDragState > 2)
                return;
        }
        if (Button == TMouseButton::mbRight) {
            Form.SetCurrentFXTrack(T, 7);
            Form.PopupEffectsMenu(ClientToScreen({Width(), 0}), true);
        }
        if (((Shift & ssShift) || Middle) && !(Shift & ssCtrl) && T != CurrentFXTrackView) {
            Form.SetCurrentFXTrack(T, 7);
            // Shift with the middle button gives mode 2; Shift or the middle button alone gives 0.
            const int32_t Mode = (Shift & ssShift) && (Middle || (Shift & ssMiddle)) ? 2 : 0;
            const TPoint At = ClientToScreen({Width(), (LabelR.Top + LabelR.Bottom) / 2});
            SetMouseCapture(false);
            Form.Mixer().PromptFXTrackName(T, At.X, At.Y, Mode);
        }
    }
    TQuickGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TMixerTrackBtn::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (FXForm) {
        if (StripDragState <= 0)
            FXForm->Mixer().Hosting.Links.ShowHint(HintAt({X, Y}));
        else
            DragOver(Shift, X);
    }
    TQuickGraphicControl::MouseMove(Shift, X, Y);
}

void TMixerTrackBtn::DragOver(TShiftState Shift, int32_t X)
{
    TFXForm& Form = *FXForm;
    // X is relative to the pressed strip and may lie outside it: Left 200 and X -30 give 170 in
    // the panel, a strip further left.
    const int32_t PanelX = Left() + X;
    int32_t Target = -1;
    for (int32_t T = 0; T < FXTrackCount && Target < 0; ++T) {
        const TMixerTrackBtn* Strip = Form.Controls(T).BackBtn;
        if (Strip && Strip->Parent() == Parent() && PanelX >= Strip->Left() && PanelX < Strip->Left() + Strip->Width())
            Target = T;
    }
    if (Target < 0)
        return;
    TMixerTracks& Mixer = Form.Mixer();
    // Only the first step picks the kind of drag, so pressing or releasing keys later does not
    // change it.
    if (StripDragState == 1) {
        if (Shift & (ssCtrl | ssDouble)) {
            if ((Shift & ssCtrl) && (Shift & ssDouble) && Target != CurrentFXTrackView && !(Shift & (ssTouch | ssPen))) {
                Form.SelectFXTrackGroup(Target, 1);
                StripDragState = 0;
                SetMouseCapture(false);
                return;
            }
            if (Shift & ssShift) {
                // The target's own state decides: a selected track gives 3 and the drag deselects,
                // an unselected one gives 4 and the drag selects.
                StripDragState = 4 - int32_t(Mixer.Track(Target).Selected);
            } else {
                Form.DeselectAllFXTracks();
                if (Form.CurrentFXTrack() != Target)
                    Form.SetCurrentFXTrack(Target, 1);
                StripDragState = 4;
            }
        } else {
            StripDragState = 2;
        }
    }
    const bool Scroll = FancyAnimationsLevel > 0;
    if (StripDragState >= 3) {
        const bool Select = StripDragState == 4;
        // The whole range from the pressed strip to the target is set on each move, so a fast
        // mouse skips no strip: pressed on 5 and now over 3 sets 3, 4 and 5. Tracks the mouse has
        // moved back from keep what they got.
        for (int32_t T = std::min(Track(), Target); T <= std::max(Track(), Target); ++T)
            if (Form.Controls(T).BackBtn && Form.Controls(T).BackBtn->Parent() == Parent())
                Form.SelectFXTrack(T, Select);
        if (Scroll)
            Form.AutoScrollFXTrack(Target);
    } else if (StripDragState == 2 && Form.CurrentFXTrack() != Target) {
        Form.SetCurrentFXTrack(Target, Scroll ? 1 : 0);
    }
}

void TMixerTrackBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    StripDragState = 0;
    TQuickGraphicControl::MouseUp(Button, Shift, X, Y);
}
