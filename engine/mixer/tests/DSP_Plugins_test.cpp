/*
 * Opens test plugin libraries in mixer slots and checks what the slot tells the plugin, what it
 * keeps about it and what it undoes on closing. TPluginSlotRig supplies the Hosting and Links that
 * slots share, among them the lists in which an open plugin is entered for idle, rendering and
 * MIDI calls. The recorder plugin logs the calls it gets inside its own library, so a test that
 * reads the log after closing holds a reference to that library. Where a test lends a slot a
 * plugin object of its own, it takes the pointer back before the slot is destroyed.
 */
#include "PluginSlotRig.h"

#include "Units/base/SysTools.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowTree.h"

#include <bit>
#include <gtest/gtest.h>

namespace {

struct TExpectedCall {
    int32_t Slot;
    double Arg0, Arg1, Arg2;
};

// Some dispatcher values are a float's bit pattern passed as an integer. A double holds any 32-bit
// integer exactly, so the expected table can compare them with ==.
double Bits(float F) { return double(std::bit_cast<uint32_t>(F)); }

bool LibraryLoaded(const std::string& RelPath)
{
    const std::string Path = VN_TEST_PLUGINS + RelPath.substr(0, RelPath.rfind('.')) + "_x64.so";
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so asking
    // doesn't load it. A handle obtained this way still counts as a reference; without the dlclose
    // the question itself would keep the library loaded.
    void* H = dlopen(Path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (H)
        dlclose(H);
    return H != nullptr;
}

// The test framework builds a new fixture for each test, so lists, settings and recorded links
// start fresh every time.
class PluginBase : public ::testing::Test, public TPluginSlotRig {};

TEST_F(PluginBase, OpeningSendsTheSongAndEngineStateInOrder)
{
    // Neither value is a plain default: the 3 returns as 3 * 256 in message 1 and the handle as
    // the value of message 31, which shows that both come from Hosting.
    Hosting.Settings.Interpolation = 3;
    Hosting.Song.WorkAreaHandle = 0x5150;
    // The log lives in the library: hold it and start the log empty.
    TLoadedPlug Keep(TestPluginFile(RecorderFile));
    ASSERT_NE(Keep.Plug, nullptr);
    TTestChannel Chan(Hosting);
    TCallLog* Log = RecorderLogOf(Keep.Handle);
    // Loading Keep made calls on the recorder as well; they are dropped so that the log starts
    // with the slot's own open.
    Log->Count = 0;
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);

    // Dispatcher calls are slot 1 (id, index, value); the tempo is event 0 through slot 5.
    const TExpectedCall Expected[] = {
        {1, 4, 0, 44100}, {1, 3, 0, 512}, {1, 14, 0, -1}, {1, 20, 0, Bits(196.875f)},
        {5, 0, Bits(140.0f), 197}, {1, 20, 0, Bits(196.875f)}, {1, 17, 0, 0}, {1, 12, 0, 0},
        {1, 1, 0, 3 * 256}, {1, 11, 0, 1}, {1, 2, 0, 0}, {1, 21, 0, 50}, {1, 30, 0, 0}, {1, 31, 0, 0x5150},
    };
    // Asserted before the loop, which runs to Log->Count and would read past Expected if the
    // plugin had received more calls. The tempo event carries 196.875 rounded to 197, while
    // message 20 sends the exact float.
    ASSERT_EQ(Log->Count, int32_t(std::size(Expected)));
    for (int32_t I = 0; I < Log->Count; ++I) {
        SCOPED_TRACE(I);
        const TRecordedCall& Call = Log->Calls[I];
        EXPECT_EQ(Call.Slot, Expected[I].Slot);
        EXPECT_EQ(Call.Args[0], Expected[I].Arg0);
        EXPECT_EQ(Call.Args[1], Expected[I].Arg1);
        if (Expected[I].Arg2 != -1) {  // the time signature goes as a pointer
            EXPECT_EQ(Call.Args[2], Expected[I].Arg2);
        }
    }
    EXPECT_EQ(Chan.PluginType, PluginType_Native);
    EXPECT_TRUE(Chan.Enabled);
    EXPECT_EQ(Chan.OrigPluginName, u"Recorder");
    EXPECT_EQ(Chan.GetUID(), u"Recorder");
}

TEST_F(PluginBase, TakesTheParameterCountFromTheInfoRecord)
{
    TPluginRack Slot(Hosting, 1, 0);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/ManyParams/ManyParams.dll", PlugClass_NativeEffect)), 0);
    // A count this large shows that the number is taken whole, and not cut to a smaller range or a
    // fixed limit.
    EXPECT_EQ(Slot.NumParams, 40000);
    EXPECT_EQ(Slot.GetParamName(39999), u"Param 40000");
    // Indexes run from 0 while the names count from 1, so 39999 is the last parameter; one past it
    // answers with an empty name.
    EXPECT_EQ(Slot.GetParamName(40000), u"");
    TStringList Names;
    Slot.ListParams(Names, 2);
    ASSERT_EQ(Names.Count(), 2);
    EXPECT_EQ(Names.Strings(1), u"Param 2");
    // Each listed name carries its parameter index in the object pointer, so the entry "Param 2"
    // holds 1.
    EXPECT_EQ(Names.Objects(1), reinterpret_cast<void*>(1));
}

TEST_F(PluginBase, AMissingLibraryIsError30WithItsBoxOnlyOutsideLoading)
{
    TTestChannel Chan(Hosting);
    EXPECT_EQ(Chan.OpenPlugin(NativePluginID("Generators/Nowhere/Nowhere.dll")), PluginError_NotLoaded);
    EXPECT_FALSE(Chan.IsValid());
    // Taking the boxes also empties the record, so the second attempt further down is judged on
    // its own boxes.
    auto Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Error");
    EXPECT_EQ(Boxes[0].Message, u"Sorry but this plugin couldn't be found or opened.\r\r"
                                u"If this plugin has to be registered, please check that you registered it correctly.");
    EXPECT_EQ(Boxes[0].Flags, MB_ICONERROR);
    EXPECT_EQ(Chan.Type, 0);  // back to a sampler

    // The same failure while a song loads still returns its error code, but shows no box.
    Hosting.Song.Loading = true;
    EXPECT_EQ(Chan.OpenPlugin(NativePluginID("Generators/Nowhere/Nowhere.dll")), PluginError_NotLoaded);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST_F(PluginBase, ClassesTheBaseCannotOpenAreError40AndLeaveTheSlotClosed)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    TPluginID DirectX = NativePluginID(ToneFile, PlugClass_DXEffect);
    // The qualified call skips the derived slot's own handling and reaches the base directly. Tone
    // is open at this point, so the check after it shows that the refused open has also closed the
    // plugin that was there.
    EXPECT_EQ(Chan.TDSPPlugin::OpenPlugin(DirectX), PluginError_ClassNotSupported);
    EXPECT_FALSE(Chan.IsValid());
    TPluginID Unused = NativePluginID(ToneFile, 6);
    EXPECT_EQ(Chan.OpenPlugin(Unused), PluginError_ClassNotSupported);
    TPluginID None = NativePluginID(ToneFile, PlugClass_None);
    // An empty class is a valid request for a slot without a plugin, hence success and not an
    // error.
    EXPECT_EQ(Chan.OpenPlugin(None), 0);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST_F(PluginBase, TheSameLibraryIsKeptOnlyWhileLoading)
{
    TTestChannel Chan(Hosting);
    TPluginID ID = NativePluginID(ToneFile);
    ASSERT_EQ(Chan.OpenPlugin(ID), 0);
    TBrivoPlug* First = Chan.BrivoPlug;
    // The same library under another spelling: a full path with different case. The comparison
    // must see through both.
    ID.FileName = VN_TEST_PLUGINS + std::string("generators/TONE/tone.DLL");

    Hosting.Song.Loading = true;
    EXPECT_TRUE(Chan.CheckIfSame(ID));
    ASSERT_EQ(Chan.OpenPlugin(ID), 0);
    EXPECT_TRUE(Chan.SamePlugin);
    // An unchanged pointer proves that the running plugin was kept, not destroyed and created
    // again.
    EXPECT_EQ(Chan.BrivoPlug, First);

    Hosting.Song.Loading = false;
    // Outside loading the same library doesn't count as a match, so choosing a plugin again gives
    // a fresh one in place of the running one.
    EXPECT_FALSE(Chan.CheckIfSame(ID));
    Chan.OpenPlugin(NativePluginID(ToneFile));
    EXPECT_FALSE(Chan.SamePlugin);
    EXPECT_TRUE(Chan.IsValid());
    EXPECT_TRUE(Chan.CheckIfSame(NativePluginID(ToneFile, PlugClass_NativeEffect)) == false);
}

TEST_F(PluginBase, ClosingDisablesDestroysLeavesEveryListAndFreesTheLibraryOnce)
{
    // A second reference keeps the recorder's log readable after the slot let go.
    auto Keep = std::make_unique<TLoadedPlug>(TestPluginFile(RecorderFile));
    ASSERT_NE(Keep->Plug, nullptr);
    {
        // The inner scope ends the slot's life before Keep is reset, which leaves Keep as the last
        // holder of the library.
        TTestChannel Chan(Hosting);
        ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);
        Chan.WantGenRender = Chan.WantMIDIIn = Chan.WantMIDITick = true;
        Chan.AddToPlugLists();
        Chan.WantIdle = 2;
        Chan.AddToIdle(true);
        // One entry in each list is confirmed first; otherwise the empty lists after closing would
        // prove nothing.
        ASSERT_EQ(Hosting.IdlePluginList.Count(), 1);
        ASSERT_EQ(Hosting.GenRenderList.Count(), 1);
        TCallLog* Log = RecorderLog(Chan);
        Log->Count = 0;
        ResetMXCSR();
        // The floating-point control word of this thread as the program wants it. Plugin code runs
        // on the same thread during the close and may change it, so the slot has to put it back.
        const uint32_t Program = GetMXCSR();

        Chan.ClosePlugin();
        // Order matters: message 11 with value 0, the opposite of the 1 sent on opening, must
        // reach the plugin while it still exists, and destruction comes second.
        ASSERT_EQ(Log->Count, 2);
        EXPECT_EQ(Log->Calls[0].Slot, 1);
        EXPECT_EQ(Log->Calls[0].Args[0], 11);
        EXPECT_EQ(Log->Calls[0].Args[2], 0);
        EXPECT_EQ(Log->Calls[1].Slot, 0);  // DestroyObject
        EXPECT_EQ(GetMXCSR(), Program);
        for (TQuickList* List : {&Hosting.IdlePluginList, &Hosting.GenRenderList, &Hosting.ThreadedGenList,
                                 &Hosting.NewTickList, &Hosting.MIDIInPluginList, &Hosting.MIDITickPluginList,
                                 &Hosting.GlobalPluginList})
            EXPECT_EQ(List->Count(), 0);
        EXPECT_EQ(Chan.WantIdle, 1);
        EXPECT_EQ(Chan.DLLHandle, 0);
        EXPECT_EQ(Chan.OrigPluginName, u"");
        EXPECT_EQ(Chan.NumParams, 0);
        EXPECT_FALSE(Chan.WantGenRender);
        EXPECT_TRUE(LibraryLoaded(RecorderFile));
        // The slot owns a block of 0x8000 event IDs from here on, so the expected range is 32768
        // to 65535; closing must delete the whole block, not just the IDs in use.
        const int32_t PluginFirst = 0x8000;
        EXPECT_NE(std::find(Links.Calls.begin(), Links.Calls.end(),
                            "DeleteEventIDs " + std::to_string(PluginFirst) + ".." + std::to_string(PluginFirst + 0x7FFF)),
                  Links.Calls.end());
        Chan.ClosePlugin();  // a second close does nothing
        EXPECT_EQ(Log->Count, 2);
    }
    Keep.reset();
    // Together with the check inside the scope this pins the count: a slot that released the
    // library twice would have unloaded it there, and one that never did would keep it loaded
    // here.
    EXPECT_FALSE(LibraryLoaded(RecorderFile));
}

TEST_F(PluginBase, EditorPositionsCascadeOverEightPlugins)
{
    Hosting.Settings.DisplayScale = 1.5;  // steps of 39 pixels
    std::vector<std::unique_ptr<TTestChannel>> Made;
    // Nine slots take the cascade once round: the eighth stands at 12 + 7 * 39 = 285, and the
    // ninth is back at 12.
    for (int32_t I = 0; I < 9; ++I) {
        Made.push_back(std::make_unique<TTestChannel>(Hosting));
        const int32_t K = I % 8;
        EXPECT_EQ(Made.back()->EditorRect.Left, 12 + K * 39) << I;
        EXPECT_EQ(Made.back()->EditorRect.Top, 96 + K * 39) << I;
    }
    EXPECT_EQ(Made[8]->EditorRect.Left, 12);
    EXPECT_EQ(Made[8]->EditorRect.Top, 96);
}

TEST(CleanPresets, DropsALoneDefaultAndARepeatedTail)
{
    // A run of equal names at the end shrinks to one, so A, B, X, X, X leaves A, B, X. Two
    // Defaults shrink to one, and that one stays: the rule that drops a lone Default looks at the
    // list as it came in, not at the shortened one.
    struct TCase {
        std::vector<std::u16string> In, Out;
    } Cases[] = {
        {{u"Default"}, {}},
        {{u"A", u"B", u"X", u"X", u"X"}, {u"A", u"B", u"X"}},
        {{u"A", u"B", u"C"}, {u"A", u"B", u"C"}},
        {{u"Default", u"Default"}, {u"Default"}},
        {{}, {}},
    };
    TPluginSlotRig R;
    TTestChannel Chan(R.Hosting);
    for (const TCase& C : Cases) {
        // All cases share one channel, so names left from the case before have to go first.
        Chan.PresetNameT.Clear();
        for (const auto& S : C.In)
            Chan.PresetNameT.Add(S);
        Chan.CleanPresets();
        std::vector<std::u16string> Got;
        for (int32_t I = 0; I < Chan.PresetNameT.Count(); ++I)
            Got.push_back(Chan.PresetNameT.Strings(I));
        EXPECT_EQ(Got, C.Out);
    }
}

TEST_F(PluginBase, ListsThePluginsProgramsCleaned)
{
    TPluginRack Slot(Hosting, 1, 0);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Programs/Programs.dll", PlugClass_NativeEffect)), 0);
    // Five programs are asked for and three remain, so the listing cleans the names itself and
    // callers need not do it.
    Slot.ListBrivoPresets(5);
    ASSERT_EQ(Slot.PresetNameT.Count(), 3);
    EXPECT_EQ(Slot.PresetNameT.Strings(2), u"X");
}

TEST_F(PluginBase, UniqueIDIsASafeFileName)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    EXPECT_EQ(Chan.GetUID(), u"Tone");
    // CON is a device name that Windows reserves, so no file can be called that; a fixed text
    // takes its place.
    Chan.SetUID(u"CON");
    EXPECT_EQ(Chan.GetUID(), u"Forbidden filename");
    // An overlong ID is cut to a length that still works as a file name.
    Chan.SetUID(std::u16string(300, u'a'));
    EXPECT_LE(Chan.GetUID().size(), 130u);
    // The default name still comes from the plugin, although the unique ID has just been replaced.
    EXPECT_EQ(Chan.GetDefaultName(1), u"Tone");
    Chan.SetName(u"Lead");
    EXPECT_EQ(Chan.GetValidName(0), u"Lead");
    Chan.SetName(u"Tone");
    // A name equal to the default is cleared to empty, while a name the user made up, such as Lead
    // above, would not match it.
    Chan.ResetNameIfDefault();
    EXPECT_EQ(Chan.PluginName, u"");
}

