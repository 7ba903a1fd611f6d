// The strips', meters' and slot name buttons' looks as reviewed once and kept, with the real
// fonts. Each golden is a sheet of cases side by side, 2 pixels apart.
#include "FXFormFixture.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBGolden.h"
#include "engine/mixer/PlugNameBtn.h"
#include "engine/mixer/PluginRacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Paints mixer strips, level meters and slot name buttons into bitmaps and compares them with
// stored pictures. The strip tests write track data and options first, then RenderStrip refreshes
// the strip before it is painted; the meter test draws with a TFXMeters of its own instead of the
// form's. A test that gathers several pictures joins them through Sheet, so the order in which
// they are pushed is the order from left to right in the golden.
constexpr uint32_t SheetBack = 0xFF000000;

// Each part adds its width plus a gap, and the last gap is taken off: three parts 10 wide give 36
// - 2 = 34. Parts align at the top, so below a shorter one the background shows.
std::unique_ptr<TDIB> Sheet(const std::vector<std::unique_ptr<TDIB>>& Parts)
{
    int32_t W = 0, H = 0;
    for (const auto& P : Parts) {
        W += P->Width() + 2;
        H = std::max(H, P->Height());
    }
    // Without parts W - 2 would be -2, so the width is held at 1 or more.
    auto S = std::make_unique<TDIB>(std::max(W - 2, 1), H, 32, true);
    S->FillRect(TRect{0, 0, S->Width(), H}, SheetBack, 256);
    int32_t X = 0;
    for (const auto& P : Parts) {
        P->DrawPart(*S, X, 0, TRect{0, 0, P->Width(), P->Height()});
        X += P->Width() + 2;
    }
    return S;
}

class FXStripGoldens : public TFXFormFixture {
protected:
    FXStripGoldens() : TFXFormFixture(TKitFonts::Real)
    {
        Form->SetBounds(0, 0, 980, 420);
        Kit.Pump();
        Mixer.Options.ColorfulMixer = 0;
    }
    // Track fields are written straight into Mixer, so the panel is updated first to bring them
    // into the controls.
    std::unique_ptr<TDIB> RenderStrip(int32_t T)
    {
        Form->UpdateFXTrackPanel(T, 26);
        return Kit.Render(*Form->Controls(T).BackBtn);
    }
    // The option has to be set before the rebuild, which takes no mode of its own.
    void ViewMode(int32_t Mode)
    {
        Mixer.Options.FXViewMode = Mode;
        Form->RebuildTracksPanels();
    }
};

TEST_F(FXStripGoldens, OneStripPerViewMode)
{
    Mixer.Track(5).Name = u"Drums";
    Mixer.Track(5).Color = 0x4060A0;
    std::vector<std::unique_ptr<TDIB>> Parts;
    for (int32_t Mode = 0; Mode <= 5; ++Mode) {
        ViewMode(Mode);
        Parts.push_back(RenderStrip(5));
    }
    ExpectDIBGolden(*Sheet(Parts), VN_TEST_DATA "/MixerStripModes.png", 0);
}

TEST_F(FXStripGoldens, StripStates)
{
    ViewMode(2);
    Mixer.Options.ColorfulMixer = 2;
    for (int32_t T = 3; T <= 9; ++T) {
        Mixer.Track(T).Name = u"Track";
        Mixer.Track(T).Color = 0x3080C0;
    }
    // Track 4 is made current before track 3 is selected, so the two states land on different
    // strips.
    Form->SetCurrentFXTrack(4, 0);
    Form->SelectFXTrack(3, true);
    Mixer.Track(5).Enabled = false;
    Mixer.Track(6).RecEnabled = true;
    Mixer.Track(7).InputChanNum = 2;
    Mixer.Track(9).Separator = true;
    Mixer.Track(9).IconIndex = 3;
    // The rebuild comes after all the fields are set, the separator and icon of track 9 among
    // them.
    Form->RebuildTracksPanels();
    std::vector<std::unique_ptr<TDIB>> Parts;
    for (int32_t T : {8, 3, 4, 5, 6, 7, 9})  // at rest, selected, current, disabled, armed, input, gap and icon
        Parts.push_back(RenderStrip(T));
    ExpectDIBGolden(*Sheet(Parts), VN_TEST_DATA "/MixerStripStates.png", 0);
}

