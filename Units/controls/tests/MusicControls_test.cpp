/*
 * Exercises the keyboard control and its image list from the hot spots up: first the key
 * rectangles and lookup of the list alone, then controls that play, latch, scroll, rescale and
 * paint with such a list. Input goes in through the kit as mouse, touch or modifier events, and a
 * log of note events, the control's state or rendered pixels are compared. The list belongs to the
 * test and is destroyed before the kit that holds the control, so a test ends by taking the list
 * away from the control.
 */
#include "Units/controls/MusicControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/TouchScreen.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/SystemColors.h"

namespace {

// One octave 91 wide and 60 deep, classic black keys 8 wide and 40 deep.
struct TClassicList : TKbDIBmpList {
    // Seven white keys of 13 make up the 91. Size and orientation come before the hot spots
    // because the key rectangles are laid out from them; a vertical list swaps width and height.
    explicit TClassicList(bool Vertical = false) : TKbDIBmpList(nullptr, NoGlyph{})
    {
        DefaultWidth = Vertical ? 60 : 91;
        DefaultHeight = Vertical ? 91 : 60;
        Orientation = Vertical ? trVertical : trHorizontal;
        SetHotSpots_Classic(13, 8, 40, 1, 1);
    }
};

// Note events as "on60@108" and "off60".
struct TNoteLog {
    std::vector<std::string> Events;
    // The handlers keep this log's address, so the log must stay in place for as long as the
    // control can play.
    void Attach(TQuickMIDIKb& K)
    {
        K.OnNoteOn = [this](TObject&, int32_t N, int32_t V) {
            Events.push_back("on" + std::to_string(N) + "@" + std::to_string(V));
        };
        K.OnNoteOff = [this](TObject&, int32_t N, int32_t V) {
            // A release velocity of 64 is left out of the text, so an expected "off60" also
            // asserts 64; a release at 80 would show as "off60@80".
            Events.push_back("off" + std::to_string(N) + (V == 64 ? "" : "@" + std::to_string(V)));
        };
    }
};

// Keys 48 up from the control's left edge; key 60 starts at x 91. Points deep in white keys
// (y 50) and in the black ones (y 20).
constexpr TPoint Key60{95, 50}, Key61{103, 20}, Key62{110, 50}, Key64{122, 50};

template <class TKb> struct TKbRig {
    TControlKit Kit;
    TClassicList List;
    TKb& K = Kit.Place<TKb>({0, 0, 400, 60}, nullptr);
    TNoteLog Log;
    TKbRig(TMIDIKbOptions Options = 0)
    {
        K.SetKbBmpList(&List);
        // Scrolls the strip by four octaves, 4 * 91 = 364 pixels.
        K.SetMinKey(48);
        K.Options = Options;
        Log.Attach(K);
    }
    // Members are destroyed in reverse order, List before Kit, so the control has to let go of the
    // list while it still exists.
    ~TKbRig() { K.SetKbBmpList(nullptr); }
    // Presses at the first point, moves through the others and releases at the last. Points must
    // not be empty; a single point makes a plain click.
    void Gesture(const std::vector<TPoint>& Points)
    {
        Kit.MouseDown(K, Points.front());
        for (size_t i = 1; i < Points.size(); ++i)
            Kit.MouseMove(K, Points[i]);
        Kit.MouseUp(K, Points.back());
    }
};

} // namespace