TEST_F(PluginBase, HelpComesFromTheMainHelpFileOrAPageBesideTheLibrary)
{
    TTestChannel Chan(Hosting);
    // With no plugin in the slot there is no page to look for, and the answer is empty.
    EXPECT_EQ(Chan.GetHelpFileName(true), u"");
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    EXPECT_EQ(Chan.GetHelpFileName(true), u"");  // no page beside the test plugin
    EXPECT_TRUE(Links.HelpShown.empty());
    Hosting.MainHelpFile = u"/opt/velvona/Help/Velvona.chm";
    // The main help file is used only for plugins whose unique ID is listed here. The page path is
    // then built from that ID.
    Hosting.HelpPluginUIDs.Add(u"Tone");
    EXPECT_EQ(Chan.GetHelpFileName(false), u"/opt/velvona/Help/Velvona.chm::/html/plugins/Tone.htm");
    EXPECT_TRUE(Links.HelpShown.empty());
    // The argument decides whether the page is also shown; with false, as above, the caller just
    // gets the path.
    Chan.GetHelpFileName(true);
    ASSERT_EQ(Links.HelpShown.size(), 1u);
}

TEST_F(PluginBase, EditorWindowKeepsItsStateInTheFlags)
{
    TPluginRack Slot(Hosting, 1, 0);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    // -1 toggles: the first call creates and shows the window, the next one hides it. 1 shows it
    // whatever its state.
    Slot.ShowEditor(-1);
    TFakeEditorWindow* W = Links.LastWindow;
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->Visible());
    EXPECT_EQ(W->Left, Slot.EditorRect.Left);
    EXPECT_EQ(W->Caption, u"Gain\uE5A0 (Канал: 1)\uE5FF");
    Slot.ShowEditor(-1);
    EXPECT_FALSE(W->Visible());
    Slot.ShowEditor(1);
    // These changes go straight to the window, as a user would make them; the slot learns of them
    // when UpdateEditorFlags reads the window back.
    W->IsMaximized = true;
    W->MoveClientTo(300, 200);
    Slot.DetachEditor(true);
    EXPECT_FALSE(W->Parented());
    EXPECT_TRUE(W->Visible());
    Slot.UpdateEditorFlags();
    // Compared as a whole and not bit by bit, so a stray flag fails the test too.
    EXPECT_EQ(Slot.EditorFlags, EditorFlag_PluginEditor | EditorFlag_Visible | EditorFlag_Detached | EditorFlag_Maximized);
    EXPECT_EQ(Slot.EditorRect.Left, 300);
    Slot.ShowSettings(true);
    EXPECT_FALSE(Slot.EditorFlags & EditorFlag_PluginEditor);
    W->Sheet = 3;
    Slot.UpdateEditorFlags();
    EXPECT_EQ(Slot.EditorSheetIndex, 3);

    // Without a window, detaching shifts the stored position by the work area's origin.
    Slot.DestroyEditorForm(false);
    EXPECT_EQ(Slot.EditorForm, nullptr);
    // The stored position was 300, 200 from the detached window. Putting it back into the work
    // area takes the origin off: 300 - 10 = 290 and 200 - 40 = 160.
    Links.WorkLeft = 10;
    Links.WorkTop = 40;
    Slot.DetachEditor(false);
    EXPECT_FALSE(Slot.EditorFlags & EditorFlag_Detached);
    EXPECT_EQ(Slot.EditorRect.Left, 290);
    EXPECT_EQ(Slot.EditorRect.Top, 160);
}

