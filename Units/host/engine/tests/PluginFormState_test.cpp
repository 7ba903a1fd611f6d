// The slots' editor windows as the program makes them, docked in a main window's work area:
// the cascade, showing and focus, the stored state through a saved project, detaching, the
// settings page, the caption, and snapshots of the editor.
#include "Units/host/engine/PluginForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Units/base/ProgramPaths.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewCaption.h"
#include "Units/host/tests/plugins/EditorPlug.h"
#include "engine/app/MainForms.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowTree.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* PatternEditorFile = "Effects/Editor/Editor.dll";
// The same editor with a settings sheet of its own.
constexpr const char* SettingsEditorFile = "Effects/EditorKeys/EditorKeys.dll";
// The same editor built as a generator, which a project reopens on a channel.
constexpr const char* ChannelEditorFile = "Generators/EditorGen/EditorGen.dll";
// Both Left and Top move by this step from one window to the next.
constexpr int32_t CascadeStep = 26;  // at 96 PPI
const TRect MainBounds{40, 30, 1240, 930};
const TRect WorkBounds{20, 60, 1180, 880};  // within the main window's client area

// A main window with a work panel, as the program's main window offers it to the slots.
TCustomForm* MakeMainWithWorkPanel(TComponent* Owner)
{
    auto* Main = new TForm(Owner);
    // SetBounds wants a size where the rectangle holds edges: 1240 - 40 = 1200 wide and 930 - 30 =
    // 900 high.
    Main->SetBounds(MainBounds.Left, MainBounds.Top, MainBounds.Right - MainBounds.Left,
                    MainBounds.Bottom - MainBounds.Top);
    // The panel has the main window as both owner and parent, so it is placed in its client area
    // and freed with it.
    auto* Work = new TVectorPanel(Main);
    Work->SetName(u"WorkPanel");
    Work->SetParent(Main);
    Work->SetBounds(WorkBounds.Left, WorkBounds.Top, WorkBounds.Right - WorkBounds.Left,
                    WorkBounds.Bottom - WorkBounds.Top);
    return Main;
}

// Left and Top count from the parent's client area while a window is docked and from the screen
// once it has no parent. Turning the docked case into screen coordinates makes the two comparable.
TPoint ScreenPlace(TPluginForm& F)
{
    const TPoint At{F.Left(), F.Top()};
    return F.Parent() ? F.Parent()->ClientToScreen(At) : At;
}

// The pattern the Editor plugin paints, at a pixel of its window.
uint32_t PatternAt(int32_t X, int32_t Y)
{
    // Whole-number division gives the cell, and the parity of column plus row picks the colour.
    // Cell (0, 0) takes EditorPatternA, and its neighbours (1, 0) and (0, 1) take EditorPatternB.
    const uint32_t C = ((X / EditorPatternCell + Y / EditorPatternCell) % 2 == 0) ? EditorPatternA : EditorPatternB;
    // Swaps the outer bytes and keeps the middle one, so 0x112233 becomes 0x332211, the order
    // PixelAt returns.
    return (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);  // COLORREF to 0xRRGGBB
}

// Valid for 24-bit pictures only: three bytes a pixel, stored blue, green, red. Rows are stepped
// by the stride, since a row can be longer than three times its width.
uint32_t PixelAt(const TDIB& Picture, int32_t X, int32_t Y)
{
    const uint8_t* P = Picture.Image().Surface().Bits + Y * Picture.Stride() + 3 * X;
    return uint32_t(P[2]) << 16 | uint32_t(P[1]) << 8 | P[0];
}

// Each test gets a fresh engine and main window, while the Application object is made once and
// shared by all tests of the process. Slots and channels own their editor windows through
// EditorForm, and the windows dock in the main window's work panel.
class ProgramEditorWindow : public ::testing::Test {
protected:
    ProgramEditorWindow()
    {
        if (!Application)
            CreateEngineApplication();
        // The maker has to be registered before CreateAppForm asks for the main window. Otherwise
        // the slots would not get this window's work panel to dock in.
        SetAppFormMaker(TAppForm::MainForm, MakeMainWithWorkPanel);
        Main = CreateAppForm(TAppForm::MainForm);
        Main->Show();
        Kit.Pump();
    }
    ~ProgramEditorWindow() override
    {
        // The main window goes first, with the windows docked in it, as the program ends.
        DestroyAppForms();
        SetAppFormMaker(TAppForm::MainForm, nullptr);
    }

