/*
 * Brings the controls of one mixer strip in line with its track's state. UpdateFXTrackPanel first
 * settles the strip's body colour through StripBottomColor, then derives the tints of slider,
 * wheels and send button from it, and last sets values, captions and hints. Data flows from the
 * track to the controls only. The hint builders depend on nothing but their arguments.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/DIBmp.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"

#include <cstdio>

namespace {

// These shifts work on the whole 32-bit colour at once. Added to 0xFF404040 this one gives
// 0xFF473C3C; subtracting InputShift from the same grey gives 0xFF3C3C45.
constexpr uint32_t ArmedShift = 0x0006FBFC;  // red 7 up, green and blue 4 down, by the carries
constexpr uint32_t InputShift = 0x000403FB;  // subtracted: red 4 down, green 4 and blue 5 up
constexpr int32_t CurrentStripScale = 284;
constexpr int32_t SendExtraAmount = 24;

// Format must take exactly one double; integer arguments are converted by the parameter, hence
// "%.0f" for counts. Output beyond 31 characters is cut.
std::u16string AsciiNumber(const char* Format, double Value)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, Format, Value);
    std::u16string Result;
    for (const char* C = Text; *C; ++C)
        Result.push_back(char16_t(*C));
    return Result;
}

// A slot counts if it has a rack and that rack is valid; null entries add nothing.
int32_t UsedSlotCount(const TFXTrack& T)
{
    int32_t Used = 0;
    for (const TPluginRack* Slot : T.PluginsT)
        Used += Slot && Slot->IsValid();
    return Used;
}

} // namespace

uint32_t TFXForm::StripBottomColor(int32_t Track, uint32_t PanelColor) const
{
    const TFXTrack& T = FMixer.Track(Track);
    uint32_t Color;
    // An armed track or one with an input shows the panel colour with its shift even in colourful
    // mode, so the state is not hidden by the track's own colour. Both shifts apply if both states
    // hold.
    if (FMixer.Options.ColorfulMixer == 0 || T.RecEnabled || T.InputChanNum >= 0) {
        Color = OpaqueFromTColor(PanelColor);
        if (T.RecEnabled)
            Color += ArmedShift;
        if (T.InputChanNum >= 0)
            Color -= InputShift;
        // A carry out of red or a borrow from the top byte would change the alpha, so it is set to
        // opaque again.
        Color |= 0xFF000000;
    } else {
        Color = OpaqueFromTColor(FMixer.FXTrackStripColor(T.Color) & 0xFFFFFF);
    }
    // Done last, so the current track stands out whichever base colour was chosen.
    if (Track == CurrentFXTrack())
        Color = ScaleColor(Color, CurrentStripScale);
    return Color;
}

// Two used slots give "|^^ 2 effects^" before the fixed part; with none the count is left out.
std::u16string TFXForm::PluginsBtnHint(int32_t Used)
{
    std::u16string Hint = u"|";
    if (Used > 0)
        Hint += u"^^ " + AsciiNumber("%.0f", Used) + u" effect" + (Used > 1 ? u"s" : u"") + u"^";
    return Hint + u"^dEnable effect slots / view editors";
}

std::u16string TFXForm::DelBtnHint(float DelayMS)
{
    std::u16string Hint = u"|";
    if (DelayMS != 0)
        Hint += u"^^" + AsciiNumber("%.2f", DelayMS) + u"ms^";
    return Hint + u"Компенсация задержки трека";
}

std::u16string TFXForm::RecBtnHint(const TFXTrack& T)
{
    if (!T.RecEnabled)
        return u"|^dЗаписать в браузер";
    // The stored name is UTF-8 and may carry a path, of which the hint shows the file name alone.
    return u"|^dЗапись в : " + ExtractFileName(Utf8ToUtf16(T.RecWAVFileName));
}

void TFXForm::UpdateFXTrackPanel(int32_t Track, int32_t /*Flags*/)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    // A track without a strip has nothing to update. The other controls are tested one by one, as
    // a strip may lack some of them.
    if (!C.BackBtn)
        return;
    const TFXTrack& T = FMixer.Track(Track);
    TMixerTrackBtn& Strip = *C.BackBtn;
    Strip.Invalidate();
    if (C.MuteBtn)
        C.MuteBtn->SetChecked(T.Enabled);
    if (C.FlipYBtn)
        C.FlipYBtn->SetChecked(T.FlipY);
    if (C.RevSBtn)
        C.RevSBtn->SetChecked(T.ReverseStereo);
    const uint32_t PanelColor = Strip.Parent() ? uint32_t(Strip.Parent()->Color()) : uint32_t(Color());
    // Must precede the control colours below, which are all derived from BottomColor.
    Strip.BottomColor = StripBottomColor(Track, PanelColor);
    // The controls take the body colour in the other byte order.
    const uint32_t ControlColor = BrightenColor(SwapRB(Strip.BottomColor) & 0xFFFFFF, T.Enabled ? 0 : 4);
    // Mixed in the strip's byte order, then swapped back for the button.
    if (C.SendBtn)
        C.SendBtn->SetExtraColor(TColor(SwapRB(MixColors(OpaqueFromTColor(uint32_t(C.SendBtn->Color())), Strip.BottomColor,
                                                          SendExtraAmount)) & 0xFFFFFF));
    if (C.VolSlider) {
        C.VolSlider->SetRailColor(TColor(ControlColor));
        C.VolSlider->SetColorByIndex(2, TColor(BrightenColor(ControlColor, 16)));
        // Selection wins over the enabled state, so a selected muted track still gets image 0. If
        // that image is absent, the slider keeps the one it has.
        const size_t Image = T.Selected ? 0 : T.Enabled ? 1 : 2;
        if (FFaderImages[Image])
            C.VolSlider->SetImageCache(FFaderImages[Image].get(), icAtRest);
        C.VolSlider->SetValue(T.Vol);
    }
    for (TVectorWheel* Wheel : std::initializer_list<TVectorWheel*>{C.PanWheel, C.SSWheel, C.SendWheel})
        if (Wheel)
            Wheel->SetRailColor(TColor(BrightenColor(ControlColor, -4)));
    if (C.PanWheel)
        C.PanWheel->SetValue(T.Pan);
    if (C.SSWheel)
        C.SSWheel->SetValue(T.StereoSep);
    if (C.RecBtn) {
        C.RecBtn->SetChecked(T.RecEnabled);
        C.RecBtn->SetCaption(T.RecEnabled ? u"\uF096" : u"\uF095");
        C.RecBtn->Hint = RecBtnHint(T);
    }
    if (C.PluginsBtn) {
        const int32_t Used = UsedSlotCount(T);
        // With no used slot the button is both disabled and unchecked, even if EnablePlugins is
        // set.
        C.PluginsBtn->SetEnabled(Used > 0);
        C.PluginsBtn->SetChecked(Used > 0 && T.EnablePlugins);
        C.PluginsBtn->Hint = PluginsBtnHint(Used);
    }
    if (C.DelBtn) {
        // Manual delay is locked while AutoPDC is on, but the check mark and hint still report
        // DelayMS.
        C.DelBtn->SetEnabled(!FMixer.Options.AutoPDC);
        C.DelBtn->SetChecked(T.DelayMS != 0);
        C.DelBtn->Hint = DelBtnHint(T.DelayMS);
    }
}
