// Showing a vector menu: the mouse, touch and pen, hover timing, clicks outside and the wheel.
#include <string>
#include <vector>

#include "Units/gui/DragThumb.h"
#include "Units/gui/DropSourceEx.h"
#include "Units/gui/GlyphCursors.h"
#include "Units/gui/tests/QuickPopupRunFixture.h"
#include "platform/win/DragDrop.h"

namespace {

class QuickPopupRunMouse : public QuickPopupRunTest {
protected:
    // A windowed control of the main form that logs its mouse input by name.
    TWinControl& Control(const std::string& Name, TRect Bounds)
    {
        auto* C = new TWinControl(Main);
        C->SetBoundsRect(Bounds);
        C->SetParent(Main);
        C->OnMouseDown = [this, Name](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { Log.push_back("down " + Name); };
        C->OnMouseMove = [this, Name](TObject&, TShiftState, int32_t, int32_t) { Log.push_back("move " + Name); };
        return *C;
    }
    static TPoint Middle(TControl& C) { return C.ClientToScreen({C.Width() / 2, C.Height() / 2}); }

    std::vector<std::string> Log;
};

// A windowed control that keeps the keys of the last left press it got.
class TPressKeysControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    WPARAM PressKeys = 0;
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_LBUTTONDOWN)
            PressKeys = Message.WParam;
        TWinControl::WndProc(Message);
    }
};

} // namespace

// A menu opened by a press under the pointer ignores that press's release until the pointer has
// moved more than 16 pixels.
TEST_F(QuickPopupRunMouse, TheOpeningPressIsReleasedOverTheMenuWithoutExecuting)
{
    Build(Menu->Items(), {u"Cut", u"Copy"});
    TWinControl& Opener = Control("opener", {100, 100, 180, 120});
    const TPoint Pressed = Middle(Opener);
    Opener.OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t, int32_t) {
        Menu->PopupEx(Pressed.X - 5, Pressed.Y - 5, &Opener);
    };
    for (const int32_t Moved : {0, 16, 17}) {
        SCOPED_TRACE(Moved);
        Clicked.clear();
        TMenuScript Script;
        Script.Move({Pressed.X + Moved, Pressed.Y}).Release();
        FeedMouseMove(Pressed);
        FeedMouseButton(VK_LBUTTON, true);
        Pump();
        EXPECT_EQ(Clicked, Moved > 16 ? std::vector<std::u16string>{u"Cut"} : std::vector<std::u16string>{});
        EXPECT_EQ(Script.LeftOpen, Moved <= 16);
    }
}

// An auto-check item that does not close: the right button, touch and pen toggle it and keep
// the menu open; the left button toggles it and closes the menu.
TEST_F(QuickPopupRunMouse, ACheckItemThatDoesNotCloseStaysOpenForTheRightButtonTouchAndPen)
{
    Build(Menu->Items(), {u"Grid", u"Snap"});
    TMenuItem& Grid = *Menu->Items().Items(0);
    Grid.AutoCheck = true;
    static_cast<TQuickMenuItem&>(Menu->Items()).MakeAllChecksNotClose();
    struct TClickCase {
        uint16_t Button;
        TPointerKind Kind;
        bool StaysOpen;
    };
    for (const TClickCase& C : {TClickCase{VK_RBUTTON, TPointerKind::Mouse, true}, TClickCase{VK_LBUTTON, TPointerKind::Touch, true},
                                TClickCase{VK_LBUTTON, TPointerKind::Pen, true}, TClickCase{VK_LBUTTON, TPointerKind::PenWithButton, true},
                                TClickCase{VK_LBUTTON, TPointerKind::Mouse, false}}) {
        SCOPED_TRACE(std::to_string(C.Button) + " " + std::to_string(int(C.Kind)));
        Grid.SetChecked(false);
        TMenuScript Script;
        bool CheckedWhileOpen = false;
        Script.Then([&] { FeedMouseMove(At(Grid), C.Kind); }).Press(C.Button, C.Kind).Release(C.Button, C.Kind);
        Script.Then([&] { CheckedWhileOpen = Grid.Checked(); });
        Show();
        EXPECT_TRUE(Grid.Checked());
        EXPECT_EQ(Script.LeftOpen, C.StaysOpen);
        EXPECT_EQ(CheckedWhileOpen, C.StaysOpen);
    }
}