TEST(KeyboardHotSpots, LayoutsAndKeysUnderPoints)
{
    TClassicList L;
    // The black keys are not evenly spaced: 15 from C sharp to D sharp, 24 across E and F, then 14
    // and 14.
    const int32_t Black[5] = {8, 23, 47, 61, 75}, BlackKeys[5] = {1, 3, 6, 8, 10};
    for (int32_t j = 0; j < 5; ++j)
        EXPECT_EQ(L.KeyRectT[BlackKeys[j]], (TRect{Black[j], 0, Black[j] + 8, 40}));
    EXPECT_EQ(L.KeyRectT[4], (TRect{26, 0, 39, 60}));

    TKbDIBmpList Sliced(nullptr, TDIBmpList::NoGlyph{});
    Sliced.DefaultWidth = 120;
    Sliced.DefaultHeight = 60;
    Sliced.SetHotSpots_Sliced(10, 7, 40, 0);
    // Each semitone has a slot of 10, and a white key's edge falls in the middle of the black slot
    // beside it: C sharp's slot is 10 to 20, so C ends at 15. E and F have no black key between
    // them and meet at the slot border, 50.
    const int32_t Edges[8] = {0, 15, 35, 50, 65, 85, 105, 120};
    const int32_t White[7] = {0, 2, 4, 5, 7, 9, 11};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(Sliced.KeyRectT[White[i]], (TRect{Edges[i], 0, Edges[i + 1], 60}));
    EXPECT_EQ(Sliced.KeyRectT[1], (TRect{12, 0, 19, 40}));

    // A vertical list keeps its hot spots turned: low notes at the bottom, depth across.
    TClassicList V(true);
    // Turned, a rectangle's y is 91 minus its former x: C, 0 to 13, becomes 78 to 91, and C sharp,
    // 8 to 16, becomes 75 to 83.
    EXPECT_EQ(V.KeyRectT[0], (TRect{0, 78, 60, 91}));
    EXPECT_EQ(V.KeyRectT[1], (TRect{0, 75, 40, 83}));

    // The velocities fit row * 128 / (depth - 1), rounded down, with the row held inside the key:
    // 30 * 128 / 39 gives 98 on a black key, 55 * 128 / 59 gives 119 on a white one. The key is 12
    // per octave plus the place in it: x 272 is 90 into octave 2, hence 24 + 11 = 35.
    const struct {
        TPoint At;
        int32_t Key, Velocity;
    } Hits[] = {
        {{100, 30}, 13, 98},   // the octave's C sharp, 30 deep of 40
        {{100, -5}, 13, 0},    // above the image: the back row
        {{95, 100}, 12, 128},  // below it: the last row of a white key
        {{-1, 30}, -1, 0},     // left of the strip
        {{272, 55}, 35, 119},     // octave 2's B
    };
    for (const auto& H : Hits) {
        // A value that no case expects, so a lookup that left Velocity untouched would fail, even
        // for the miss left of the strip.
        int32_t Velocity = -7;
        EXPECT_EQ(L.GetKeyAt(H.At.X, H.At.Y, Velocity), H.Key) << H.At.X << "," << H.At.Y;
        EXPECT_EQ(Velocity, H.Velocity) << H.At.X << "," << H.At.Y;
    }
    TKbDIBmpList Flat(nullptr, TDIBmpList::NoGlyph{});
    Flat.DefaultWidth = 120;
    // With a single row, depth - 1 is zero; the lookup must still answer, with the full 128.
    Flat.DefaultHeight = 1;
    Flat.SetHotSpots_Uniform(10);
    int32_t Velocity = 0;
    EXPECT_EQ(Flat.GetKeyAt(25, 0, Velocity), 2);
    EXPECT_EQ(Velocity, 128);

    TRect R;
    L.GetKeyRect(-1, -5, 3, R); // octave -1's B, strip scrolled 5 right
    // This is -8 to 5 across: the rectangle is not clipped at the left edge.
    EXPECT_EQ(R, (TRect{78 - 91 + 5, 3, 91 - 91 + 5, 63}));
}

TEST(KeyboardHotSpots, APressedWhiteKeyLeavesItsBlackNeighboursUnpressed)
{
    // Image 0 grey, image 1 white; the pressed C of octave 0.
    TKbDIBmpList L(nullptr);
    TDIBmp Glyph;
    Glyph.SetSize(182, 60, 32);
    Glyph.FillRect({0, 0, 91, 60}, 0xFF808080, 256);
    Glyph.FillRect({91, 0, 182, 60}, 0xFFFFFFFF, 256);
    TDIB Strip;
    Strip.SetSize(91, 60, 32);
    // The strip starts as the resting image, since a pressed key is painted over what is already
    // there.
    Glyph.DrawPart(Strip, 0, 0, {0, 0, 91, 60});
    Strip.GetCanvas();
    L.SetGlyph(Glyph);
    L.DefaultWidth = 91;
    L.DefaultHeight = 60;
    L.SetHotSpots_Classic(13, 8, 40, 1, 1);
    L.DrawPressedKey(Strip.CanvasDC(), 2, 0, 0, 1); // D, between C sharp and D sharp
    // D spans x 13 to 26, but C sharp reaches to 16 and D sharp starts at 23. So x 18 is D over
    // its full depth, while 14 and 25 at row 10 belong to the black keys.
    EXPECT_EQ(StorePixel(Strip, 18, 50), 0xFFFFFFFFu);  // D
    EXPECT_EQ(StorePixel(Strip, 18, 10), 0xFFFFFFFFu);  // D's top between the black keys
    EXPECT_EQ(StorePixel(Strip, 14, 10), 0xFF808080u);  // C sharp over it
    EXPECT_EQ(StorePixel(Strip, 25, 10), 0xFF808080u);  // D sharp over it
    EXPECT_EQ(StorePixel(Strip, 5, 50), 0xFF808080u);   // C
    L.DrawPressedKey(Strip.CanvasDC(), 1, 0, 0, 1);
    // The same black key does turn white when it is the pressed one, so its grey above was no
    // accident of the image.
    EXPECT_EQ(StorePixel(Strip, 12, 10), 0xFFFFFFFFu);
}