TEST_F(PluginBase, TheOwnEditorIsShownThroughMessageZeroWithTheParent)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);
    TCallLog* Log = RecorderLog(Chan);
    Log->Count = 0;
    Chan.ShowBrivoEditor(0x77);
    Chan.ShowBrivoEditor(0x77);
    // The second call names the same parent, so it sends nothing; the plugin hears about its
    // editor only when the parent changes.
    ASSERT_EQ(Log->Count, 1);
    EXPECT_EQ(Log->Calls[0].Args[0], 0);
    EXPECT_EQ(Log->Calls[0].Args[2], 0x77);
    // The list stores untyped pointers, so the lookup has to cast to the same base as the entry
    // did; the address of the derived object could differ.
    EXPECT_EQ(Hosting.IdlePluginList.IndexOf(static_cast<TDSPPlugin*>(&Chan)), 0);  // idle while shown
    Chan.ShowBrivoEditor(0);
    EXPECT_EQ(Hosting.IdlePluginList.Count(), 0);
}

TEST_F(PluginBase, TheEditorWindowFollowsSizeControlsAndCaptionLayout)
{
    TPluginRack Slot(Hosting, 1, 0);
    Slot.ShowEditor(1);
    TFakeEditorWindow* W = Links.LastWindow;
    ASSERT_NE(W, nullptr);
    // The division is done in integers: 20 / 8 = 2, so the text starts at 22 here and at 42 once
    // the settings button is there.
    EXPECT_EQ(W->CaptionTextLeft, 20 + 20 / 8);  // no plugin: right of the menu button
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    Slot.UpdateEditorCaption();
    EXPECT_EQ(W->CaptionTextLeft, 40 + 20 / 8);  // right of the settings button
    Slot.UpdateEditorSize();
    EXPECT_EQ(W->SizeUpdates, 1);
    Slot.UpdateEditorControls_Visible();
    Slot.ShowEditor(0);
    Slot.UpdateEditorControls_Visible();
    // Controls were updated once while the window was visible; the call after hiding must add
    // nothing.
    EXPECT_EQ(W->ControlUpdates, 1);  // only while visible
}