// A draggable item pressed and moved more than 8 pixels is executed as dragged out; its handler
// drags the files with the row's picture, held where the pointer took it, appearing at its own
// size at once. A drag that raises counts as no drop.
TEST_F(QuickPopupRunMouse, DraggingAnItemOutDragsItsPicture)
{
    Build(Menu->Items(), {u"Kick.wav", u"Snare.wav"});
    auto& Kick = static_cast<TQuickMenuItem&>(*Menu->Items().Items(0));
    Kick.Flags |= qmfDraggable;
    TDropFileSource Source(nullptr);
    Source.Files = {u"/tmp/Kick.wav"};
    bool Dragged = false, Raise = false;
    dragdrop::TDragResult Result = dragdrop::drOutOfMemory;
    std::string During;
    Kick.OnClick = [&](TObject&) {
        Dragged = Menu->HasDragged();
        if (Dragged)
            Result = Menu->ExecuteDrag(Source);
    };
    Source.OnDrop = [&](TObject&, dragdrop::TDragType, bool&) {
        if (Raise)
            throw Exception("the file is gone");
    };
    HeadlessBackend()->SetDragPeer([&](TPoint, DWORD, DWORD Allowed, bool) {
        // The thumbnail's picture has a clear border of one pixel.
        const TDragThumbForm* Thumb = Source.DragThumbForm;
        During = (Thumb ? std::to_string(Thumb->ThumbDIB.Width() - 2) + "x" + std::to_string(Thumb->ThumbDIB.Height() - 2)
                        : std::string("none")) +
                 " at " + std::to_string(Source.ImageHotSpotX) + "," + std::to_string(Source.ImageHotSpotY) + " zoom " +
                 std::to_string(ThumbZoomMode) + (ThumbNoShowAnim ? " at once" : " animated");
        return Allowed & DROPEFFECT_COPY;
    });
    struct TDragCase {
        int32_t Moved;
        bool Raise;
        dragdrop::TDragResult Result;
    };
    for (const TDragCase& C : {TDragCase{8, false, dragdrop::drOutOfMemory}, TDragCase{9, false, dragdrop::drDropCopy},
                               TDragCase{9, true, dragdrop::drCancel}}) {
        SCOPED_TRACE(std::to_string(C.Moved) + (C.Raise ? " raising" : ""));
        Dragged = false;
        Raise = C.Raise;
        Result = dragdrop::drOutOfMemory;
        During.clear();
        TMenuScript Script;
        TPoint From;
        std::string Row;
        Script.Then([&] {
            From = At(Kick);
            const TRect& B = Top().ItemInfos[0].Bounds;
            const TPoint TopLeft = Top().ClientToScreen({B.Left, B.Top});
            Row = std::to_string(B.Right - B.Left) + "x" + std::to_string(B.Bottom - B.Top) + " at " +
                  std::to_string(From.X - TopLeft.X + 1) + "," + std::to_string(From.Y + C.Moved - TopLeft.Y + 1);
            FeedMouseMove(From);
        });
        Script.Press().Then([&] { FeedMouseMove({From.X, From.Y + C.Moved}); });
        if (C.Moved > 8) // out of our windows, to the other program
            HeadlessBackend()->ScriptDrag({{TDragStep::Move, {1500, 400}, MK_LBUTTON, 16}, {TDragStep::Release, {1500, 400}, 0, 16}});
        Show();
        // Released over our form: a release where no window of ours is never reaches the key
        // state, and the left button would stay down for the tests after this one.
        FeedMouseMove(From);
        FeedMouseButton(VK_LBUTTON, false);
        Pump();
        EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
        EXPECT_EQ(Dragged, C.Moved > 8);
        EXPECT_EQ(Script.LeftOpen, C.Moved <= 8);
        EXPECT_EQ(Result, C.Result);
        EXPECT_EQ(During, C.Moved > 8 ? Row + " zoom 2 at once" : "");
        EXPECT_EQ(ThumbZoomMode, 0);
        EXPECT_FALSE(ThumbNoShowAnim);
    }
    HeadlessBackend()->SetDragPeer(nullptr);
    for (int32_t T = 0; T < 2000; T += 16) { // the thumbnails end
        Clock.Clock.Tick(16);
        Pump();
    }
    DoneGlyphCursors(); // the drag cursors
}

