// The plugin window with the Editor test plugin, on the headless window core: the editor's
// limits and placement, binding, keys, messages, focus and drops; and the window as the program
// makes it for a slot.
#include "Units/host/engine/PluginForm.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/GlobalCommandMessage.h"
#include "Units/host/tests/plugins/EditorPlug.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "platform/vcl/KeyChain.h"
#include "platform/vcl/StringList.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr const char* EditorFile = "Effects/Editor/Editor.dll";
// The key test opens this second plugin instead of the first, because there the plugin is offered
// a key before the window acts on it.
constexpr const char* EditorKeysFile = "Effects/EditorKeys/EditorKeys.dll";

// Stands in for the program behind the window: a request is recorded and not carried out, so a
// test reads here what the window asked for. The window is built with a reference to it, so it has
// to outlive the form.
class TRecordingFormLinks : public TPluginFormLinks {
public:
    // Key comes by reference, and setting it to 0 tells the window that the key is taken. The code
    // is recorded before that, so MainKeys holds the real key even for one that was taken.
    void MainKeyDown(uint16_t& Key, TShiftState) override
    {
        MainKeys.push_back(Key);
        if (Key == MainTakes)
            Key = 0;
    }
    void PreviewChannel(TPublicChannel& C) override { Previews.push_back(&C); }
    void SelectNextChannel(TPublicChannel& C, int32_t Step) override { ChannelSteps.push_back({&C, Step}); }
    void FocusNextTrackPlugin(TDSPPlugin&, int32_t Step) override { PluginSteps.push_back(Step); }
    void PopupPluginMenu(TDSPPlugin&, TPoint) override { ++PluginMenus; }
    void PopupPluginPresetMenu(TDSPPlugin&, TPoint) override { ++PresetMenus; }
    void LoadChannelSample(TPublicChannel&, const std::u16string& FileName, uint32_t Flags) override
    {
        SampleLoads.push_back({FileName, Flags});
    }
    // Decides whether a dropped file counts as the one already loaded; with the default name, a
    // drop of kick.wav is such a case.
    bool IsChannelSample(TPublicChannel&, const std::u16string& FileName) override { return FileName == CurrentSample; }
    // Gives the parent for a docked window. It stays null until the docking test points Area at
    // the kit's host.
    TWinControl* WorkArea() override { return Area; }

    struct TSampleLoad {
        std::u16string FileName;
        uint32_t Flags;
        // Lets a whole vector of loads be compared in one expectation, by file name and flags
        // together.
        bool operator==(const TSampleLoad&) const = default;
    };
    std::vector<uint16_t> MainKeys;
    uint16_t MainTakes = 0;
    std::vector<TPublicChannel*> Previews;
    std::vector<std::pair<TPublicChannel*, int32_t>> ChannelSteps;
    std::vector<int32_t> PluginSteps;
    int32_t PluginMenus = 0;
    int32_t PresetMenus = 0;
    std::vector<TSampleLoad> SampleLoads;
    std::u16string CurrentSample = u"kick.wav";
    TWinControl* Area = nullptr;
};

// Installed by pointer in the engine's hosting, so a test that keeps it on the stack must put the
// default links back before it returns.
class TBrowserJumps : public TPluginPresetLinks {
public:
    void BrowserJumpTo(const std::u16string& Path) override { Jumps.push_back(Path); }
    std::vector<std::u16string> Jumps;
};

// Builds a setup whose editor answers the question for its limits. Equal minimum and maximum fix a
// direction, and a step gives the sizes between them: 200 to 400 with a step of 10 allows 200, 210
// and so on up to 400.
TEditorPlugSetup Limits(int32_t MinW, int32_t MinH, int32_t MaxW, int32_t MaxH, int32_t StepX = 1, int32_t StepY = 1)
{
    TEditorPlugSetup S;
    S.AnswerLimits = true;
    S.MinWidth = MinW, S.MinHeight = MinH, S.MaxWidth = MaxW, S.MaxHeight = MaxH;
    S.StepX = StepX, S.StepY = StepY;
    return S;
}

// Takes the expected border from the style table, so the tests name a border style and not its
// pixel widths.
TRect BorderOf(TVectorFormBorderStyle Style) { return VectorFormBorders(Style, 1, false).WindowBorder; }

