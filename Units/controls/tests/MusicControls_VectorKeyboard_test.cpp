/*
 * Checks the drawn MIDI keyboard through its geometry, derived colours, rendered pixels and note
 * events. Most tests start from a shared rig with known sizes, change a few properties, and then
 * read key rectangles or render the control into a bitmap and probe single points. Helpers turn
 * control colours into bitmap pixels and pixels into brightness, so expected values can be written
 * in the control's own terms. The derived colours are compared with a Python script's, and the
 * overall look with a golden picture. Pixel positions in the tests follow from the rig's sizes, so
 * changing those moves the probes.
 */
#include "Units/controls/MusicControls_VectorKeyboard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// 64 high with an 18-pixel gutter, keys 48 to 84 from the left edge: key 60 starts at x 91.
struct TVectorRig {
    // Declared before K because members are initialised in this order and K refers to a control
    // that the kit places.
    TControlKit Kit;
    TQuickVectorMIDIKb& K;
    explicit TVectorRig(TKitFonts Fonts = TKitFonts::Recording)
        : Kit(Fonts), K(Kit.Place<TQuickVectorMIDIKb>({0, 0, 300, 64}, nullptr))
    {
        K.SetGutterSize(18);
        K.SetMinKey(48);
        K.MaxKey = 84;
        K.SetColor(0x00302010);
        K.UpdateKeyColors();
        // MaxKey is a plain field with no setter to react to it, so the metrics are brought up to
        // date once everything is set.
        K.UpdateMetrics();
    }
    // In control coordinates, gutter included: key 60 gives top 18 and bottom 64.
    TRect Key(int32_t N) const
    {
        TRect R;
        K.GetKeyRect(N, R);
        return R;
    }
};

// Turns a control colour, with red in the lowest byte, into an opaque bitmap pixel: 0x00302010
// becomes 0xFF102030.
uint32_t KbPixel(uint32_t TColour) { return OpaqueFromTColor(TColour); }

// Pixels hold red and blue the other way round from control colours, hence the swap. The result is
// signed so that differences between two keys may go below zero.
int32_t KbLuminance(uint32_t Pixel) { return int32_t(ColorLuminance(SwapRB(Pixel))); }

std::string KbHex(uint32_t V)
{
    // Eight digits with leading zeros, so that the text can be compared with the script's lines as
    // it stands.
    char B[16];
    std::snprintf(B, sizeof B, "%08X", V);
    return B;
}

// Whether the gutter between columns X1 and X2 holds only the colours in Plain (no text).
bool PlainGutter(const TDIB& D, int32_t X1, int32_t X2, const std::vector<uint32_t>& Plain)
{
    // The 18 rows are the rig's gutter height. X2 itself is not looked at, and each channel may be
    // off by 1.
    for (int32_t y = 0; y < 18; ++y)
        for (int32_t x = X1; x < X2; ++x) {
            bool Found = false;
            for (uint32_t P : Plain)
                Found = Found || NearColor(D.ReadPixel(x, y), P, 1);
            if (!Found)
                return false;
        }
    return true;
}

} // namespace

TEST(VectorKeyboard, GeometryFollowsHeightRangeAndScale)
{
    TVectorRig V;
    const TKbDIBmpList_Vector& L = V.K.VectorList();
    // 64 high less the gutter of 18 leaves 46 for the keys; an octave is seven white keys of 13,
    // so 91.
    EXPECT_EQ(L.DefaultHeight, 46);
    EXPECT_EQ(L.DefaultWidth, 91);
    EXPECT_EQ(L.KeyRectT[1], (TRect{8, 0, 16, 31})) << "69 % deep, spread by a pixel";
    EXPECT_EQ(L.KeyRectT[6], (TRect{47, 0, 55, 31}));
    // One octave above the lowest key 48, so it starts at 91 and is 13 wide.
    EXPECT_EQ(V.Key(60), (TRect{91, 18, 104, 64}));
    EXPECT_EQ(V.K.Width(), 3 * 91 + 13) << "48..84";

    V.K.SetMinKey(0);
    V.K.MaxKey = 131;
    V.K.AutoSize();
    // Keys 0 to 131 are 132 keys or eleven octaves: 11 * 91 = 1001.
    EXPECT_EQ(V.K.Width(), 1001);
    EXPECT_EQ(V.K.Height(), 64);

    V.K.SetBounds(0, 0, 1001, 100);
    // 100 - 18 = 82, and 69 % of that is 56.58, cut to 56 for the black keys.
    EXPECT_EQ(V.K.VectorList().DefaultHeight, 82);
    EXPECT_EQ(V.K.VectorList().KeyRectT[1].Bottom, 56);
}