    TPluginRack& EditorSlot(int32_t Track = 1, const TEditorPlugSetup& Setup = {}, const char* File = PatternEditorFile)
    {
        TPluginRack& S = *Rig.E.Mixer().Track(Track).PluginsT[0];
        EXPECT_EQ(S.OpenPlugin(NativePluginID(File, PlugClass_NativeEffect)), 0);
        // The plugin is given a bare address, so each setup gets its own allocation. The address
        // then stays put when the vector grows, and the caller's setup may be a temporary.
        Setups.push_back(std::make_unique<TEditorPlugSetup>(Setup));
        // Sent after the plugin is open and before any editor is shown, so the editor's size is
        // known by the time its window is made.
        S.BrivoPlug->Dispatcher(EditorPlugSetupID, 0, reinterpret_cast<intptr_t>(Setups.back().get()));
        return S;
    }
    TPublicChannel& EditorChannel()
    {
        TPublicChannel& C = FirstChannel();
        // The type is changed only when needed, since a test may come here again for a channel
        // that is already a generator.
        if (C.ChanType != ChanType_Generator)
            C.SetType(ChanType_Generator, true);
        EXPECT_EQ(C.OpenPlugin(NativePluginID(ChannelEditorFile)), 0);
        return C;
    }
    TPublicChannel& FirstChannel() { return *Rig.E.Rack().ChanList.GetChannel(0); }
    // The reference is good only until the window is destroyed or the project is loaded. Tests
    // that do either ask for the form again afterwards.
    static TPluginForm& FormOf(TDSPPlugin& P)
    {
        auto* F = dynamic_cast<TPluginForm*>(P.EditorForm.get());
        EXPECT_NE(F, nullptr);
        return *F;
    }
    TWinControl* Work() { return MainWorkPanel(); }

    TControlKit Kit;
    TEngineRig Rig;
    TCustomForm* Main = nullptr;
    std::vector<std::unique_ptr<TEditorPlugSetup>> Setups;
};

TEST_F(ProgramEditorWindow, NineEditorsOpenedInTurnCascadeAndTheNinthStartsOver)
{
    TChannelRack& Rack = Rig.E.Rack();
    // Up to the next channel at the cascade's start.
    TPublicChannel* First = &InsertChannel(Rack, InsertAtEnd, false);
    // A new channel receives its cascade place on insertion, in EditorRect. The cascade may stand
    // anywhere when the test begins, so channels are added until one lands on its start at 12.
    while (First->EditorRect.Left != 12)
        First = &InsertChannel(Rack, InsertAtEnd, false);
    std::vector<TPublicChannel*> Channels{First};
    // The other eight follow directly, so the nine hold consecutive places whatever came before.
    for (int32_t I = 1; I < 9; ++I)
        Channels.push_back(&InsertChannel(Rack, InsertAtEnd, false));
    for (int32_t I = 0; I < 9; ++I) {
        Channels[size_t(I)]->ShowEditor(1);
        Kit.Pump();
        TPluginForm& F = FormOf(*Channels[size_t(I)]);
        // Eight places, then a new start. Window 3 is at 12 + 78 = 90 and 96 + 78 = 174, and
        // window 8 has K = 0 and stands at 12, 96 again.
        const int32_t K = I % 8;
        EXPECT_EQ(F.Parent(), Work()) << I;
        EXPECT_EQ(F.Left(), 12 + K * CascadeStep) << I;
        EXPECT_EQ(F.Top(), 96 + K * CascadeStep) << I;
        EXPECT_TRUE(F.Visible());
    }
}