// The place among the parent's children, the frontmost last.
int32_t IndexIn(TWinControl& Parent, TControl& Child)
{
    // Child order is stacking order here, so a higher index means nearer the front. The result for
    // a control that is not a child, -1, is below every real index.
    for (int32_t I = 0; I < Parent.ControlCount(); ++I)
        if (Parent.Controls(I) == &Child)
            return I;
    return -1;
}

// The plugin returns the address of its call log as the dispatcher's integer result, which is cast
// back here. BrivoPlug is dereferenced, so the slot must have its plugin open.
TCallLog& LogOf(TDSPPlugin& Slot)
{
    return *reinterpret_cast<TCallLog*>(Slot.BrivoPlug->Dispatcher(EditorPlugCallLogID, 0, 0));
}

// Copies the recorded calls with one ID, in the order they were made. The field named Slot is the
// ID of the call and has nothing to do with the mixer slot passed in.
std::vector<TRecordedCall> CallsOf(TDSPPlugin& Slot, int32_t ID)
{
    TCallLog& Log = LogOf(Slot);
    std::vector<TRecordedCall> R;
    for (int32_t I = 0; I < Log.Count; ++I)
        if (Log.Calls[I].Slot == ID)
            R.push_back(Log.Calls[I]);
    return R;
}

// Joins a control kit, an engine rig, the recording links and one window. A test prepares a slot
// or channel, opens the window on it, sends input and then reads the window, the links or the
// plugin's call log. The form refers to the other members, so the destructor lets it go before
// they are destroyed.
class PluginWindow : public ::testing::Test {
protected:
    // A fixed width of 10 per character makes the width of tabs and captions predictable.
    explicit PluginWindow(uint32_t Ppi = 96) : Kit(TKitFonts::Recording, Ppi) { Kit.RecordedFont().WidthPerChar = 10; }
    ~PluginWindow() override { Form.reset(); }

    // Opens the plugin first, because the setup is sent through the plugin object, and hands it
    // the setup before a window exists, so the editor is created with its limits and answers in
    // place. Tests that need several slots at once pass different tracks.
    TPluginRack& EditorSlot(const TEditorPlugSetup& Setup = {}, const char* File = EditorFile, int32_t Track = 1)
    {
        TPluginRack& S = *Rig.E.Mixer().Track(Track).PluginsT[0];
        // An EXPECT and not an ASSERT: the fatal form returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_EQ(S.OpenPlugin(NativePluginID(File, PlugClass_NativeEffect)), 0);
        S.BrivoPlug->Dispatcher(EditorPlugSetupID, 0, reinterpret_cast<intptr_t>(&Setup));
        return S;
    }
    TPublicChannel& Channel() { return *Rig.E.Rack().ChanList.GetChannel(0); }
    // A window of its own on the recording links, shown on the sheet.
    TPluginForm& Open(TDSPPlugin& Slot, TPluginSheet Sheet = psPlugin)
    {
        // The new form is built before the old one is destroyed by the assignment. A reference
        // from an earlier call is dangling after this line, so tests take a fresh one from each
        // call.
        Form = std::make_unique<TPluginForm>(nullptr, Links);
        Form->SetBounds(700, 300, Form->Width(), Form->Height());  // clear of the kit's host
        // The plugin is set before the sheet is chosen and the window shown, and the pump then
        // handles the waiting messages, so a caller sees a settled window.
        Form->SetPlugin(&Slot);
        Form->SetSheetIndex(Sheet);
        Form->Show();
        Kit.Pump();
        return *Form;
    }
    HWND Editor(TDSPPlugin& Slot) { return Slot.BrivoPlug->EditorHandle; }
    // What lies around the plugin sheet's inside.
    TPoint Margins()
    {
        // The difference between the inside of the window and the inside of the sheet. Added to an
        // editor's size it gives the window limit to expect: an editor 300 wide needs 300 + X. It
        // reads the current form, so a window must be open.
        const TRect F = Form->GetInnerRect(), S = Form->Sheet(psPlugin).InnerRect();
        return {(F.Right - F.Left) - (S.Right - S.Left), (F.Bottom - F.Top) - (S.Bottom - S.Top)};
    }
    LRESULT Key(uint16_t VirtualKey, bool Repeat = false)
    {
        // Bit 30 of a key message's lParam says that the key was already down, which marks an
        // automatic repeat. A first press carries just the repeat count of 1.
        return Form->Perform(WM_KEYDOWN, VirtualKey, Repeat ? LPARAM(1) << 30 : 1);
    }