// A press outside the menu closes it; it reaches the control it falls on (a move, then the press)
// unless that is the control the menu was opened for, or the menu eats such clicks.
TEST_F(QuickPopupRunMouse, AClickOutsideClosesTheMenuAndMayReachWhatItFallsOn)
{
    Build(Menu->Items(), {u"A", u"B"});
    TWinControl& Opener = Control("opener", {20, 20, 80, 40});
    TWinControl& Other = Control("other", {600, 500, 700, 550});
    struct TOutsideCase {
        TWinControl* Target;
        TQuickPopupOptions Extra;
        std::vector<std::string> Log;
    };
    const TOutsideCase Cases[] = {
        {&Other, 0, {"move other", "down other"}},
        {&Opener, 0, {}},
        {&Other, poEatClicks, {}},
        {&Opener, poClickAnyOutside, {"move opener", "down opener"}},
    };
    const TQuickPopupOptions Default = Menu->Options();
    for (const TOutsideCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Extra) + (C.Target == &Other ? " other" : " opener"));
        Menu->SetOptions(Default | C.Extra);
        Log.clear();
        TMenuScript Script;
        Script.Move(Middle(*C.Target)).Press();
        Menu->PopupEx(100, 100, &Opener);
        Pump();
        EXPECT_EQ(Log, C.Log);
        EXPECT_FALSE(Script.LeftOpen);
        FeedMouseButton(VK_LBUTTON, false);
        Pump();
    }
}

// Touch, pen and a pen with its button held mark a click on an item (0x80, 0x100, 0x100 + 0x200)
// and a click outside passed on to a control (keys + 0x4000, 0x8000, 0x8000 + 0x10000).
TEST_F(QuickPopupRunMouse, TouchAndPenMarkClicksOnItemsAndClicksPassedOn)
{
    Build(Menu->Items(), {u"A", u"B"});
    auto* Other = new TPressKeysControl(Main);
    Other->SetBoundsRect({600, 500, 700, 550});
    Other->SetParent(Main);
    struct TPointerCase {
        TPointerKind Kind;
        uint32_t ItemFlags;
        WPARAM PassedOn;
    } Cases[] = {{TPointerKind::Mouse, 0, 0},
                 {TPointerKind::Touch, 0x80, 0x4000},
                 {TPointerKind::Pen, 0x100, 0x8000},
                 {TPointerKind::PenWithButton, 0x300, 0x18000}};
    for (const TPointerCase& C : Cases) {
        SCOPED_TRACE(int(C.Kind));
        uint32_t ItemFlags = UINT32_MAX;
        App->OnMessage = [&](TMsg& Msg, bool&) {
            if (Msg.message == WM_LBUTTONUP)
                ItemFlags = MenuPointerFlags(Msg.ExtraInfo);
        };
        Clicked.clear();
        {
            TMenuScript Script;
            Script.Then([&] { FeedMouseMove(At(*Menu->Items().Items(0)), C.Kind); }).Press(VK_LBUTTON, C.Kind).Release(VK_LBUTTON, C.Kind);
            Show();
        }
        App->OnMessage = nullptr;
        EXPECT_EQ(Clicked, std::vector<std::u16string>{u"A"});
        EXPECT_EQ(ItemFlags, C.ItemFlags);

        Other->PressKeys = 0;
        {
            TMenuScript Script;
            Script.Move(Middle(*Other), C.Kind).Press(VK_LBUTTON, C.Kind);
            Show();
        }
        EXPECT_EQ(Other->PressKeys, MK_LBUTTON | C.PassedOn);
        FeedMouseButton(VK_LBUTTON, false, C.Kind);
        Pump();
        HeadlessBackend()->AdvanceClock(1000); // no double clicks across cases
    }
}