TEST(VectorKeyboard, ChangeScaleScalesTheKeysAndTheGutter)
{
    // Only makes ChangeScale callable from the test.
    struct TScaled : TQuickVectorMIDIKb {
        using TQuickVectorMIDIKb::TQuickVectorMIDIKb;
        using TQuickVectorMIDIKb::ChangeScale;
    };
    TControlKit Kit;
    auto& K = Kit.Place<TScaled>({0, 0, 300, 64}, nullptr);
    K.SetGutterSize(18);
    K.MaxKey = 23;
    K.UpdateMetrics();
    // Doubles the key widths, the gutter and the height. The keys' height follows from the last
    // two: 128 - 36 = 92, the same as 2 * 46.
    K.ChangeScale(2, 1);
    EXPECT_EQ(K.WhiteWidth, 26);
    EXPECT_EQ(K.BlackWidth, 16);
    EXPECT_EQ(K.GutterSize(), 36);
    EXPECT_EQ(K.Height(), 128);
    EXPECT_EQ(K.VectorList().DefaultWidth, 182);
    EXPECT_EQ(K.VectorList().DefaultHeight, 92);
    EXPECT_EQ(K.Width(), 364) << "two octaves";
}

TEST(VectorKeyboard, AutoSizeInAPanelAndTheVerticalKeyboard)
{
    TControlKit Kit;
    auto& Panel = Kit.Place<TVectorPanel>({0, 0, 400, 120}, nullptr);
    auto* K = new TQuickVectorMIDIKb(&Panel);
    K->SetParent(&Panel);
    K->SetBounds(4, 10, 50, 40);
    // Anchored to top and bottom, the keyboard takes the panel's whole inner height in AutoSize,
    // in place of the top 10 and height 40 set above.
    K->SetAnchors(akLeft | akTop | akBottom);
    K->MaxKey = 23;
    K->AutoSize();
    const TRect Inner = Panel.InnerRect();
    EXPECT_EQ(K->Top(), Inner.Top);
    EXPECT_EQ(K->Height(), Inner.Bottom - Inner.Top);
    EXPECT_EQ(K->Width(), 182);

    TVectorRig V;
    V.K.VectorList().Orientation = trVertical;
    V.K.SetBounds(0, 0, 40, 200);
    V.K.AutoSize();
    // AutoSize must leave the bounds of a vertical keyboard as they were set.
    EXPECT_EQ(V.K.BoundsRect(), (TRect{0, 0, 40, 200}));
    EXPECT_EQ(DrawnBounds(*TControlKit::Render(V.K)), (TRect{0, 0, 0, 0})) << "nothing drawn";
}

// The pressed and middle-note colours of both key kinds against the script's.
TEST(VectorKeyboard, DerivedColoursMatchTheWorkedOutOnes)
{
    VN_REQUIRE_TOOLS("python3");
    const struct {
        TColor White, Black, Pressed, Middle;
    } Cases[] = {
        {0xDAD3CF, 0x31302F, 0x2580FE, 0xAAF07F}, // the defaults
        {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00},
        {0x202020, 0xE0E0E0, 0xFF8000, 0x808080},
        {0x7090B0, 0x102030, 0x10F0F0, 0xF01010},
    };
    struct TLoading : TQuickVectorMIDIKb {
        using TQuickVectorMIDIKb::TQuickVectorMIDIKb;
        using TQuickVectorMIDIKb::Loaded;
    };
    TControlKit Kit;
    auto& K = Kit.Place<TLoading>({0, 0, 300, 64}, nullptr);
    EXPECT_EQ(K.WhiteColor(), 0xDAD3CF);
    EXPECT_EQ(K.BlackColor(), 0x31302F);
    EXPECT_EQ(K.ColorT[1], 0) << "derived only when asked";
    std::string Lines;
    std::vector<std::string> Ours;
    for (const auto& C : Cases) {
        // These two are plain fields, so they are set first; the colours derived by the calls
        // below then come from this case's values.
        K.PressedColor = C.Pressed;
        K.MiddleColor = C.Middle;
        K.SetBlackColor(C.Black);
        // True for the first case alone, since C refers to the table's own element. Its white is
        // the one the keyboard starts with, so it need not be set.
        if (&C == Cases)
            K.Loaded(); // the defaults, derived as a form finishes loading
        else
            K.SetWhiteColor(C.White);
        Lines += std::to_string(C.White) + " " + std::to_string(C.Black) + " " + std::to_string(C.Pressed) + " " +
                 std::to_string(C.Middle) + "\n";
        // The order of these four has to match the columns the script writes.
        Ours.push_back(KbHex(K.ColorT[1]) + " " + KbHex(K.ColorT[2]) + " " + KbHex(K.ColorT[4]) + " " + KbHex(K.ColorT[5]));
    }
    vntest::TTempFolder Folder;
    std::ofstream(Folder.Path("cases.txt")) << Lines;
    const std::string Command = "python3 " VN_TEST_DATA "/vector_keyboard_colours.py " + Folder.Path("cases.txt") +
                                " " + Folder.Path("colours.txt");
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::ifstream In(Folder.Path("colours.txt"));
    for (size_t i = 0; i < Ours.size(); ++i) {
        std::string Line;
        // Fails on the case whose line is missing if the script wrote too few.
        ASSERT_TRUE(std::getline(In, Line)) << "case " << i;
        EXPECT_EQ(Ours[i], Line) << "case " << i;
    }
}