    TControlKit Kit;
    TEngineRig Rig;
    TRecordingFormLinks Links;
    std::unique_ptr<TPluginForm> Form;
};

TEST_F(PluginWindow, TheEditorsLimitsShapeTheWindow)
{
    {
        // Minimum and maximum are equal in both directions, so there is nothing to resize: the
        // border is fixed and the maximize button hidden.
        TPluginRack& Slot = EditorSlot(Limits(300, 200, 300, 200));
        Open(Slot);
        ASSERT_NE(Editor(Slot), nullptr);
        EXPECT_EQ(::GetParent(Editor(Slot)), Form->Sheet(psPlugin).Handle());
        EXPECT_EQ(Form->WindowBorder(), BorderOf(vfbsSingle)) << "one size: a fixed border";
        EXPECT_FALSE(Form->MaxBtn().Visible());
        // MinMax keeps the minimum in Left and Top and the maximum in Right and Bottom. Both pairs
        // are the editor's 300 by 200 plus the margins.
        EXPECT_EQ(Form->MinMax(), (TRect{300 + Margins().X, 200 + Margins().Y, 300 + Margins().X, 200 + Margins().Y}));
        EXPECT_EQ(Form->CaptionSize(), (TPoint{200, Form->CaptionHeight() + 2 * Form->CaptionMargin()[0].Y}));
        EXPECT_EQ(Slot.EditorRect.Right, 300);
    }
    {
        // With a minimum of 20, a maximum of 220 and a step of 200 the editor has exactly two
        // widths; its height is fixed at 100.
        TPluginRack& Slot = EditorSlot(Limits(20, 100, 220, 100, 200), EditorFile, 2);
        Slot.EditorFlags &= ~EditorFlag_PluginEditor;  // with the top panel
        Open(Slot);
        ASSERT_TRUE(Form->TopPanel().Visible());
        // An effect slot shows one tab: a wide caption makes the selector the wider part.
        Form->Sheet(psPlugin).SetCaption(u"Editor of the plugin");
        // The tabs have to be arranged again for the longer caption to widen the selector, and
        // UpdateSize must follow to work the new width into the limits.
        Form->SheetSelect().ArrangeTabs();
        Form->UpdateSize();
        const int32_t W = Form->SheetSelect().Width();
        EXPECT_EQ(Form->WindowBorder(), BorderOf(vfbsSizable));
        EXPECT_EQ(Form->MinMax().Left, W) << "two widths: the selector's width is the smaller";
        ASSERT_LT(20 + Margins().X, W);
        // The step shrinks with the raised minimum. The editor's own 200 added to W would
        // overshoot, since W is above 20 plus the margins; the difference to 220 plus the margins
        // lands exactly on the larger width.
        EXPECT_EQ(Form->SizingSnap().X, 220 + Margins().X - W);
    }
    {
        // A maximum of 8192 counts as unbounded and brings the maximize button. The double-click
        // and Enter tests below use the same value as their threshold.
        TPluginRack& Slot = EditorSlot(Limits(300, 200, 8192, 8192), EditorFile, 3);
        Open(Slot);
        EXPECT_TRUE(Form->MaxBtn().Visible());
    }
}

TEST_F(PluginWindow, TheEditorTakesWholeStepsAndIsCentred)
{
    TPluginRack& Slot = EditorSlot(Limits(200, 100, 400, 300, 10, 1));
    TPluginForm& F = Open(Slot);
    TVectorSheet& Sheet = F.Sheet(psPlugin);
    const TRect Inner = Sheet.InnerRect();
    // The part of the sheet's width that its own edges take; it is added back below so that the
    // inside gets an exact width.
    const int32_t Around = Sheet.Width() - (Inner.Right - Inner.Left);
    // Resize handling is off while the sheet is given an odd size, so the placement checked below
    // comes from the explicit RelocatePluginEditor call.
    F.EnableResizeUpdate(false);
    // The inside becomes 305 wide. Above the minimum of 200 lie 105 pixels, which hold ten whole
    // steps of 10, so the editor gets 300. The 5 left over are halved to 2 on its left side.
    Sheet.SetBounds(Sheet.Left(), Sheet.Top(), 200 + 105 + Around, Sheet.Height());
    F.EnableResizeUpdate(true);
    F.RelocatePluginEditor();
    TRect Placed;
    ASSERT_TRUE(GetWindowRect(Editor(Slot), Placed));
    // GetWindowRect answers in screen coordinates. The corner is converted to the sheet's own for
    // the position check, while the size can be read from the screen rectangle as it is.
    TPoint At{Placed.Left, Placed.Top};
    ::ScreenToClient(Sheet.Handle(), At);
    EXPECT_EQ(Placed.Right - Placed.Left, 300);
    EXPECT_EQ(At.X, Sheet.InnerRect().Left + 2);
    EXPECT_EQ(Slot.EditorRect.Right, 300) << "the slot keeps the size";
}