TEST_F(ProgramEditorWindow, ShowingTogglesAndFocusingFocuses)
{
    TPluginRack& Slot = EditorSlot();
    // -1 toggles: the first call makes the window and shows it, and the same call further down
    // hides it.
    Slot.ShowEditor(-1);
    Kit.Pump();
    ASSERT_NE(Slot.EditorForm, nullptr);
    EXPECT_TRUE(FormOf(Slot).Visible());
    EXPECT_TRUE(Slot.IsEditorVisible());
    Slot.ShowEditor(-1);
    Kit.Pump();
    EXPECT_FALSE(Slot.IsEditorVisible());

    // Focusing begins from a hidden editor here, so it must show the window as well as make the
    // slot the focused one.
    Slot.FocusEditor();
    Kit.Pump();
    EXPECT_TRUE(Slot.IsEditorVisible());
    EXPECT_EQ(Rig.E.Hosting().Links.FocusedEditorPlugin(), &Slot);
}

// Each state set on the window is stored with the project and restored on its window again,
// in a mixer slot and on a channel.
TEST_F(ProgramEditorWindow, TheEditorsStateComesBackWithTheProject)
{
    struct THolder {
        const char* Name;
        bool OnChannel;
        int32_t SettingsSheet;  // a settings sheet the window does not open on
    };
    struct TCase {
        const char* Name;
        bool Detached, Maximized, CaptionOnly, Settings;
    };
    const THolder Holders[] = {{"mixer slot", false, psVST}, {"channel", true, psFunc}};
    const TCase Cases[] = {
        {"docked", false, false, false, false},      {"detached", true, false, false, false},
        {"maximised", false, true, false, false},    {"caption-only", false, false, true, false},
        {"settings page", false, false, false, true}, {"detached caption-only", true, false, true, false},
    };
    vntest::TTempFolder Files;
    // Counts on through both holders, numbering the project files and moving the window's place.
    // It goes from 150, 120 for the first case to 260, 175 for the twelfth, so a place left over
    // from another case would be noticed.
    int32_t N = 0;
    for (const THolder& H : Holders)
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(H.Name) + ", " + C.Name);
            TDSPPlugin& Plugin =
                H.OnChannel ? static_cast<TDSPPlugin&>(EditorChannel()) : EditorSlot(1, {}, SettingsEditorFile);
            Plugin.ShowEditor(1);
            Kit.Pump();
            TPluginForm& F = FormOf(Plugin);
            // The argument says whether the window is docked, hence the negation. This comes
            // before the move because the coordinates mean the work area when docked and the
            // screen when detached.
            F.MoveParentKeepingPosition(!C.Detached);
            F.MoveClientTo(150 + 10 * N, 120 + 5 * N);
            // The settings page is opened first and its sheet chosen on it. The sheet differs from
            // the one the window opens on, so a restored default cannot pass for the stored
            // choice.
            Plugin.ShowSettings(C.Settings);
            if (C.Settings)
                F.SetSheetIndex(H.SettingsSheet);
            F.SetMaximized(C.Maximized);
            F.SetCaptionOnly(C.CaptionOnly);
            Kit.Pump();
            // Read after maximising and folding to the caption, so it is the place the window
            // really has at the moment of saving.
            const TPoint Place{F.Left(), F.Top()};
            const int32_t Sheet = F.SheetIndex();
            if (C.Settings) {
                ASSERT_EQ(Sheet, H.SettingsSheet);
            }

            const std::u16string Project = Files.Path16("Editor" + std::to_string(N++) + ".vnp");
            ASSERT_EQ(Rig.E.SaveProject(Project), 0);
            // With the old window gone before loading, a window found afterwards must have been
            // made from the project. F is not used past this point.
            Plugin.DestroyEditorForm(false);
            ASSERT_EQ(Rig.E.LoadProject(Project), StateLoadOK);
            Kit.Pump();

            // Looked up again from the engine, because loading may put another plugin object in
            // the slot or channel.
            TDSPPlugin& Again =
                H.OnChannel ? static_cast<TDSPPlugin&>(FirstChannel()) : *Rig.E.Mixer().Track(1).PluginsT[0];
            ASSERT_TRUE(Again.IsNative());
            ASSERT_NE(Again.EditorForm, nullptr) << "a window that was shown is shown again";
            TPluginForm& G = FormOf(Again);
            EXPECT_TRUE(G.Visible());
            EXPECT_EQ(G.Parented(), !C.Detached);
            EXPECT_EQ(G.Maximized(), C.Maximized);
            EXPECT_EQ(G.CaptionOnly(), C.CaptionOnly);
            // The flag marks the plugin's own page, so it is the opposite of showing the settings.
            EXPECT_EQ(bool(Again.EditorFlags & EditorFlag_PluginEditor), !C.Settings);
            EXPECT_EQ(G.SheetIndex(), Sheet);
            if (C.Settings) {
                EXPECT_EQ(Again.EditorSheetIndex, Sheet);
            }
            EXPECT_EQ(TPoint(G.Left(), G.Top()), Place);
            // Leaves no window behind, so the next case starts by making its own.
            Again.DestroyEditorForm(false);
        }
}

