// A track's state dragged out of the mixer's effects menu on the desktop: the save item pressed
// and pulled away leaves as a drag; dropped on another program (GTK 3) it arrives as the URI of
// a written state file that opens into another track, and the browser is re-read; let go over
// the bare desktop it writes nothing and re-reads nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../PresetRig.h"
#include "Units/controls/ControlsStartup.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

class TRereadCount : public TFXTrackStateLinks {
public:
    void RereadBrowser() override { ++Rereads; }
    int32_t Rereads = 0;
};

class TStateDragLinks : public TFXFormLinks {
public:
    explicit TStateDragLinks(TFXTrackStateFiles& Files) : Files(Files) {}
    TFXTrackStateFiles* MixStateFiles() override { return &Files; }
    TFXTrackStateFiles& Files;
};

class MixerStateDragDesktop : public ::testing::Test {
protected:
    MixerStateDragDesktop()
    {
        Mixer.CreateFXTracks();
        // As the program starts its GUI: the drag's thumbnail takes the metrics and the clock.
        InitDispMetrics();
        InitAnimClockConnection();
        InitQuickPopupUnit();
        InitQuickControls();
    }
    ~MixerStateDragDesktop() override
    {
        Host.reset();
        DoneQuickControls();
        DoneQuickPopupUnit();
        DoneAnimClockConnection();
        FreeDispMetrics();
    }
    bool ShowWindow()
    {
        Host.emplace(TRect{0, 0, 1200, 1080});
        Form = &Host->Place<TFXForm>({0, 0, 1200, 1080}, nullptr, Mixer, Links);
        Form->Show();
        Form->SetCurrentFXTrack(3, 0);
        TQuickPopupMenu& Menu = Form->EffectsMenu();
        Menu.OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { MenuWindow = &W; };
        Menu.OnCloseWindow = [this](TObject&, TQuickPopupMenuWindow&) { MenuWindow = nullptr; };
        // The user thread never reads the menu's window: the GUI thread tells it where the item is.
        Application->OnIdle = [this](TObject&, bool&) {
            std::lock_guard<std::mutex> Guard(ItemPointLock);
            if (MenuWindow && !ItemPoint) {
                const TRect Row =
                    MenuWindow->ItemInfos[size_t(Form->EffectsMenuItem(u"SaveMixStateMenu").MenuIndex())].Bounds;
                ItemPoint = MenuWindow->ClientToScreen({(Row.Left + Row.Right) / 2, (Row.Top + Row.Bottom) / 2});
            }
        };
        const HWND Wnd = Host->Form().Handle();
        return x11test::PumpUntil(
            [&] { return X11Session()->Backend->Settle() && X11Session()->Backend->XWindowOf(Wnd); });
    }
    static x11test::TSession* X11Session()
    {
        std::string Failure;
        return x11test::Session(Failure);
    }
    // Opens the effects menu beside strip 3 and, from another thread, presses the save item,
    // pulls it away and lets go at Moves' end (over the peer, at X, Y, when Peer is given). The
    // window's activation may reach the server after the menu opened and close it, as another
    // program's would: the user then opens it again.
    void DragSaveItem(x11test::TOtherProgram* Peer, const std::string& Moves, int X, int Y)
    {
        for (int32_t Try = 0; Try < 3; ++Try) {
            {
                std::lock_guard<std::mutex> Guard(ItemPointLock);
                ItemPoint.reset();
            }
            if (DragSaveItemOnce(Peer, Moves, X, Y))
                return;
        }
        ADD_FAILURE() << "the effects menu closed before its item was pressed";
    }
    bool DragSaveItemOnce(x11test::TOtherProgram* Peer, const std::string& Moves, int X, int Y)
    {
        std::atomic<bool> Done = false, Pressed = false;
        std::thread User([&] {
            std::optional<TPoint> P;
            x11test::WaitUntil([&] {
                std::lock_guard<std::mutex> Guard(ItemPointLock);
                return (P = ItemPoint).has_value();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!P || !IsPopupMenuOpen()) {
                Done = true;
                return;
            }
            const auto Text = [](int32_t X, int32_t Y) { return std::to_string(X) + " " + std::to_string(Y); };
            // Hovered first: a press drags the selected item.
            x11test::RunOnDisplay("xdotool mousemove " + Text(P->X - 1, P->Y) + " sleep 0.2 mousemove " +
                                  Text(P->X, P->Y) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " +
                                  Text(P->X + 10, P->Y + 5) + " sleep 0.1 mousemove " + Text(P->X + 30, P->Y + 20));
            Pressed = true;
            // The drag begins once the menu has closed.
            x11test::WaitUntil([] { return !IsPopupMenuOpen(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (Peer)
                x11test::DropOnPeer(*Peer, Moves, X, Y);
            else
                x11test::RunOnDisplay("xdotool " + Moves + " sleep 0.3 mouseup 1");
            Done = true;
        });
        TMixerTrackBtn& Strip = *Form->Controls(3).BackBtn;
        Form->PopupEffectsMenu(Strip.ClientToScreen({10, 40}), true);
        // The item's click, which runs the drag, comes from the loop after the menu's.
        x11test::PumpUntil([&] { return Done.load(); }, 30000);
        User.join();
        return Pressed;
    }

    TPresetRig Rig;
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Rig.Hosting, TrackLinks};
    TRereadCount StateLinks;
    TFXTrackStateFiles Files{Rig.Model, StateLinks};
    TStateDragLinks Links{Files};
    std::optional<TControlHost> Host;
    TFXForm* Form = nullptr;
    TQuickPopupMenuWindow* MenuWindow = nullptr;  // GUI thread
    std::mutex ItemPointLock;
    std::optional<TPoint> ItemPoint;
};

TEST_F(MixerStateDragDesktop, TheSaveItemDraggedOutArrivesAsAStateFileThatOpens)
{
    VN_REQUIRE_X11("xdotool");
    Mixer.Track(3).Name = u"Keys";
    x11test::TOtherProgram Peer({"/usr/bin/python3", VN_DRAG_PEER, "1400", "300", "300", "300", "file:///tmp/unused"});
    ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "ready"; })) << "the GTK 3 peer did not start";
    ASSERT_TRUE(ShowWindow());
    DragSaveItem(&Peer, "mousemove 1300 400 sleep 0.1 mousemove 1500 450 sleep 0.1 mousemove 1550 460", 1550, 460);
    ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L.rfind("drop ", 0) == 0; }))
        << (Peer.Lines().empty() ? "" : Peer.Lines().back());
    std::string Drop;
    for (const std::string& L : Peer.Lines())
        if (L.rfind("drop ", 0) == 0)
            Drop = L;
    const std::string Folder = "file://" + Rig.Temp.Folder + "/Data/Patches/Sliced%20beats/";
    const size_t UriAt = Drop.find("file://");
    ASSERT_NE(UriAt, std::string::npos) << Drop;
    const std::string Uri = Drop.substr(UriAt);
    EXPECT_EQ(Uri, Folder + "Keys.bst");
    const std::string Path = Rig.Temp.Folder + "/Data/Patches/Sliced beats/Keys.bst";
    ASSERT_TRUE(std::filesystem::exists(Path));
    EXPECT_EQ(StateLinks.Rereads, 1);
    EXPECT_EQ(Files.LoadFXTrackState(9, Utf8ToUtf16(Path)), 0);
    EXPECT_EQ(Mixer.Track(9).Name, u"Keys");
}

TEST_F(MixerStateDragDesktop, ADragLetGoOverTheBareDesktopWritesAndRereadsNothing)
{
    VN_REQUIRE_X11("xdotool");
    Mixer.Track(3).Name = u"Pads";
    ASSERT_TRUE(ShowWindow());
    DragSaveItem(nullptr, "mousemove 1400 600 sleep 0.1 mousemove 1600 700", 0, 0);
    x11test::PumpUntil([] { return X11Session()->Backend->Settle(); });
    EXPECT_EQ(Rig.Project.SongRig.Posts.Hints, std::vector<std::u16string>{u"Dragging Pads.bst"});
    EXPECT_FALSE(std::filesystem::exists(Rig.Temp.Folder + "/Data/Patches/Sliced beats/Pads.bst"));
    EXPECT_EQ(StateLinks.Rereads, 0);
}

} // namespace