TEST_F(PluginWindow, AnEditorHandleThatIsGoneLeavesTheDefaultLimits)
{
    TPluginRack& Slot = EditorSlot(Limits(300, 200, 300, 200));
    TPluginForm& F = Open(Slot);
    // Empties the recorder first, so the single box counted below belongs to the metrics update.
    TakePresentedMsgBoxes();
    // The plugin destroys its editor while the window still shows it, so the next question for the
    // limits meets a handle that is no longer valid.
    Slot.BrivoPlug->Dispatcher(EditorPlugDestroyID, 0, 0);
    F.UpdateEditorMetrics();
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Debug");
    EXPECT_EQ(Boxes[0].Body, u"Invalid editor window handle!");
    // The 300 by 200 read when the window opened must not survive: without a valid editor the
    // limits go back to zeros and the steps to 1.
    EXPECT_EQ(F.EditorMinMax, (TRect{0, 0, 0, 0}));
    EXPECT_EQ(F.EditorSizingSnap, (TPoint{1, 1}));
}

TEST_F(PluginWindow, PixelConstantsFollowTheDensity)
{
    InitDispMetrics();
    // The density is set before the window is made. 144 is one and a half times 96, so the
    // caption's 200 becomes 300.
    MainDispMetrics->SetPPI(144);
    TPluginRack& Slot = EditorSlot(Limits(20, 20, 20, 20));
    Slot.EditorFlags |= EditorFlag_PluginEditor;  // no top panel
    TPluginForm& F = Open(Slot);
    EXPECT_EQ(F.CaptionSize(), (TPoint{300, F.CaptionHeight() + 2 * F.CaptionMargin()[0].Y}));
    EXPECT_EQ(F.CaptionHeight(), 30);
    EXPECT_EQ(F.MinMax().Left, MainDispMetrics->ScalePixels(59)) << "the smallest width, above the editor's";
    // 59 * 1.5 is 88.5, which may be rounded up or down, hence the tolerance of half a pixel.
    EXPECT_NEAR(MainDispMetrics->ScalePixels(59), 59 * 1.5, 0.5);
}

TEST_F(PluginWindow, AChannelsWindowMakesRoomForThePanWheel)
{
    InitDispMetrics();
    for (const uint32_t Ppi : {96u, 144u}) {
        MainDispMetrics->SetPPI(Ppi);
        // EditorSlot serves mixer slots, so the same steps are done here by hand for a channel:
        // open the plugin, send the setup, then ask for the top panel.
        TPublicChannel& C = InsertChannel(Rig.E.Rack(), InsertAtEnd, false);
        ASSERT_EQ(C.OpenPlugin(NativePluginID(EditorFile, PlugClass_NativeEffect)), 0);
        const TEditorPlugSetup Narrow = Limits(20, 100, 20, 100);
        C.BrivoPlug->Dispatcher(EditorPlugSetupID, 0, reinterpret_cast<intptr_t>(&Narrow));
        C.EditorFlags &= ~EditorFlag_PluginEditor;
        TPluginForm& F = Open(C);
        ASSERT_TRUE(F.TopPanel().Visible());
        ASSERT_TRUE(F.ChannelControls().ControlByName(u"PanWheel")->Visible());
        // The editor is just 20 wide, so the selector and the room beside it decide the minimum.
        // That room scales with the density: 216 * 1.5 = 324.
        EXPECT_EQ(F.MinMax().Left, F.SheetSelect().Width() + (Ppi == 96 ? 216 : 324)) << Ppi;
    }
}