TEST(MIDIKeyboard, GesturesPlayAsTheOptionsSay)
{
    // Without kbSlideVel a slide keeps the velocity of the first press, 108, even on key 61; with
    // it, key 61 gets its own, 20 * 128 / 39 = 65. In the mono case the first key sounds on while
    // later ones replace each other, and returning to it only ends key 64.
    const struct {
        const char* What;
        TMIDIKbOptions Options;
        std::vector<TPoint> Points;
        std::vector<std::string> Events;
    } Cases[] = {
        {"slide", 0, {Key60, Key61, Key62}, {"on60@108", "off60", "on61@108", "off61", "on62@108", "off62"}},
        {"off after on", kbOffAfterOn, {Key60, Key61, Key62}, {"on60@108", "on61@108", "off60", "on62@108", "off61", "off62"}},
        {"no slide", kbNoSlideNote, {Key60, Key61, Key62}, {"on60@108", "off60"}},
        {"no velocity", kbNoVel, {Key60, Key61}, {"on60@100", "off60", "on61@100", "off61"}},
        {"slide velocity", kbSlideVel, {Key60, Key61, Key62}, {"on60@108", "off60", "on61@65", "off61", "on62@108", "off62"}},
        {"mono", kbMono, {Key60, Key62, Key64, Key60}, {"on60@108", "on62@108", "off62", "on64@108", "off64", "off60"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TKbRig<TQuickMIDIKb> Rig(C.Options);
        Rig.Gesture(C.Points);
        EXPECT_EQ(Rig.Log.Events, C.Events);
        EXPECT_EQ(Rig.K.PressedKeys.Count(), 0);
    }
}

TEST(MIDIKeyboard, LatchedKeysRangesAndRepeatedPresses)
{
    TKbRig<TQuickMIDIKb> Rig(kbStayDown);
    Rig.Kit.Click(Rig.K, Key60);
    Rig.Kit.Click(Rig.K, Key62);
    EXPECT_TRUE(Rig.K.IsKeyPressed(60) && Rig.K.IsKeyPressed(62));
    Rig.Kit.Click(Rig.K, Key62); // unlatches
    Rig.Kit.Click(Rig.K, Key62);
    Rig.Kit.Click(Rig.K, Key64, VK_RBUTTON); // releases every latch, then latches
    EXPECT_EQ(Rig.Log.Events, (std::vector<std::string>{"on60@108", "on62@108", "off62", "on62@108", "off60", "off62",
                                                        "on64@108"}));
    EXPECT_EQ(Rig.K.PressedKeys.Count(), 1);

    int32_t Velocity;
    // On the strip this is x -400 + 364 = -36, where the list alone answers -1; the control
    // answers with a key instead.
    EXPECT_EQ(Rig.K.GetKeyAt(-400, 30, Velocity), 48) << "left of the strip: the lowest key";
    Rig.K.MaxKey = 70;
    Rig.K.ReleaseAllKeys();
    Rig.K.PressKey(71);
    EXPECT_FALSE(Rig.K.IsKeyPressed(71));
    // Presses of one key are counted, so it takes as many releases to let it go.
    Rig.K.PressKey(50);
    Rig.K.PressKey(50);
    Rig.K.ReleaseKey(50);
    EXPECT_TRUE(Rig.K.IsKeyPressed(50)) << "pressed twice, released once";
    Rig.K.ReleaseKey(50);
    EXPECT_FALSE(Rig.K.IsKeyPressed(50));
}

TEST(MIDIKeyboard, FingersSlideIndependently)
{
    TTouchScreen Screen;
    TKbRig<TQuickMIDIKb> Rig;
    TouchEngine->RegisterTouch(Rig.K, rtfTakeTouch);
    Rig.Kit.Pump();
    // Two fingers on one key give two note-ons, and each lift gives its own note-off, while the
    // key stays pressed until the second lift.
    Rig.Kit.Touch(Rig.K, {{1, Key60, TOUCHEVENTF_DOWN}, {2, Key64, TOUCHEVENTF_DOWN}, {3, Key64, TOUCHEVENTF_DOWN}});
    Rig.Kit.Touch(Rig.K, {{1, Key61, TOUCHEVENTF_MOVE}, {2, Key64, TOUCHEVENTF_MOVE}, {3, Key64, TOUCHEVENTF_MOVE}});
    Rig.Kit.Touch(Rig.K, {{1, Key61, TOUCHEVENTF_UP}, {2, Key64, TOUCHEVENTF_UP}, {3, Key64, TOUCHEVENTF_MOVE}});
    EXPECT_TRUE(Rig.K.IsKeyPressed(64)) << "the third finger still holds it";
    Rig.Kit.Touch(Rig.K, {{3, Key64, TOUCHEVENTF_UP}});
    EXPECT_FALSE(Rig.K.IsKeyPressed(64));
    EXPECT_EQ(Rig.Log.Events, (std::vector<std::string>{"on60@108", "on64@108", "on64@108", "off60", "on61@108",
                                                        "off61", "off64", "off64"}));
}

TEST(MIDIKeyboard, TheGutterPicksTheLayerAndTheMiddleNote)
{
    TKbRig<TQuickMIDIKbEx> Rig(kbUseLayer | kbUseMiddleNote);
    Rig.K.SetGutterSize(16);
    // The gutter's 16 rows are added on top of the 60 of the keys.
    Rig.K.SetBounds(0, 0, 400, 76);
    Rig.K.MaxKey = 84;
    int32_t Changes = 0;
    Rig.K.OnLayerChange = [&](TObject&) { ++Changes; };
    // Two pixels into the C: key 48 gives 2, key 60 gives 93, key 72 gives 184.
    const auto GutterX = [](int32_t Key) { return (Key - 48) / 12 * 91 + 2; }; // the Cs
    // Ctrl-drag pixel by pixel from C 48 to C 60: one change per key reached.
    Rig.Kit.Key(VK_CONTROL, true);
    Rig.Kit.MouseDown(Rig.K, {GutterX(48), 5});
    for (int32_t x = GutterX(48); x <= GutterX(60); ++x)
        Rig.Kit.MouseMove(Rig.K, {x, 5});
    Rig.Kit.MouseUp(Rig.K, {GutterX(60), 5});
    Rig.Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(Rig.K.LayerMinKey(), 48);
    EXPECT_EQ(Rig.K.LayerMaxKey(), 60);
    // Keys 48 to 60 inclusive; moves within a key already reached add nothing.
    EXPECT_EQ(Changes, 13);

    // A plain drag moves the nearer end; covering every key stores no layer.
    Rig.Kit.Drag(Rig.K, {GutterX(60) - 10, 5}, {GutterX(72), 5});
    // The drag began at x 83, on key 59, which is nearer to 60 than to 48, so the upper end moved.
    EXPECT_EQ(Rig.K.LayerMaxKey(), 72);
    EXPECT_EQ(Rig.K.LayerMinKey(), 48);
    Rig.Kit.Drag(Rig.K, {GutterX(72), 5}, {GutterX(84) + 80, 5});
    // The drag ended at x 355, beyond the top key 84. The layer then covers 48 to 84, the
    // control's whole range, and reads back as the unlimited 0 to 256.
    EXPECT_EQ(Rig.K.LayerMinKey(), 0);
    EXPECT_EQ(Rig.K.LayerMaxKey(), 256);

    // Alt-click resets, a right click sets the middle note: neither plays.
    Rig.K.SetLayerKey(0, 50);
    Changes = 0;
    Rig.Kit.Key(VK_MENU, true);
    Rig.Kit.Click(Rig.K, {GutterX(60), 40});
    Rig.Kit.Key(VK_MENU, false);
    EXPECT_EQ(Rig.K.LayerMinKey(), 0);
    EXPECT_EQ(Changes, 1);
    Rig.Kit.Click(Rig.K, {GutterX(60) + 4, 40}, VK_RBUTTON);
    EXPECT_EQ(Rig.K.MiddleNote(), 60);
    EXPECT_EQ(Changes, 2);
    Rig.K.SetMiddleNote(200);
    // Held to MaxKey, which is 84 here.
    EXPECT_EQ(Rig.K.MiddleNote(), 84);
    EXPECT_TRUE(Rig.Log.Events.empty());
}

TEST(MIDIKeyboard, PaintsTheStripItsPressedKeysAndTheGutter)
{
    TControlKit Kit;
    TKbDIBmpList List(nullptr);
    TDIBmp Glyph; // image 0 grey, image 1 white
    Glyph.SetSize(182, 60, 32);
    Glyph.FillRect({0, 0, 91, 60}, 0xFF808080, 256);
    Glyph.FillRect({91, 0, 182, 60}, 0xFFFFFFFF, 256);
    List.SetGlyph(Glyph);
    List.DefaultWidth = 91;
    List.DefaultHeight = 60;
    List.SetHotSpots_Classic(13, 8, 40, 1, 1);
    auto& K = Kit.Place<TQuickMIDIKbEx>({0, 0, 300, 76}, nullptr);
    K.SetGutterSize(16);
    K.SetKbBmpList(&List);
    K.SetMinKey(48);
    K.SetColor(TColor(0x00204060));
    K.PressKey(60);
    const auto DIB = TControlKit::Render(K);
    EXPECT_EQ(StorePixel(*DIB, 95, 16 + 50), 0xFFFFFFFFu); // key 60, pressed
    EXPECT_EQ(StorePixel(*DIB, 103, 16 + 20), 0xFF808080u); // key 61 over it, at rest
    EXPECT_EQ(StorePixel(*DIB, 150, 16 + 50), 0xFF808080u);
    EXPECT_EQ(StorePixel(*DIB, 150, 15), 0xFF000000u);      // the line between gutter and keys
    // A TColor has red in its lowest byte and a pixel has blue there, so 0x204060 appears as
    // 0x604020.
    EXPECT_EQ(StorePixel(*DIB, 150, 2) & 0xFFFFFF, 0x604020u) << "the gutter in the control's colour";
    EXPECT_EQ(StorePixel(*DIB, 90, 2), 0xFF000000u) << "the octave mark before C";
    K.SetColor(clWindow);
    EXPECT_EQ(StorePixel(*TControlKit::Render(K), 150, 2), OpaqueFromTColor(ColorToRGB(clWindow)))
        << "a system colour resolved";
    // List is destroyed before Kit, which still holds the control.
    K.SetKbBmpList(nullptr);
}

TEST(MIDIKeyboard, ChangeScaleStretchesAListOfAnotherResolution)
{
    // Makes ChangeScale callable from the test.
    struct TScaledKb : TQuickMIDIKb {
        using TQuickMIDIKb::TQuickMIDIKb;
        using TQuickMIDIKb::ChangeScale;
    };
    TControlKit Kit;
    TKbDIBmpList List(nullptr);
    TDIBmp Glyph; // at 96 pixels per inch
    Glyph.SetSize(182, 60, 32);
    List.SetGlyph(Glyph);
    List.DefaultWidth = 91;
    List.DefaultHeight = 60;
    List.SetHotSpots_Classic(13, 8, 40, 1, 1);
    auto& K = Kit.Place<TScaledKb>({0, 0, 300, 60}, nullptr);
    K.SetKbBmpList(&List);
    K.SetMinKey(12);
    K.YOfs = 5;
    // The control's context as on a 192-PPI monitor, for this test only.
    TDispMetrics& Metrics = *GetDispMetrics(K);
    const TDispMetrics Saved = Metrics;
    Metrics.SetPPI(192);
    K.ChangeScale(2, 1);
    // Key 12 starts one octave in, at 91, and doubles to 182. The list doubles along with it: C
    // sharp goes from 8 to 16 across to 16 to 32.
    EXPECT_EQ(K.XOfs, 182);
    EXPECT_EQ(K.YOfs, 10);
    EXPECT_EQ(List.Glyph()->Width(), 364);
    EXPECT_EQ(List.KeyRectT[1], (TRect{16, 0, 32, 80}));
    EXPECT_EQ(List.KeyRectT[11], (TRect{156, 0, 182, 120}));
    // Now at the control's resolution: the offsets follow, the hot spots stay.
    K.ChangeScale(1, 2);
    EXPECT_EQ(K.XOfs, 91);
    EXPECT_EQ(List.KeyRectT[1], (TRect{16, 0, 32, 80}));
    Metrics = Saved;
    K.SetKbBmpList(nullptr);
}