TEST_F(PluginBase, WheelMessagesReachTheOwnEditorUnderTheCursorWhenThePluginAsks)
{
    TWndClass Class;
    Class.lpszClassName = "PluginBaseOwnEditor";
    // Answers the wheel message with the sum of its parameters, so 3 and 4 come back as 7 and show
    // that both arrived and that the result was handed on.
    Class.lpfnWndProc = [](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        return Msg == OwnWheelMessage ? LRESULT(W + L) : DefWindowProc(Wnd, Msg, W, L);
    };
    RegisterClass(Class);
    // A popup without a border has its client area at 100, 100 on the screen, so the child covers
    // 100 to 199 both ways. A cursor at 150 is over the child, one at 250 over the parent alone.
    HWND Parent = CreateWindowEx(0, Class.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, 0, nullptr, nullptr);
    HWND Own = CreateWindowEx(0, Class.lpszClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, Parent, 0, nullptr, nullptr);
    ASSERT_TRUE(Parent && Own);

    struct TCase {
        int32_t Flags;
        int32_t CursorX;
        bool Shown;
        bool Forwarded;
    };
    for (const TCase& C : {TCase{PlugFlag_WheelToEditor, 150, true, true}, TCase{PlugFlag_WheelToEditor, 250, true, false},
                           TCase{0, 150, true, false}, TCase{PlugFlag_WheelToEditor, 150, false, false}}) {
        TTestChannel Chan(Hosting);
        TTestPlug Plug(nullptr, 0, C.Flags);
        Chan.BrivoPlug = &Plug;
        Chan.PluginType = PluginType_Native;
        Chan.EditorParent = C.Shown ? intptr_t(Parent) : 0;
        SetCursorPos(C.CursorX, 150);
        // Starts at a value the window can't return here; it must be left untouched when nothing
        // is forwarded.
        LRESULT Answer = -1;
        EXPECT_EQ(Chan.ForwardPluginWheelMessage(3, 4, Answer), C.Forwarded) << C.Flags << " " << C.CursorX;
        EXPECT_EQ(Answer, C.Forwarded ? 7 : -1);
        // Plug was declared after Chan and is destroyed before it, so the slot must let go now or
        // its destructor would reach a dead object.
        Chan.BrivoPlug = nullptr;
        Chan.PluginType = PluginType_None;
        Chan.EditorParent = 0;
    }
    // The windows go first, the child along with its parent, because a class can't be unregistered
    // while windows of it exist.
    DestroyWindow(Parent);
    UnregisterClass(Class.lpszClassName);
}