TEST_F(PluginWindow, TheEditorsColourOrdersTheSheet)
{
    struct TCase {
        intptr_t Answer;
        TColor Shown;
        bool InFront;
    };
    // An answer of 0 stands for no colour: the sheet takes the window's default and lies in front
    // of the top panel. A real colour is shown as given and puts the sheet behind the panel.
    for (const TCase& C : {TCase{0, TColor(0x231F19), true}, TCase{0xE0E0E0, TColor(0xE0E0E0), false}}) {
        TEditorPlugSetup Setup;
        Setup.BackColor = C.Answer;
        TPluginForm& F = Open(EditorSlot(Setup));
        EXPECT_EQ(F.Sheet(psPlugin).Color(), C.Shown);
        const int32_t Sheet = IndexIn(F, F.Sheet(psPlugin)), Panel = IndexIn(F, F.TopPanel());
        EXPECT_EQ(Sheet > Panel, C.InFront) << C.Answer;
    }
}

TEST_F(PluginWindow, ADoubleClickedCaptionCollapsesUnlessTheEditorMaximizes)
{
    for (const TEditorPlugSetup& Setup : {Limits(300, 200, 600, 400), Limits(300, 200, 8192, 8192)}) {
        TPluginForm& F = Open(EditorSlot(Setup));
        // The same double click has two outcomes. A bounded editor folds the window down to its
        // caption; one with a maximum of 8192 maximizes it instead.
        F.NewCaption().DblClick();
        const bool Maximizes = Setup.MaxWidth >= 8192;
        EXPECT_EQ(F.GetCaptionized(), !Maximizes) << Setup.MaxWidth;
        EXPECT_EQ(F.GetMaximized(), Maximizes);
        if (!Maximizes) {
            EXPECT_EQ(F.GetInnerRect().Bottom - F.GetInnerRect().Top, F.CaptionSize().Y) << "the collapsed size";
        }
    }
}

TEST_F(PluginWindow, EnterPreviewsOnceAndMaximizesOnlyUnboundedEditors)
{
    // On a channel's sample sheet Enter plays a preview. The two repeats of a held key must not
    // start it again, so one entry is expected from three messages.
    Open(Channel(), psSmp);
    Key(VK_RETURN);
    Key(VK_RETURN, true);
    Key(VK_RETURN, true);
    EXPECT_EQ(Links.Previews, (std::vector<TPublicChannel*>{&Channel()}));

    for (const TEditorPlugSetup& Setup : {Limits(300, 200, 600, 400), Limits(300, 200, 8192, 8192)}) {
        TPluginForm& E = Open(EditorSlot(Setup));
        Key(VK_RETURN);
        EXPECT_EQ(E.GetMaximized(), Setup.MaxWidth >= 8192) << Setup.MaxWidth;
    }
}

TEST_F(PluginWindow, PageKeysStepChannelsAndTrackPlugins)
{
    Open(Channel(), psSmp);
    // A key message carries no modifiers, so Ctrl has to be held down in the kit's keyboard while
    // the message is handled, and let go before the next key.
    Kit.Key(VK_CONTROL, true);
    Key(VK_NEXT);
    Kit.Key(VK_CONTROL, false);
    Key(VK_PRIOR);
    ASSERT_EQ(Links.ChannelSteps.size(), 1u);
    EXPECT_EQ(Links.ChannelSteps[0].second, 1);
    // Without Ctrl the page keys step through track plugins, even though this window belongs to a
    // channel; Page Up gives -1.
    EXPECT_EQ(Links.PluginSteps, (std::vector<int32_t>{-1}));
}

TEST_F(PluginWindow, AWindowWithoutAParentOffersItsKeysToTheMainWindowFirst)
{
    TPluginForm& F = Open(Channel(), psSmp);
    // The right arrow is swallowed by the main window, so the sheet stays. The left arrow comes
    // back untouched and moves one sheet to the left. Both appear in MainKeys, which shows that
    // the main window is asked in either case.
    Links.MainTakes = VK_RIGHT;
    Key(VK_RIGHT);
    EXPECT_EQ(F.SheetIndex(), psSmp) << "the main window took it";
    Key(VK_LEFT);
    EXPECT_EQ(F.SheetIndex(), psIns);
    EXPECT_EQ(Links.MainKeys, (std::vector<uint16_t>{VK_RIGHT, VK_LEFT}));
}

