/*
 * Checks docking by dragging with the mouse and by direct calls. The fixture puts a dockable
 * client and a dock site on one form, and its handlers log each step of a drag: start, enter,
 * over, drop and end. DragClient plays a whole press, move and release, after which the tests
 * compare the log, the client's parent and host, and its bounds. Parent and host site are separate
 * links, and some tests change one without the other.
 */
#include "platform/vcl/Docking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

using namespace vcltest;

namespace {

// A windowed control that starts a dock drag when pressed.
class TDockable : public TWinControl {
public:
    // A threshold of 0 starts the drag at once on the press; otherwise the pointer must first move
    // that many pixels.
    TDockable(TWinControl& Parent, TRect Bounds, int32_t Threshold) : TWinControl(nullptr), FThreshold(Threshold)
    {
        DragKind = TDragKind::dkDock;
        SetBoundsRect(Bounds);
        SetParent(&Parent);
    }
    void WndProc(TMessage& Message) override
    {
        // A second press soon after the first can arrive as a double click, which must start a
        // drag too. The base class doesn't see either message.
        if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
            BeginDrag(FThreshold == 0, FThreshold);
            return;
        }
        TWinControl::WndProc(Message);
    }

private:
    int32_t FThreshold;
};

class Docking : public ControlTest {
protected:
    void SetUp() override
    {
        // Must run first, because it creates the form that the site and client are placed on.
        ControlTest::SetUp();
        Site = new TWinControl(nullptr);
        Site->SetBounds(10, 120, 280, 60);
        Site->SetParent(Form);
        Site->DockSite = true;
        // The client is 80 x 30 and needs a move of 5 pixels before the drag starts.
        Client = new TDockable(*Form, {10, 10, 90, 40}, 5);
        Client->OnStartDock = [this](TObject&, TDragDockObject*&) { Log.push_back("start"); };
        Client->OnEndDock = [this](TObject&, TObject* Target, int32_t, int32_t) {
            Log.push_back(Target == Site ? "end on site" : Target ? "end elsewhere" : "end");
        };
        Site->OnDockOver = [this](TObject&, TDragDockObject&, int32_t, int32_t, TDragState State, bool& Accept) {
            Log.push_back(State == dsDragEnter ? "enter" : State == dsDragMove ? "over" : "leave");
            // Lets a test make the site refuse by clearing SiteAccepts.
            Accept = SiteAccepts;
        };
        Site->OnDockDrop = [this](TObject&, TDragDockObject& Source, int32_t X, int32_t Y) {
            Log.push_back("drop");
            // The point is relative to the site, while the rectangle kept below is in screen
            // coordinates.
            DropAt = {X, Y};
            DropRect = Source.DockRect;
        };
        Form->Show();
        PumpControls();
    }
    // Pressed at From on the client, moved to each point (screen), then released.
    void DragClient(TPoint From, std::vector<TPoint> Path, bool Escape = false)
    {
        FeedMouseMove(From);
        FeedMouseButton(VK_LBUTTON, true);
        // Pumping after every step lets the drag handle each point separately, which is what makes
        // the order in the log predictable.
        PumpControls();
        for (TPoint P : Path) {
            FeedMouseMove(P);
            PumpControls();
        }
        // Escape comes while the button is still down, so the release that follows must not drop
        // anything.
        if (Escape) {
            FeedKey(VK_ESCAPE, true);
            FeedKey(VK_ESCAPE, false);
            PumpControls();
        }
        FeedMouseButton(VK_LBUTTON, false);
        PumpControls();
    }
    TWinControl* Site = nullptr;
    TDockable* Client = nullptr;
    std::vector<std::string> Log;
    bool SiteAccepts = true;
    TPoint DropAt{-1, -1};
    TRect DropRect{0, 0, 0, 0};
};

} // namespace

TEST_F(Docking, UnderTheThresholdNothingStartsAndEscapeCancelsWithNothingDocked)
{
    const TPoint Press = OnForm(20, 20);
    // Four pixels across and then four down from the press, each under the threshold of 5.
    DragClient(Press, {{Press.X + 4, Press.Y}, {Press.X, Press.Y + 4}});
    EXPECT_TRUE(Log.empty());
    EXPECT_FALSE(Client->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);

    DragClient(Press, {{Press.X + 5, Press.Y}, OnForm(100, 140)}, true);
    // Five pixels are enough to start. Cancelling over the site logs the end with no target, and
    // no drop.
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "end"}));
    EXPECT_EQ(Client->Parent(), Form);
    EXPECT_EQ(Client->HostDockSite(), nullptr);
    EXPECT_EQ(Client->BoundsRect(), (TRect{10, 10, 90, 40}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Docking, ADropOnASiteDocksTheClientThroughDockOverAndDockDrop)
{
    const TPoint Press = OnForm(20, 20);
    // The grab point (10, 10 into the client) stays under the pointer.
    DragClient(Press, {OnForm(60, 130), OnForm(70, 140)});
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "enter", "over", "drop", "end on site"}));
    EXPECT_EQ(Client->Parent(), Site);
    EXPECT_EQ(Client->HostDockSite(), Site);
    ASSERT_EQ(Site->DockClientCount(), 1);
    EXPECT_EQ(Site->DockClients(0), Client);
    // The drop at (70, 140) on the form is (60, 20) in the site at (10, 120); taking off the grab
    // offset of 10 gives (50, 10), with the size unchanged at 80 x 30.
    EXPECT_EQ(Client->BoundsRect(), (TRect{50, 10, 130, 40}));
    EXPECT_EQ(DropAt, (TPoint{60, 20}));
    EXPECT_EQ(DropRect, (TRect{OnForm(60, 130).X, OnForm(60, 130).Y, OnForm(140, 160).X, OnForm(140, 160).Y}));

    // Gone, it leaves no client behind.
    delete Client;
    EXPECT_EQ(Site->DockClientCount(), 0);
}