TEST_F(ProgramEditorWindow, AWindowFreedWithTheMainWindowLeavesItsStateWithTheSlot)
{
    TPluginRack& Slot = EditorSlot();
    Slot.ShowEditor(1);
    Kit.Pump();
    FormOf(Slot).MoveClientTo(210, 140);
    // The fixture's destructor calls this once more, so it has to cope with the forms being gone
    // already.
    DestroyAppForms();
    EXPECT_EQ(Slot.EditorForm, nullptr);
    // Being freed with its parent is not the same as being closed by the user: the slot still
    // counts as shown, and its last place is kept for the next window.
    EXPECT_TRUE(Slot.EditorFlags & EditorFlag_Visible);
    EXPECT_EQ(TPoint(Slot.EditorRect.Left, Slot.EditorRect.Top), TPoint(210, 140));
}

TEST_F(ProgramEditorWindow, DetachingKeepsTheScreenPlace)
{
    TPluginRack& Slot = EditorSlot();
    Slot.ShowEditor(1);
    Kit.Pump();
    TPluginForm& F = FormOf(Slot);
    F.MoveClientTo(200, 150);
    // The screen place is the fixed point of this test. The window's own coordinates change with
    // its parent, but both detaching and docking must leave this value alone.
    const TPoint Docked = ScreenPlace(F);
    Slot.DetachEditor(true);
    Kit.Pump();
    EXPECT_EQ(F.Parent(), nullptr);
    EXPECT_EQ(GetAncestorRoot(F.Handle()), F.Handle()) << "a top-level window";
    EXPECT_TRUE(F.Visible());
    EXPECT_EQ(ScreenPlace(F), Docked);
    // The plugin's native window has to hang on the form's plugin sheet after each change of
    // parent. The sheet's handle is asked for anew at each check and not kept from before the
    // move.
    EXPECT_EQ(::GetParent(Slot.BrivoPlug->EditorHandle), F.Sheet(psPlugin).Handle()) << "the editor came along";
    EXPECT_NE(Slot.MakeSnapShot(), nullptr);
    Slot.DetachEditor(false);
    Kit.Pump();
    EXPECT_EQ(F.Parent(), Work());
    EXPECT_EQ(GetAncestorRoot(F.Handle()), Main->Handle()) << "a child window of the work area";
    EXPECT_EQ(::GetParent(F.Handle()), Work()->Handle());
    EXPECT_EQ(ScreenPlace(F), Docked);
    EXPECT_EQ(TPoint(F.Left(), F.Top()), TPoint(200, 150));
    EXPECT_EQ(::GetParent(Slot.BrivoPlug->EditorHandle), F.Sheet(psPlugin).Handle());
    EXPECT_NE(Slot.MakeSnapShot(), nullptr);

    // Without a window the stored place moves by the work area's origin, and the window made
    // from it stands where the docked one stood.
    Slot.DestroyEditorForm(false);
    // There is no window to ask here, so the stored rectangle itself has to be converted from work
    // area to screen coordinates.
    Slot.DetachEditor(true);
    EXPECT_TRUE(Slot.EditorFlags & EditorFlag_Detached);
    EXPECT_EQ(TPoint(Slot.EditorRect.Left, Slot.EditorRect.Top), Docked);
    Slot.ShowEditor(1);
    Kit.Pump();
    EXPECT_EQ(FormOf(Slot).Parent(), nullptr);
    EXPECT_EQ(ScreenPlace(FormOf(Slot)), Docked);
    Slot.DestroyEditorForm(false);
    // The way back takes the same origin off again, and the place must come out as exactly 200,
    // 150, with no drift.
    Slot.DetachEditor(false);
    EXPECT_EQ(TPoint(Slot.EditorRect.Left, Slot.EditorRect.Top), TPoint(200, 150));
}