TEST_F(PluginWindow, TheWheelAndArrowsStepSheets)
{
    TPluginForm& F = Open(Channel(), psSmp);
    Key(VK_RIGHT);
    EXPECT_EQ(F.SheetIndex(), psFunc);
    EXPECT_EQ(F.HelpContext, 44);
    // The wheel distance sits in the high word of wParam, and 120 is one notch. Turning up goes
    // one sheet back, and the result 1 reports the message as handled. The help context follows
    // the sheet both ways.
    EXPECT_EQ(F.Perform(WM_MOUSEWHEEL, WPARAM(120) << 16, 0), 1);
    EXPECT_EQ(F.SheetIndex(), psSmp);
    EXPECT_EQ(F.HelpContext, 42);
}

TEST_F(PluginWindow, APluginThatWantsKeysGetsThemFirst)
{
    for (intptr_t Answer : {0, 1}) {
        TEditorPlugSetup Setup;
        Setup.KeyAnswer = Answer;
        TPluginRack& Slot = EditorSlot(Setup, EditorKeysFile);
        TPluginForm& F = Open(Slot, psVST);
        Key(VK_LEFT);
        const std::vector<TRecordedCall> Keys = CallsOf(Slot, CN_KEYDOWN);
        ASSERT_FALSE(Keys.empty());
        EXPECT_EQ(Keys.back().Args[0], VK_LEFT);
        // A plugin that answers 1 has used the key and the sheet stays. With 0 the window goes on
        // to handle the left arrow itself and steps from psVST to psPlugin.
        EXPECT_EQ(F.SheetIndex(), Answer ? psVST : psPlugin) << Answer;
        // Closed so that the next pass opens a new plugin and gives it the other answer.
        Slot.ClosePlugin();
    }
}

TEST_F(PluginWindow, PresetAndCommandMessages)
{
    TBrowserJumps Browser;
    Rig.E.Hosting().PresetLinks = &Browser;
    TPluginRack& Slot = *Rig.E.Mixer().Track(1).PluginsT[0];
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Programs/Programs.dll", PlugClass_NativeEffect)), 0);
    TPluginForm& F = Open(Slot);
    Slot.ListBrivoPresets(5);
    Slot.CurrentPresetNum = 0;
    // The step is signed but travels in the unsigned wParam, so -1 is widened before the cast.
    // From preset 0 it wraps round to the last one, and the following step of 1 wraps back to 0.
    F.Perform(WM_PLUGINPRESETSTEP, WPARAM(intptr_t(-1)), 0);
    ASSERT_GT(Slot.NumPresets(), 1);
    EXPECT_EQ(Slot.CurrentPresetNum, Slot.NumPresets() - 1) << "back from the first: the last";
    F.Perform(WM_PLUGINPRESETSTEP, 1, 0);
    EXPECT_EQ(Slot.CurrentPresetNum, 0);

    Kit.MouseDown(F.NewCaption(), {120, 5}, VK_XBUTTON2);
    Kit.MouseUp(F.NewCaption(), {120, 5}, VK_XBUTTON2);
    Kit.Pump();
    EXPECT_EQ(Slot.CurrentPresetNum, 1) << "the second extra button: the next preset";

    F.Perform(WM_PLUGINBROWSEPRESETS, 0, 0);
    // The same message is sent again while the song is marked as loading, and must add no second
    // jump. The flag is cleared again for the clicks below.
    Rig.E.Hosting().Song.Loading = true;
    F.Perform(WM_PLUGINBROWSEPRESETS, 0, 0);
    Rig.E.Hosting().Song.Loading = false;
    EXPECT_EQ(Browser.Jumps.size(), 1u) << "not while a project loads";

    // The preset buttons' other mouse buttons: the plugin menu at its presets, the browser.
    for (TQuickBtn* Btn : {&F.PrevPresetBtn(), &F.NextPresetBtn()})
        for (uint16_t Button : {VK_RBUTTON, VK_MBUTTON}) {
            // Two buttons with two mouse buttons make four clicks. The two right clicks open the
            // preset menu, and the two middle clicks raise the browser jumps from 1 to 3.
            Kit.MouseDown(*Btn, {5, 5}, Button);
            Kit.MouseUp(*Btn, {5, 5}, Button);
        }
    Kit.Pump();
    EXPECT_EQ(Links.PresetMenus, 2);
    EXPECT_EQ(Browser.Jumps.size(), 3u);
    EXPECT_EQ(Slot.CurrentPresetNum, 1) << "no step";
    // Browser is a local object, so the hosting must stop pointing at it before the test ends.
    Rig.E.Hosting().PresetLinks = &DefaultPluginPresetLinks();

    TEditorPlugSetup Setup;
    // With an answer of 1 the plugin has handled the command, and the window passes that result
    // on. The log shows both arguments arriving unchanged.
    Setup.CommandAnswer = 1;
    TPluginRack& Edit = EditorSlot(Setup, EditorFile, 2);
    TPluginForm& G = Open(Edit);
    EXPECT_EQ(G.Perform(WM_GLOBALCOMMAND, 12, 34), 1);
    const std::vector<TRecordedCall> Commands = CallsOf(Edit, 23);
    ASSERT_EQ(Commands.size(), 1u);
    EXPECT_EQ(Commands[0].Args[0], 12);
    EXPECT_EQ(Commands[0].Args[1], 34);
    Setup.CommandAnswer = 0;
    // Sent again because the answer was changed after the plugin got its setup.
    Edit.BrivoPlug->Dispatcher(EditorPlugSetupID, 0, reinterpret_cast<intptr_t>(&Setup));
    EXPECT_EQ(G.Perform(WM_GLOBALCOMMAND, 12, 1), 0);
    // Once the plugin declines, the window handles the commands it knows. The menu command is
    // reported as handled with either last argument, but the menu opens with 1 and not with 0.
    EXPECT_EQ(G.Perform(WM_GLOBALCOMMAND, GlobalCommand_PluginMenu, 0), 1);
    EXPECT_EQ(Links.PluginMenus, 0);
    EXPECT_EQ(G.Perform(WM_GLOBALCOMMAND, GlobalCommand_PluginMenu, 1), 1);
    EXPECT_EQ(Links.PluginMenus, 1);
}