TEST(VectorKeyboard, WhiteKeysShadedAndKeysOutsideTheLayerDimmed)
{
    TVectorRig V;
    // The layer runs from 55 to 72, so keys 60 and 62 lie inside it and 48 and 49 outside.
    V.K.SetLayerKey(0, 55);
    V.K.SetLayerKey(1, 72);
    V.K.Options = kbUseLayer;
    const auto D = TControlKit::Render(V.K);
    const uint32_t White = uint32_t(V.K.WhiteColor()), Back = 0x00302010;
    const uint32_t Flat = ShadeColor(White, -26);
    // C 60: flat below its top edge; D 62: darker at the top than at the bottom.
    EXPECT_EQ(D->ReadPixel(95, 30), KbPixel(Flat));
    EXPECT_EQ(D->ReadPixel(95, 62), KbPixel(Flat));
    EXPECT_EQ(D->ReadPixel(95, 18), KbPixel(ShadeColor(Flat, -32))) << "the top edge under the gutter";
    // D 62 covers x 104 to 117, so x 110 is near its middle; row 20 is just under the gutter and
    // row 62 near the front edge.
    EXPECT_LT(KbLuminance(D->ReadPixel(110, 50 - 30)), KbLuminance(D->ReadPixel(110, 62)));
    EXPECT_TRUE(NearColor(D->ReadPixel(110, 63), KbPixel(White), 6)) << std::hex << D->ReadPixel(110, 63);
    // C 48 lies outside the layer: faded toward the control's colour, as is the gutter there.
    EXPECT_EQ(D->ReadPixel(4, 40), KbPixel(MixColors(Back, Flat, 176)));
    const uint32_t Gutter = KbPixel(ShadeColor(White, -26));
    EXPECT_EQ(D->ReadPixel(150, 2), Gutter) << "inside the layer";
    // Works out the faded gutter with the bitmap's own fill: the plain colour in full, then the
    // control's colour over it at 176 of 256. The blend is thus rounded as FillRect rounds it.
    TDIB Dimmed(1, 1, 32, true);
    Dimmed.FillRect({0, 0, 1, 1}, Gutter, 256);
    Dimmed.FillRect({0, 0, 1, 1}, KbPixel(Back), 176);
    // Column 40 is above key 53, below the layer's start at 55.
    EXPECT_EQ(D->ReadPixel(40, 2), Dimmed.ReadPixel(0, 0));
    // A black key outside the layer is covered in the control's colour.
    const TRect B49 = V.Key(49);
    EXPECT_NE(D->ReadPixel(B49.Left + 3, 30), D->ReadPixel(V.Key(61).Left + 3, 30));
}

TEST(VectorKeyboard, APressedBlackKeyHasNoShadowAndABrighterGloss)
{
    TVectorRig V;
    V.K.PressKey(61);
    const auto D = TControlKit::Render(V.K);
    const TRect Up = V.Key(63), Down = V.Key(61);
    const int32_t Row = Up.Bottom - 1; // the shadow's row under an unpressed key's front
    // Compares the shadow's row under the black key with the white key just beside it; the gap of
    // 10 keeps small shading differences from passing as a shadow.
    EXPECT_LT(KbLuminance(D->ReadPixel(Up.Left + 3, Row)), KbLuminance(D->ReadPixel(Up.Left - 2, Row)) - 10);
    EXPECT_TRUE(NearColor(D->ReadPixel(Down.Left + 3, Row), D->ReadPixel(Down.Left - 2, Row), 1));
    // The gloss over the body: from the same point of each key against its plain body lower down.
    const auto Gloss = [&](const TRect& R) {
        // Measured against each key's own body, because the pressed key's body has another colour
        // and plain brightness would not compare.
        return KbLuminance(D->ReadPixel(R.Left + 2, R.Top + 12)) - KbLuminance(D->ReadPixel(R.Right - 4, R.Top + 24));
    };
    EXPECT_GT(Gloss(Down), Gloss(Up));
    EXPECT_GT(Gloss(Up), 0);
}