// Hovering an item with children opens it after 300 ms; moving on over plain items closes it
// 450 ms after the first of those moves, however many items are crossed.
TEST_F(QuickPopupRunMouse, HoverTiming)
{
    Build(Menu->Items(), {u">Sub", u"A", u"B", u"C"});
    TMenuItem& Root = Menu->Items();
    std::vector<size_t> Windows;
    auto Count = [&] { Windows.push_back(Open.size()); };
    TMenuScript Script;
    Script.Then([&] { FeedMouseMove(At(*Root.Items(0))); }).Wait(299).Then(Count).Wait(1).Then(Count);
    Script.Then([&] { FeedMouseMove(At(*Root.Items(1))); }).Wait(200).Then([&] { FeedMouseMove(At(*Root.Items(2))); });
    Script.Wait(200).Then([&] { FeedMouseMove(At(*Root.Items(3))); }).Wait(49).Then(Count).Wait(1).Then(Count);
    Show();
    EXPECT_EQ(Windows, (std::vector<size_t>{1, 2, 2, 1}));
    EXPECT_TRUE(Script.LeftOpen);
}

// The wheel moves the selection as the arrow keys do, and the pointer onto the selected row:
// to three quarters of its width from outside, straight up or down from inside it.
TEST_F(QuickPopupRunMouse, TheWheelMovesTheSelectionAndThePointer)
{
    Build(Menu->Items(), {u"A", u"B", u"C"});
    std::vector<std::string> Seen;
    auto Note = [&] {
        TPoint P;
        GetCursorPos(P);
        const TRect R = Top().ItemInfos[size_t(Top().SelectedItem->MenuIndex())].Bounds;
        const TPoint TopLeft = Top().ClientToScreen({R.Left, R.Top});
        Seen.push_back(std::string(1, char(Top().SelectedItem->Caption[0])) + " " + std::to_string(P.X - TopLeft.X) + " " +
                       std::to_string(P.Y - TopLeft.Y));
    };
    TMenuScript Script;
    int32_t W = 0, H = 0;
    Script.Move({50, 50}).Wheel(-WHEEL_DELTA).Then(Note).Wheel(-WHEEL_DELTA).Then(Note).Wheel(WHEEL_DELTA).Then(Note);
    Script.Then([&] {
        const TRect R = Top().ItemInfos[0].Bounds;
        W = R.Right - R.Left;
        H = R.Bottom - R.Top;
    });
    Show();
    const std::string At = std::to_string(W * 3 / 4) + " " + std::to_string(H / 2);
    EXPECT_EQ(Seen, (std::vector<std::string>{"A " + At, "B " + At, "A " + At}));
}

// A release outside the menu closes it when the press was inside (or for a double click) and
// is passed on to nothing; a release outside after no press leaves the menu open.
TEST_F(QuickPopupRunMouse, AReleaseOutsideClosesTheMenuOnlyAfterAPressInside)
{
    Build(Menu->Items(), {u"A", u"B"});
    TWinControl& Other = Control("other", {600, 500, 700, 550});
    for (const bool PressedInside : {false, true}) {
        SCOPED_TRACE(PressedInside);
        Log.clear();
        TMenuScript Script;
        if (PressedInside)
            Script.Then([&] { FeedMouseMove(At(*Menu->Items().Items(0))); }).Press();
        Script.Move(Middle(Other)).Release();
        Show();
        EXPECT_EQ(Script.LeftOpen, !PressedInside);
        EXPECT_TRUE(Clicked.empty());
        EXPECT_EQ(Log, std::vector<std::string>{});
    }
}