TEST_F(PluginWindow, DroppedFiles)
{
    TStringList Files;
    int32_t Effect = 1;
    TPluginForm& C = Open(Channel(), psSmp);
    Files.Add(u"snare.wav");
    Files.Add(u"ignored.wav");
    // Two files are dropped and the first alone is loaded, as the single entry below shows.
    EXPECT_TRUE(C.DropFiles(Files, {0, 0}, Effect));
    Files.Clear();
    Files.Add(u"kick.wav");
    // This name is the channel's current sample: the drop is accepted but nothing is loaded again.
    EXPECT_TRUE(C.DropFiles(Files, {0, 0}, Effect));
    EXPECT_EQ(Links.SampleLoads, (std::vector<TRecordingFormLinks::TSampleLoad>{{u"snare.wav", 7}}));

    TPluginRack& Slot = EditorSlot();
    TPluginForm& E = Open(Slot);
    Files.Clear();
    Files.Add(u"some.item");
    EXPECT_TRUE(E.DropFiles(Files, {0, 0}, Effect));
    const std::vector<TRecordedCall> Chosen = CallsOf(Slot, 18);
    ASSERT_EQ(Chosen.size(), 1u);
    // A dropped file that is no preset goes to the plugin by name; some.item has 9 characters.
    EXPECT_EQ(Chosen[0].Args[1], 9) << "the name's length";
    Files.Clear();
    // The odd mix of cases shows that the extension is matched without regard to case. The drop
    // counts as taken, yet no item call reaches the plugin.
    Files.Add(u"missing.bSt");
    EXPECT_TRUE(E.DropFiles(Files, {0, 0}, Effect));
    EXPECT_EQ(CallsOf(Slot, 18).size(), 1u) << "a preset file is no item";

    // No plugin is opened in this slot, so the window has nothing to give the files to and refuses
    // them.
    TPluginRack& Empty = *Rig.E.Mixer().Track(5).PluginsT[0];
    TPluginForm& N = Open(Empty);
    EXPECT_FALSE(N.DropFiles(Files, {0, 0}, Effect));
}

// Stands for the main window's own target around a docked window.
class TCountingDropTarget : public IDropTarget {
public:
    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD&) override { return S_OK; }
    HRESULT DragOver(DWORD, TPoint, DWORD&) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    // Counts what falls through to the parent. The test expects 0, because the docked window has
    // to receive the drop itself.
    HRESULT Drop(const TDragData&, DWORD, TPoint, DWORD&) override
    {
        ++Drops;
        return S_OK;
    }
    int32_t Drops = 0;
};