TEST(VectorKeyboard, LabelsThatDoNotFitAreLeftOut)
{
    const struct {
        int32_t Min, Max;
        const char* What;
        TRect Keys;   // the range of keys whose gutter is probed, as keys
        bool Labelled; // whether text shows there
    } Cases[] = {
        {0, 256, "no layer: the octave's label", {60, 0, 61, 0}, true},
        {61, 61, "one black key: no room for its label", {61, 0, 61, 0}, false},
        {61, 61, "the octave's label overlaps the layer's", {60, 0, 60, 0}, false},
        {50, 70, "an octave label clear of the layer's", {48, 0, 49, 0}, true},
        {49, 70, "an octave label under the layer's", {48, 0, 48, 0}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // A new keyboard for each case, with real fonts because the probe looks for the pixels of
        // the text.
        TVectorRig V(TKitFonts::Real);
        V.K.Options = kbUseLayer;
        V.K.SetLayerKey(0, C.Min);
        V.K.SetLayerKey(1, C.Max);
        const auto D = TControlKit::Render(V.K);
        const uint32_t Gutter = KbPixel(ShadeColor(uint32_t(V.K.WhiteColor()), -26));
        TDIB Dimmed(1, 1, 32, true);
        Dimmed.FillRect({0, 0, 1, 1}, Gutter, 256);
        Dimmed.FillRect({0, 0, 1, 1}, KbPixel(0x00302010), 176);
        // Probes 8 columns at most from the first key's left edge: for keys 60 to 61 that is x 91
        // to 99, although key 61 ends at 107.
        const int32_t X1 = V.Key(C.Keys.Left).Left, X2 = std::min(V.Key(C.Keys.Right).Right, X1 + 8);
        // Both the plain and the faded gutter count as empty, so another colour there means text,
        // wherever the layer ends.
        EXPECT_EQ(!PlainGutter(*D, X1, X2, {Gutter, Dimmed.ReadPixel(0, 0)}), C.Labelled);
    }
    EXPECT_EQ(KeyLabel(60), u"C5");
    EXPECT_EQ(KeyLabel(61), u"C#5");
    EXPECT_EQ(KeyLabel(11), u"B0");
    // The octave is the key divided by 12 and rounded down, so -1 falls in octave -1 and not in 0.
    EXPECT_EQ(KeyLabel(-1), u"B-1");
}

// One reviewed picture: an octave and a key with a layer, the middle note, a pressed white and a
// pressed black key, and the separators.
TEST(VectorKeyboard, LooksAsReviewed)
{
    TControlKit Kit(TKitFonts::Real);
    auto& K = Kit.Place<TQuickVectorMIDIKb>({0, 0, 200, 64}, nullptr);
    K.SetGutterSize(18);
    K.SetMinKey(60);
    K.MaxKey = 72;
    K.SetColor(0x00302010);
    K.Options = kbUseLayer | kbUseMiddleNote | kbSeparators;
    K.UpdateKeyColors();
    K.UpdateMetrics();
    K.SetLayerKey(0, 62);
    K.SetLayerKey(1, 69);
    // The middle note 64 and the pressed keys 65 and 66 all lie within the layer 62 to 69, so
    // their colours are seen unfaded, while the keys at both ends show the fading.
    K.SetMiddleNote(64);
    K.PressKey(65);
    K.PressKey(66);
    ExpectDIBGolden(*TControlKit::Render(K), VN_TEST_DATA "/VectorKeyboard.png", 2);
}

TEST(VectorKeyboard, PlaysAsTheExtendedKeyboard)
{
    TVectorRig V;
    std::vector<std::string> Events;
    V.K.OnNoteOn = [&](TObject&, int32_t N, int32_t) { Events.push_back("on" + std::to_string(N)); };
    V.K.OnNoteOff = [&](TObject&, int32_t N, int32_t) { Events.push_back("off" + std::to_string(N)); };
    // The two steps land on x 106 and 117. D covers 104 up to but not including 117, so the last
    // point is E's first column; row 60 is below the black keys, which end at 49.
    V.Kit.Drag(V.K, {95, 60}, {117, 60}, 2); // C, D, E of octave 5
    // Each note is released before the next one starts, so a drag never holds two keys.
    EXPECT_EQ(Events, (std::vector<std::string>{"on60", "off60", "on62", "off62", "on64", "off64"}));
    V.Kit.Click(V.K, {95, 60}, VK_RBUTTON);
    // The right button picks the middle note at the key under the pointer.
    EXPECT_EQ(V.K.MiddleNote(), 60);
}