TEST_F(Docking, ADropOutsideAnySiteFloatsTheClientInANewWindowAtTheDropRectangle)
{
    SiteAccepts = false;
    // Replaces the fixture's handler, so the site refuses without logging and the log holds only
    // start and end.
    Site->OnDockOver = [](TObject&, TDragDockObject&, int32_t, int32_t, TDragState, bool& Accept) { Accept = false; };
    std::vector<TCustomForm*> Made;
    // Makes the window that will host the floating client. It has no border, so its outer size can
    // equal the client's, and each one made is recorded for the count below.
    Client->FloatingDockSiteClass = [&Made](TComponent* Owner) -> TWinControl* {
        Made.push_back(new TCustomForm(Owner));
        Made.back()->SetBorderStyle(TFormBorderStyle::bsNone);
        return Made.back();
    };
    // Out into the open; then, refused by the site, the same window moves to the new drop.
    const TPoint Drops[] = {{700, 500}, OnForm(100, 140)};
    TPoint Press = OnForm(20, 20);
    for (const TPoint To : Drops) {
        Log.clear();
        DragClient(Press, {To});
        // Still one after the second drop: a client that already floats alone moves its window
        // instead of getting a new one.
        ASSERT_EQ(Made.size(), 1u);
        TCustomForm& Host = *Made.back();
        EXPECT_EQ(Client->HostDockSite(), &Host);
        EXPECT_EQ(Client->Parent(), &Host);
        EXPECT_TRUE(Client->Floating());
        EXPECT_EQ(Client->BoundsRect(), (TRect{0, 0, 80, 30}));
        // The grab offset of 10 is kept, so a drop at (700, 500) gives (690, 490, 770, 520).
        EXPECT_EQ(Host.BoundsRect(), (TRect{To.X - 10, To.Y - 10, To.X + 70, To.Y + 20}));
        EXPECT_EQ(Log, (std::vector<std::string>{"start", "end"}));
        // The window must be visible for the next press to reach the client inside it; that press
        // is made where this drop ended.
        Host.Show();
        PumpControls();
        Press = To;
    }
    delete Made.back();
}

TEST_F(Docking, DockWithTheNoSiteMarkerOnlyForgetsTheHost)
{
    ASSERT_TRUE(Client->ManualDock(Site, {5, 5, 85, 35}));
    // Docking by call involves no drag, so only the drop is logged.
    EXPECT_EQ(Log, (std::vector<std::string>{"drop"}));
    // The rectangle is ignored: parent and bounds stay, and only the link to the host and the
    // site's client entry go.
    Client->Dock(NoDockSite, {1, 2, 3, 4});
    EXPECT_EQ(Client->HostDockSite(), nullptr);
    EXPECT_EQ(Client->Parent(), Site);
    EXPECT_EQ(Client->BoundsRect(), (TRect{5, 5, 85, 35}));
    EXPECT_EQ(Site->DockClientCount(), 0);
    // A site that may refuse a leaving client.
    Client->ManualDock(Site, {5, 5, 85, 35});
    Site->OnUnDock = [](TObject&, TControl&, TWinControl*, bool& Allow) { Allow = false; };
    // A refusal makes the call return false and leaves the client with its present host.
    EXPECT_FALSE(Client->ManualDock(Form, {0, 0, 80, 30}));
    EXPECT_EQ(Client->HostDockSite(), Site);
}

TEST_F(Docking, CheckNewSizeKeepsTheConstraints)
{
    // The constraints are minimum width, minimum height, maximum width and maximum height, and 0
    // means no limit. In the last row 75 lies within 50 to 100, and the height of 9 is free.
    struct TCase {
        TSizeConstraints C;
        int32_t W, H, WantW, WantH;
    } Cases[] = {
        {{}, 5, 7, 5, 7},
        {{50, 20, 0, 0}, 10, 10, 50, 20},
        {{0, 0, 100, 30}, 300, 300, 100, 30},
        {{50, 0, 100, 0}, 75, 9, 75, 9},
    };
    for (const TCase& Case : Cases) {
        Client->Constraints = Case.C;
        int32_t W = Case.W, H = Case.H;
        // The sizes are corrected in place, and the result is true even when they had to be
        // changed.
        EXPECT_TRUE(Client->CheckNewSize(W, H));
        EXPECT_EQ(W, Case.WantW);
        EXPECT_EQ(H, Case.WantH);
    }
}