TEST_F(FXStripGoldens, SlotListOfTheLargeMode)
{
    GivePlugin(5, 0, u"Reverb");
    GivePlugin(5, 2, u"Delay");
    // Slot 1 stays without a plugin between a filled slot and a disabled one.
    Slot(5, 0).SetColor(0x2060C0);
    Slot(5, 2).SetColor(0x40A040);
    Slot(5, 2).Enabled = false;
    ViewMode(5);
    const auto Strip = RenderStrip(5);
    // The list's rectangle is read after the view mode is applied, and cuts the list out of the
    // strip's picture.
    const TRect L = Form->Controls(5).BackBtn->PlugListR;
    auto List = std::make_unique<TDIB>(L.Right - L.Left, L.Bottom - L.Top, 32, true);
    Strip->DrawPart(*List, 0, 0, L);
    ExpectDIBGolden(*List, VN_TEST_DATA "/MixerStripSlotList.png", 0);
}

TEST_F(FXStripGoldens, MetersAtLevelsDimmedAndInHistory)
{
    // With a height of 80 and a scale height of 68, level 1.0 lies 80 - 68 = 12 rows below the
    // top.
    TFXMeters M;
    for (int32_t Kind : {NormalMeter, CurrentMeter}) {
        M.MeterWidth[size_t(Kind)] = 10;
        M.MeterHeight[size_t(Kind)] = 80;
        M.MeterScaleHeight[size_t(Kind)] = 68;
    }
    M.BuildMeterImages(false, false);
    std::vector<std::unique_ptr<TDIB>> Parts;
    // OutPH holds the two channels' peaks at 0 and 1 and their holds at 2 and 3. The second
    // channel gets 0.8 of the peak, so 0.5 gives 0.5 and 0.4 and a swapped channel would show.
    const auto Meter = [&](float Peak, float Hold, bool Enabled, int32_t Kind) {
        TMeterMarks Marks;
        for (size_t C = 0; C < 2; ++C) {
            Marks.OutPH[C] = M.MeterLevelToY(Kind, Peak * (C ? 0.8f : 1.0f));
            Marks.OutPH[2 + C] = M.MeterLevelToY(Kind, Hold);
        }
        auto D = std::make_unique<TDIB>(10, 80, 32, true);
        M.DrawFXTrackMeter(*D, 0, 0, Kind, Marks, Enabled);
        Parts.push_back(std::move(D));
    };
    // The hold sits 0.2 above the peak but stops at 1.4: 0.5 gives 0.7, and 1.3 gives 1.4 instead
    // of 1.5.
    for (float Level : {0.0f, 0.5f, 1.0f, 1.3f})
        Meter(Level, std::min(Level + 0.2f, 1.4f), true, NormalMeter);
    Meter(0.5f, 0.7f, false, NormalMeter);
    Meter(0.5f, 0.7f, true, CurrentMeter);
    // The images can be built anew here because the level cases are already painted into bitmaps
    // of their own.
    M.BuildMeterImages(true, false);
    TAudioMeter Audio;
    Audio.SetHistoryLength(84);
    TMeterMarks Marks;
    Marks.MeterHistory.assign(84, {0.0f, 0.0f});
    // A fixed pattern keeps the picture repeatable: E = 3 gives 21 % 11 = 10 and so about 0.91 on
    // the first channel. Entries 0 to 82 are filled, and HistoryPos then points at 83.
    for (int32_t E = 0; E < 83; ++E)
        Audio.History[size_t(E)] = {0.5f + 0.45f * float((E * 7) % 11) / 11.0f, 0.3f + 0.3f * float((E * 5) % 7) / 7.0f};
    Audio.HistoryPos = 83;
    auto D = std::make_unique<TDIB>(10, 80, 32, true);
    M.DrawFXTrackHistory(*D, 0, 0, NormalMeter, Audio, Marks, true);
    Parts.push_back(std::move(D));
    ExpectDIBGolden(*Sheet(Parts), VN_TEST_DATA "/MixerMeters.png", 0);
}

TEST_F(FXStripGoldens, NameButtons)
{
    GivePlugin(0, 1, u"Compressor");
    Slot(0, 1).SetColor(0x2080D0);
    Form->SetCurrentFXTrack(0, 0);
    std::vector<std::unique_ptr<TDIB>> Parts;
    Parts.push_back(Kit.Render(*Form->SlotControls(0).NameBtn));
    Parts.push_back(Kit.Render(*Form->SlotControls(1).NameBtn));
    // The third picture is the second button again, now with its editor open, so the plain one
    // must be rendered before this.
    Slot(0, 1).ShowEditor(1);
    ASSERT_TRUE(Slot(0, 1).IsEditorVisible());
    Parts.push_back(Kit.Render(*Form->SlotControls(1).NameBtn));
    ExpectDIBGolden(*Sheet(Parts), VN_TEST_DATA "/MixerNameButtons.png", 0);
}

} // namespace
