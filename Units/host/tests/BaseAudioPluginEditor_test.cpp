// The editor base: opening, closing, showing and placing, and its open constraints.
#include "Units/host/BaseAudioPluginEditor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Counts the closes that Open makes, and marks itself open as a real view would.
class TViewEditor : public TBaseAudioPluginEditor {
public:
    using TBaseAudioPluginEditor::TBaseAudioPluginEditor;
    // Open in the base calls the virtual Close, so this counter sees it.
    int Closes = 0;
    void Open(TWinControl* Parent, HWND Handle, int32_t X, int32_t Y, bool External) override
    {
        // The base closes an editor that is already open, so IsOpen is set only after it returns.
        // Set earlier, even a first Open would count a close.
        TBaseAudioPluginEditor::Open(Parent, Handle, X, Y, External);
        IsOpen = true;
    }
    void Close() override
    {
        ++Closes;
        TBaseAudioPluginEditor::Close();
    }
};

// A made-up handle, used only for comparing.
HWND Handle(uintptr_t N) { return reinterpret_cast<HWND>(N); }

} // namespace

TEST(BaseAudioPluginEditor, StartsClosedVisibleAndThePluginsOwn)
{
    TBaseAudioPluginEditor E(nullptr);
    EXPECT_EQ(E.Plugin, nullptr);
    EXPECT_FALSE(E.IsOpen);
    EXPECT_FALSE(E.Implemented);
    EXPECT_TRUE(E.IsPluginEditor);
    EXPECT_TRUE(E.IsVisible);
    EXPECT_EQ(E.ParentHandle, nullptr);
    EXPECT_EQ(E.GetWindowHandle(), nullptr);
    // Starts with other values, so the defaults below must have been written by the call.
    TRect Limits{1, 2, 3, 4};
    TPoint Snap{5, 6};
    E.GetConstraints(Limits, Snap);
    EXPECT_EQ(Limits, (TRect{0, 0, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(Snap, (TPoint{0, 0}));
}

TEST(BaseAudioPluginEditor, OpeningAnOpenEditorClosesItFirstAndClosingAClosedOneOnlyClearsTheParent)
{
    TViewEditor E(nullptr);
    E.Open(nullptr, Handle(0x10), 3, 4, false);
    EXPECT_EQ(E.Closes, 0);
    EXPECT_TRUE(E.IsOpen);
    EXPECT_EQ(E.ParentHandle, Handle(0x10));
    EXPECT_EQ(E.Left, 3);
    EXPECT_EQ(E.Top, 4);
    // IsOpen is still true from the first Open, which makes this one close before it takes the new
    // parent and position.
    E.Open(nullptr, Handle(0x20), 5, 6, true);
    EXPECT_EQ(E.Closes, 1);
    EXPECT_TRUE(E.IsOpen);
    EXPECT_EQ(E.ParentHandle, Handle(0x20));
    E.Close();
    EXPECT_FALSE(E.IsOpen);
    EXPECT_EQ(E.ParentHandle, nullptr);

    // The base never sets IsOpen itself: a view that did not come up stays closed.
    TBaseAudioPluginEditor Bare(nullptr);
    // Parent and position are stored although the editor does not count as open.
    Bare.Open(nullptr, Handle(0x30), 1, 1, false);
    EXPECT_FALSE(Bare.IsOpen);
    EXPECT_EQ(Bare.ParentHandle, Handle(0x30));
    Bare.SetPositionAndSize(7, 8, 9, 10);
    // Closing clears the parent even here, but leaves position and size alone.
    Bare.Close();
    EXPECT_FALSE(Bare.IsOpen);
    EXPECT_EQ(Bare.ParentHandle, nullptr);
    EXPECT_EQ(Bare.Left, 7);
    EXPECT_EQ(Bare.Width, 9);
    EXPECT_EQ(Bare.Height, 10);
}

TEST(BaseAudioPluginEditor, ShowAndPositionOnlyStoreTheirValues)
{
    TBaseAudioPluginEditor E(nullptr);
    E.SetPositionAndSize(1, 2, 300, 200);
    // Moving keeps the size, and a negative coordinate is stored as it is.
    E.SetPosition(-5, 40);
    EXPECT_EQ(E.Left, -5);
    EXPECT_EQ(E.Top, 40);
    EXPECT_EQ(E.Width, 300);
    EXPECT_EQ(E.Height, 200);
    E.Show(false);
    EXPECT_FALSE(E.IsVisible);
    E.Show(true);
    EXPECT_TRUE(E.IsVisible);
}