// An idle call that unregisters its plugin (as closing from inside would).
class TSelfRemovingIdle : public TTestPlug {
public:
    // Entry must be the very pointer that was added to the list, cast to TDSPPlugin, or Remove
    // would not find it.
    TSelfRemovingIdle(TQuickList& SetList, void* SetEntry) : TTestPlug(nullptr, 0, 0), List(SetList), Entry(SetEntry) {}
    void Idle_Public() override
    {
        ++Calls;
        List.Remove(Entry);
    }
    TQuickList& List;
    void* Entry;
    int32_t Calls = 0;
};

TEST_F(PluginBase, IdleCallsSurviveAnEntryRemovingItself)
{
    TTestChannel A(Hosting), B(Hosting);
    TSelfRemovingIdle PlugA(Hosting.IdlePluginList, static_cast<TDSPPlugin*>(&A));
    TSelfRemovingIdle PlugB(Hosting.IdlePluginList, static_cast<TDSPPlugin*>(&B));
    A.BrivoPlug = &PlugA;
    B.BrivoPlug = &PlugB;
    Hosting.IdlePluginList.Add(static_cast<TDSPPlugin*>(&A));
    Hosting.IdlePluginList.Add(static_cast<TDSPPlugin*>(&B));
    // When A removes itself, B moves into its place. A loop that simply stepped to the next index
    // would pass B over, and B's count would stay 0.
    IdleAllPlugins(Hosting);
    EXPECT_EQ(PlugA.Calls, 1);
    EXPECT_EQ(PlugB.Calls, 1);
    EXPECT_EQ(Hosting.IdlePluginList.Count(), 0);
    A.BrivoPlug = B.BrivoPlug = nullptr;
}

} // namespace