TEST_F(ProgramEditorWindow, TheSettingsPageKeepsItsSheet)
{
    TPluginRack& Slot = EditorSlot();
    Slot.ShowEditor(1);
    Kit.Pump();
    TPluginForm& F = FormOf(Slot);
    F.SetCaptionOnly(true);
    // A window folded to its caption has no room for a page, so opening the settings must unfold
    // it.
    Slot.ShowSettings(true);
    EXPECT_FALSE(F.CaptionOnly());
    F.SetSheetIndex(psVST);
    const int32_t Sheet = F.SheetIndex();
    Slot.ShowSettings(false);
    // Going back to the plugin page changes the visible sheet only. EditorSheetIndex goes on
    // holding the settings sheet, and that is what the next ShowSettings(true) returns to.
    EXPECT_EQ(F.SheetIndex(), psPlugin);
    EXPECT_EQ(Slot.EditorSheetIndex, Sheet);
    Slot.ShowSettings(true);
    EXPECT_EQ(F.SheetIndex(), Sheet);
}

TEST_F(ProgramEditorWindow, TheCaptionNamesTheTrackDimmedAndStartsAfterTheButtons)
{
    TPluginRack& Slot = EditorSlot(3);
    Slot.ShowEditor(1);
    Kit.Pump();
    TPluginForm& F = FormOf(Slot);
    const std::u16string Caption = F.Caption();
    // The caption carries its own markup: U+E5A0 opens the dimmed part and U+E5FF closes it at the
    // very end. The text before the opening mark must be the plain plugin name.
    const size_t Dim = Caption.find(u'\uE5A0');
    ASSERT_NE(Dim, std::u16string::npos);
    EXPECT_EQ(Caption.substr(0, Dim), Slot.GetValidName(4));
    EXPECT_EQ(Caption.back(), u'\uE5FF');
    EXPECT_EQ(F.NewCaption().Hint, u"|^^" + Slot.GetUID() + u"^");
    EXPECT_TRUE(F.SettingsBtn().Visible());
    // The text begins at the right edge of the last visible button plus an eighth of the caption
    // height, in whole pixels. A caption 24 high would add 3.
    EXPECT_EQ(F.NewCaption().TextLeft(), F.SettingsBtn().Left() + F.SettingsBtn().Width() + F.CaptionHeight() / 8);

    // A channel without a plugin has no settings button: its text follows the menu button.
    TPublicChannel& Sampler = FirstChannel();
    Sampler.ShowEditor(1);
    Kit.Pump();
    TPluginForm& S = FormOf(Sampler);
    EXPECT_FALSE(S.SettingsBtn().Visible());
    EXPECT_EQ(S.NewCaption().TextLeft(), S.MenuBtn().Left() + S.MenuBtn().Width() + S.CaptionHeight() / 8);
}

TEST_F(ProgramEditorWindow, TheSnapShotIsTheEditorsPatternAlsoUnderAnotherWindow)
{
    TEditorPlugSetup Setup;
    Setup.Width = 800, Setup.Height = 600;
    TPluginRack& Slot = EditorSlot(1, Setup);
    for (const bool Covered : {false, true}) {
        SCOPED_TRACE(Covered ? "covered" : "in the open");
        std::unique_ptr<TForm> Over;
        if (Covered) {
            Over = std::make_unique<TForm>(nullptr);
            // Starts at the screen's corner and reaches 1600 by 1000, so it covers the main
            // window, which ends at 1240, 930. The picture must therefore not depend on what the
            // screen shows at that spot.
            Over->SetBounds(0, 0, 1600, 1000);
            Over->Show();
        }
        std::unique_ptr<TDIB> Shot = Slot.MakeSnapShot();
        ASSERT_NE(Shot, nullptr);
        EXPECT_EQ(Shot->BitCount(), 24);
        EXPECT_EQ(Shot->PPI, 96);
        ASSERT_EQ(Shot->Width(), 800);
        ASSERT_EQ(Shot->Height(), 600);
        // Differences are counted over all 480,000 pixels and checked once, so a wrong picture
        // gives one failure with its extent.
        int32_t Wrong = 0;
        for (int32_t Y = 0; Y < 600; ++Y)
            for (int32_t X = 0; X < 800; ++X)
                Wrong += PixelAt(*Shot, X, Y) != PatternAt(X, Y);
        EXPECT_EQ(Wrong, 0);
        EXPECT_TRUE(bool(Slot.EditorFlags & EditorFlag_PluginEditor)) << "taken on the plugin page";
    }
    // The thumbnail of that snapshot.
    const std::shared_ptr<TDIB> Thumb = Slot.MakeThumbnail(Slot.MakeSnapShot());
    ASSERT_NE(Thumb, nullptr);
    // The height is brought to 128 and the width follows the proportions: 800 * 128 / 600 =
    // 170.67, rounded to 171.
    EXPECT_EQ(Thumb->Width(), 171);
    EXPECT_EQ(Thumb->Height(), 128);
}

