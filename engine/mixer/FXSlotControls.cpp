/*
 * Builds the ten rows of effect slot controls and keeps them matching the slots of the current
 * mixer track. CreateFXSlotControls makes the buttons and wheels with their fixed hints, tags and
 * switch handler, and has to run before UpdateFXSlotRow, which uses them without null checks.
 * UpdateFXSlotRow then writes the rack's name, colours, latency and enabled state into one row.
 * RefreshSlotButtons is the wider route for a changed slot: row, name buttons showing the same
 * rack, then the plugin list on the track's own strip.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PlugNameBtn.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr TColor SlotMenuBtnColor = TColor(0x00666553);  // RGB(53,65,66)
constexpr TColor SlotMenuFontColor = TColor(0x00E6E5D3);  // RGB(D3,E5,E6)
constexpr TColor SlotPointerColor = TColor(0x0040BCFF);   // RGB(FF,BC,40)
constexpr uint32_t MidGrey = 0x808080;
constexpr int32_t RowTowardsPanel = 208;
constexpr int32_t EmptyNameAmount = 100;
constexpr int32_t EmptyPointerAmount = 128;

// Widens byte by byte, which is right for 7-bit text only; anything above would need a real
// conversion.
std::u16string Ascii(const char* Text)
{
    std::u16string Result;
    for (; *Text; ++Text)
        Result.push_back(char16_t(*Text));
    return Result;
}

// The plugin colour made light: x 384/256, lightness held to 0.80..0.85.
uint32_t SlotTextColor(int32_t PluginColor)
{
    // The scaling comes before the clamp: a plugin colour of 0x808080 becomes 0xC0C0C0 with
    // lightness 0.75, which is then raised to 0.80. Hue and saturation are those of the scaled
    // colour.
    float H, S, L;
    ColorToHSL(ScaleColor(uint32_t(PluginColor) & 0xFFFFFF, 384) & 0xFFFFFF, H, S, L);
    return HSLToColor(H, S, std::clamp(L, 0.80f, 0.85f)) & 0xFFFFFF;
}

// Takes hue and saturation from the plugin but lightness from mid grey, so light and dark plugin
// colours give rows of similar weight. That tint is mixed with the panel colour, which is shifted
// further for a used slot (-22) than for an empty one (-16).
uint32_t SlotRowColor(int32_t PluginColor, uint32_t PanelColor, bool Used)
{
    float H, S, L, GreyH, GreyS, GreyL;
    ColorToHSL(uint32_t(PluginColor) & 0xFFFFFF, H, S, L);
    ColorToHSL(MidGrey, GreyH, GreyS, GreyL);
    const uint32_t Hued = HSLToColor(H, S, GreyL) & 0xFFFFFF;
    const uint32_t Towards = BrightenColor(PanelColor & 0xFFFFFF, Used ? -22 : -16) & 0xFFFFFF;
    return MixColors(Towards, Hued, RowTowardsPanel) & 0xFFFFFF;
}

} // namespace

// Slot counts from 0 and is shown from 1. With a latency of 441 samples at 44100 the text is "441
// samples / 10.00ms latency"; the slot number is then left out.
std::u16string FXSlotHint(int32_t Slot, int32_t Latency, int32_t SampleRate)
{
    if (Latency == 0)
        return u"|^dEffect slot " + Ascii(std::to_string(Slot + 1).c_str());
    char Text[96];
    // The lower limit of 1 keeps a sample rate of 0 from dividing by zero.
    std::snprintf(Text, sizeof Text, "^h%d samples / %.2fms latency", Latency, Latency * 1000.0 / std::max(SampleRate, 1));
    return u"|^d" + Ascii(Text);
}

// Rows are made once for all tracks. What depends on the shown track (rack pointers, name, row
// colours) is left to UpdateFXSlotRow.
void TFXForm::CreateFXSlotControls()
{
    for (int32_t I = 0; I < FXSlotCount; ++I) {
        TFXSlotControls& Row = FFXSlotControls[size_t(I)];
        Row.MenuBtn = new TQuickBtn(FPluginsPanel);
        Row.MenuBtn->SetParent(FPluginsPanel);
        Row.MenuBtn->SetColor(SlotMenuBtnColor);
        Row.MenuBtn->QuickFont().SetColor(int32_t(SlotMenuFontColor));
        Row.MenuBtn->Hint = u"|^dFX слот " + Ascii(std::to_string(I + 1).c_str()) + u" опция ";
        Row.EnableBtn = new TQuickBtn(FPluginsPanel);
        Row.EnableBtn->SetParent(FPluginsPanel);
        // The track part of the ID is 0 here, since the row belongs to no fixed track; the slot
        // and item parts are final.
        Row.EnableBtn->Tag = FXEventID(0, I, FXItemSlotEnable);
        Row.EnableBtn->Hint = u"|^b^a^^(ctrl+)0..9 ^Mute / solo";
        Row.EnableBtn->SetChecked(true);
        UseValueControlMenu(*Row.EnableBtn);
        Row.EnableBtn->SetStayDown(true);
        // The slot index is captured by value because the loop variable is gone by the time of a
        // click. Ctrl is read at the click itself; a negative GetKeyState means the key is down.
        Row.EnableBtn->OnClick = [this, I](TObject&) { FXSlotEnableBtnClick(I, GetKeyState(VK_CONTROL) < 0); };
        Row.NameBtn = new TPlugNameBtn(FPluginsPanel);
        Row.NameBtn->SetParent(FPluginsPanel);
        Row.NameBtn->SetSpacing(4);
        // The switch lies over the name button's left end and takes the clicks there.
        Row.EnableBtn->BringToFront();
        Row.MixWheel = new TVectorWheel(FPluginsPanel);
        Row.MixWheel->SetParent(FPluginsPanel);
        Row.MixWheel->SetMinMax(0, 0);
        // The range ends at unity, 12800, not at FXMaxLevel, and the default sits at that upper
        // end.
        Row.MixWheel->SetMinMax(1, FXUnityLevel);
        Row.MixWheel->SetDefaultValue(FXUnityLevel);
        Row.MixWheel->SetColorByIndex(2, SlotPointerColor);
        Row.MixWheel->Tag = FXEventID(0, I, FXItemSlotMixLevel);
        Row.MixWheel->Hint = u"|^b^aMix level";
        UseValueControlMenu(*Row.MixWheel);
    }
}

void TFXForm::UpdateFXSlotRow(int32_t Track, int32_t Slot)
{
    // Calls for other tracks are dropped, so callers may report a change without knowing which
    // track is shown. The slot range is tested here before it indexes PluginsT and the rows.
    if (Track != CurrentFXTrack() || Slot < 0 || Slot >= FXSlotCount)
        return;
    TPluginRack* Plugin = FMixer.Track(Track).PluginsT[Slot];
    if (!Plugin)
        return;
    TFXSlotControls& Row = FFXSlotControls[size_t(Slot)];
    const bool Used = Plugin->IsValid();
    const uint32_t Text = SlotTextColor(Plugin->Color);
    const uint32_t RowColor = SlotRowColor(Plugin->Color, uint32_t(FPluginsPanel->Color()), Used);
    TPlugNameBtn& Name = *Row.NameBtn;
    // The rack pointer is stored in the tags of the name and menu buttons, so the row has to be
    // updated again when the slot's rack object is replaced.
    Name.Tag = reinterpret_cast<intptr_t>(Plugin);
    // Name is a reference to the control itself, so the capture outlives this call. The rack is
    // asked for at the press instead of being captured, and a null one is ignored. Shift or the
    // middle button sets the first argument of MenuBtnMouseDown.
    Name.OnMouseDown = [this, &Name](TObject&, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        if (TPluginRack* Shown = Name.Slot()) {
            const TPoint At = Name.ClientToScreen({X, Y});
            Shown->MenuBtnMouseDown((Shift & ssShift) || Button == TMouseButton::mbMiddle, At.X, At.Y);
        }
    };
    Name.SetColor(TColor(RowColor));
    if (Used) {
        Name.SetCaption(Plugin->GetValidName(0));
        Name.QuickFont().SetColor(int32_t(Text));
    } else {
        // An empty slot's caption starts with a hair space, and its text is mixed with the row
        // colour so that it stands back from used slots.
        Name.SetCaption(u"\u200A" + Plugin->GetValidName(0));
        Name.QuickFont().SetColor(int32_t(MixColors(Text, RowColor, EmptyNameAmount) & 0xFFFFFF));
    }
    Name.Hint = FXSlotHint(Slot, Plugin->Latency, FMixer.Hosting.Mix.MixSampleRate);
    Name.Invalidate();
    Row.EnableBtn->SetChecked(Plugin->Enabled_Auto);
    Row.MenuBtn->Tag = reinterpret_cast<intptr_t>(Plugin);
    Row.MenuBtn->QuickFont().SetColor(int32_t(Text));
    Row.MixWheel->SetRailColor(TColor(RowColor));
    // The mask binds tighter than the conditional and so covers just the mixed colour; Text was
    // already masked in SlotTextColor.
    Row.MixWheel->SetColorByIndex(2, TColor(Used ? Text : MixColors(Text, RowColor, EmptyPointerAmount) & 0xFFFFFF));
    // Skipped while a song loads, when rows may be updated in bulk. UpdateFXSlotRows reaches this
    // once for each slot that has a rack.
    if (!FMixer.Hosting.Song.Loading)
        FLinks.RefreshMixerDependents();
}

void TFXForm::UpdateFXSlotRows()
{
    for (int32_t S = 0; S < FXSlotCount; ++S)
        UpdateFXSlotRow(CurrentFXTrack(), S);
}

// Matches by address, so a row is repainted only if it shows this very rack. The test of NameBtn
// allows calls before the rows exist.
void TFXForm::InvalidatePluginSlotButtons(const TPluginRack& Slot)
{
    for (const TFXSlotControls& Row : FFXSlotControls)
        if (Row.NameBtn && Row.NameBtn->Slot() == &Slot)
            Row.NameBtn->Invalidate();
}

void TFXForm::RepaintSlotList(int32_t Track)
{
    if (TMixerTrackBtn* Strip = FControls[size_t(Track)].BackBtn)
        Strip->InvalidatePlugList();
}

// Track and Slot must be valid: UpdateFXSlotRow ignores a bad slot, but the lookup after it
// indexes PluginsT directly. The strip's list is repainted even when the track is not the current
// one.
void TFXForm::RefreshSlotButtons(int32_t Track, int32_t Slot)
{
    UpdateFXSlotRow(Track, Slot);
    if (const TPluginRack* Plugin = FMixer.Track(Track).PluginsT[Slot])
        InvalidatePluginSlotButtons(*Plugin);
    RepaintSlotList(Track);
}