TEST_F(PluginWindow, FilesDraggedOntoTheWindowReachItDockedOrNot)
{
    // Aims at the middle of the window in screen coordinates, moves there, releases, and returns
    // the drop effect that the target settled on.
    const auto DropOn = [](TPluginForm& F, const char16_t* File) {
        const TPoint At = F.ClientToScreen({F.Width() / 2, F.Height() / 2});
        return FeedIncomingDrag(TDragData{{File}, std::nullopt, {}}, DROPEFFECT_COPY,
                                {{TDragStep::Move, At}, {TDragStep::Release, At}});
    };
    TPluginForm& F = Open(Channel(), psSmp);
    EXPECT_EQ(DropOn(F, u"snare.wav"), DWORD(DROPEFFECT_COPY));

    auto Around = std::make_shared<TCountingDropTarget>();
    ASSERT_EQ(RegisterDragDrop(Kit.Host().Handle(), Around), S_OK);
    // Docked as the slot docks it.
    Links.Area = &Kit.Host();
    // The window is hidden while it changes parents, and Area is set beforehand because the links
    // supply the new parent from it.
    F.Hide();
    F.MoveParentKeepingPosition(true);
    F.SetBounds(0, 0, 300, 200);
    F.Show();
    Kit.Pump();
    ASSERT_EQ(F.Parent(), &Kit.Host());
    EXPECT_EQ(DropOn(F, u"hat.wav"), DWORD(DROPEFFECT_COPY));
    // The registration is taken back before the checks, so the host is left without this test's
    // target.
    RevokeDragDrop(Kit.Host().Handle());
    EXPECT_EQ(Around->Drops, 0) << "not the parent's";
    EXPECT_EQ(Links.SampleLoads, (std::vector<TRecordingFormLinks::TSampleLoad>{{u"snare.wav", 7}, {u"hat.wav", 7}}));

    TPluginForm& Empty = Open(*Rig.E.Mixer().Track(5).PluginsT[0]);
    EXPECT_EQ(DropOn(Empty, u"some.bst"), DWORD(DROPEFFECT_NONE)) << "no plugin object";
}

// The program's own windows: made through the slot, the focused plugin, closing.
TEST_F(PluginWindow, TheProgramsWindowKeepsTheFocusedPlugin)
{
    TPluginRack& Slot = EditorSlot(Limits(300, 200, 300, 200));
    // Goes through the slot and not through Open, so the form belongs to the slot and works with
    // the program's own links.
    Slot.ShowEditor(1);
    Kit.Pump();
    auto* F = dynamic_cast<TPluginForm*>(Slot.EditorForm.get());
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Plugin, &Slot);
    EXPECT_NE(Editor(Slot), nullptr);
    F->SetFocus();
    Kit.Pump();
    // Hides the fixture's recorder of the same name: from here on Links is the engine's own, which
    // knows the plugin with the focused editor.
    TPluginLinks& Links = Rig.E.Hosting().Links;
    EXPECT_EQ(Links.FocusedEditorPlugin(), &Slot);
    F->Close();
    Kit.Pump();
    // Closing frees the form, so F must not be used after this point.
    EXPECT_EQ(Slot.EditorForm, nullptr);
    EXPECT_EQ(Links.FocusedEditorPlugin(), nullptr);
    // The plugin hears of its window twice, with 1 when it becomes active and with 0 when it
    // closes.
    const std::vector<TRecordedCall> Active = CallsOf(Slot, 22);
    ASSERT_EQ(Active.size(), 2u);
    EXPECT_EQ(Active[0].Args[1], 1);
    EXPECT_EQ(Active[1].Args[1], 0);
}

TEST_F(PluginWindow, TheProgramsCtrlPageDownOnTheLastChannelSelectsTheFirst)
{
    TChannelRack& Rack = Rig.E.Rack();
    InsertChannel(Rack, InsertAtEnd, false);
    TPublicChannel& Last = InsertChannel(Rack, InsertAtEnd, false);
    TPublicChannel& First = *Rack.ChanList.GetChannel(0);
    Last.ShowEditor(1);
    Kit.Pump();
    auto* F = dynamic_cast<TPluginForm*>(Last.EditorForm.get());
    ASSERT_NE(F, nullptr);
    Kit.Key(VK_CONTROL, true);
    // Stepping forward from the last channel wraps to the first, moves the selection there and
    // opens that channel's editor.
    F->Perform(WM_KEYDOWN, VK_NEXT, 1);
    Kit.Key(VK_CONTROL, false);
    EXPECT_TRUE(First.Selected);
    EXPECT_FALSE(Last.Selected);
    EXPECT_TRUE(First.IsEditorVisible()) << "its window in front";
}

} // namespace