TEST_F(ProgramEditorWindow, NoSnapShotWithoutAPaintedEditor)
{
    TEditorPlugSetup Empty;
    Empty.Width = 0, Empty.Height = 0;
    EXPECT_EQ(EditorSlot(1, Empty).MakeSnapShot(), nullptr) << "an editor of no size";
    // A slot on another track into which nothing was loaded, so the missing picture here has a
    // different cause from the empty editor above.
    TPluginRack& None = *Rig.E.Mixer().Track(2).PluginsT[0];
    EXPECT_EQ(None.MakeSnapShot(), nullptr) << "no plugin";
}

TEST_F(ProgramEditorWindow, TheThumbnailAndTheScreenshotAreSaved)
{
    vntest::TTempFolder Files;
    // Points the program's folder at the temporary one, so the files are written there. Being
    // declared after Files, it is undone before that folder goes away.
    vntest::TScopedOverride<std::u16string> Program(ProgramFolder, Files.Path16(""));
    TEditorPlugSetup Setup;
    Setup.Width = 800, Setup.Height = 600;
    TPluginRack& Slot = EditorSlot(1, Setup);
    const fs::path Thumbs = Files.Path("System/Config/Thumbnails"), Shots = Files.Path("System/Config/Screenshots");

    // No snapshot is passed in and no editor was shown, so saving has to take the picture itself
    // and make the thumbnail folder too.
    Slot.SaveThumbnail();
    const std::string Name = "/" + Utf16ToUtf8(Slot.GetUID()) + ".png";
    TDIB Thumb;
    Thumb.LoadFromFile(Utf8ToUtf16(Thumbs.string() + Name));
    EXPECT_EQ(Thumb.Width(), 171) << "made from the editor's own snapshot";
    EXPECT_EQ(Thumb.Height(), 128);
    EXPECT_NE(Slot.FThumbnail, nullptr);
    EXPECT_FALSE(fs::exists(Shots)) << "no screenshot folder made";

    // An existing folder is what switches screenshots on. The same call as before now also writes
    // the picture at its full 800 by 600.
    fs::create_directories(Shots);
    Slot.SaveThumbnail();
    TDIB Shot;
    Shot.LoadFromFile(Utf8ToUtf16(Shots.string() + Name));
    EXPECT_EQ(Shot.Width(), 800);
    EXPECT_EQ(Shot.Height(), 600);

    const std::u16string Preset = Files.Path16("Entry.bst");
    // The thumbnail is a temporary whose pointer stays good until the call returns. The picture
    // and the .nfo file take the preset's name with their own endings.
    ASSERT_TRUE(Slot.SavePresetWithThumbnail(Preset, Slot.MakeThumbnail(Slot.MakeSnapShot()).get()));
    EXPECT_TRUE(fs::exists(Files.Path("Entry.bst")));
    ASSERT_TRUE(fs::exists(Files.Path("Entry.png")));
    std::ifstream Nfo(Files.Path("Entry.nfo"));
    std::string Line;
    std::getline(Nfo, Line);
    // Searching backwards from position 0 can match only at the start, so this tests the line's
    // prefix.
    EXPECT_EQ(Line.rfind("Bitmap=", 0), 0u);
    // Needs the pngcheck tool on the machine. The shell returns a non-zero status for a damaged
    // picture and also when the tool is not installed.
    EXPECT_EQ(std::system(("pngcheck -q '" + Files.Path("Entry.png") + "' >/dev/null").c_str()), 0);
}

} // namespace
