// A tile dragged out of the plugin picker: the main window drags its file to a drop target,
// the dragging-out flag held meanwhile, tells the browser of the dropped file and frees the tile.
#include "engine/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include "Units/gui/tests/PlainTestWindow.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/EnginePlugListLinks.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/mainwindow/PickerDrag.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mainwindow/tests/RecordingCommandLinks.h"
#include "platform/win/DragDrop.h"
#include "platform/win/WindowBackend.h"

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Notes the dropped files and accepts copying only. Each handler masks the offered effects, so the
// result is a copy if the source allows one and nothing otherwise.
struct TFileTarget : IDropTarget {
    std::vector<std::u16string> Dropped;
    bool FlagWhileDragging = false;
    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD& Effect) override
    {
        // Read during the drag, because the flag is down again by the time the test can look at
        // it.
        FlagWhileDragging = DraggingOutOfProgram;
        Effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, TPoint, DWORD& Effect) override
    {
        Effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint, DWORD& Effect) override
    {
        Dropped = Data.Files;
        Effect &= DROPEFFECT_COPY;
        return S_OK;
    }
};

// Empties the queue without waiting for more, so that work left in posted messages is done before
// the results are checked.
void PumpMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

} // namespace

// The pointer is scripted and the target window is real, so the whole path runs: StartDrag, the
// drop on the target, the note to the browser and the flag going down.
TEST(MainFormPickerDrag, ATileFromThePickerDragsItsFileAndIsFreed)
{
    TStartEnvironment Env;
    InstallMixerWindow();
    TMainWindowStart Start;
    main_form_test::TRecordingCommandLinks Links;
    // An effect preset brings the mixer up first: the target stays above it.
    TPlainWindow Below(WS_POPUP | WS_VISIBLE, {1500, 600, 1700, 800});
    // Raises the window above the ordinary ones without moving, resizing or activating it.
    SetWindowPos(Below.Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    auto Target = std::make_shared<TFileTarget>();
    ASSERT_EQ(RegisterDragDrop(Below.Wnd, Target), S_OK);
    // The script must be ready before the drag begins. The point (1600, 700) is the middle of the
    // target window, and the release comes at the same place.
    HeadlessBackend()->ScriptDrag({{TDragStep::Move, {1600, 700}, MK_LBUTTON, 16},
                                   {TDragStep::Release, {1600, 700}, 0, 16}});

    auto Item = std::make_unique<TPlugItem>();
    Item->ItemType = itEffectPreset;
    Item->FileName = u"/db/Effects/Dynamics/Squash.bst";
    Item->Bitmap = std::make_unique<TDIB>(40, 30, 32, true);
    ASSERT_NE(PlugListLinks, nullptr);
    // Ownership of the item goes with the call: the test keeps no pointer to it and cannot touch
    // it afterwards.
    PlugListLinks->StartDrag(std::move(Item), {12, 7});
    PumpMessages();

    EXPECT_EQ(Target->Dropped, (std::vector<std::u16string>{u"/db/Effects/Dynamics/Squash.bst"}));
    EXPECT_TRUE(Target->FlagWhileDragging);
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"BrowserAddRecentFile /db/Effects/Dynamics/Squash.bst"}));
    EXPECT_FALSE(DraggingOutOfProgram);
    // Ends the registration while the window it belongs to still exists.
    RevokeDragDrop(Below.Wnd);
}
