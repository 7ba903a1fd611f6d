/*
 * Starts the engine through StartBrivoInstance with a small host record and checks what comes
 * back: the result code, the instance pointer, the recorded boxes, the program's globals and the
 * temporary folder. A hosted start returns at once, while a standalone one holds the calling
 * thread until the main window closes. In both, the engine lives on until DestroyObject is called
 * on the instance. The tests share process-wide state (command line, CPU features, recorded boxes,
 * window class), so each sets it through a scope object that puts it back. The last part checks
 * the virtual slot order that hosts and the engine call each other by.
 */
#include "engine/app/EngineStart.h"

#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "Units/base/CPUFeatures.h"
#include "Units/base/CommandLine.h"
#include "Units/base/ProgramPaths.h"
#include "Units/gui/EditName.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/host/QVBridgeIntf.h"
#include "Units/host/VST3Editor.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/MainForms.h"
#include "engine/app/RunningInstance.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTree.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

namespace engine_start_test {

namespace fs = std::filesystem;
using TParams = std::vector<std::u16string>;

// Keeps each notification as an (ID, Value) pair in order of arrival, so that a test can compare
// the whole sequence at its end.
struct TTestHost final : TEngineHostRecord {
    void HostNotify(int32_t ID, int32_t, int32_t Value) override { Notes.push_back({ID, Value}); }
    void HostMIDIOut(int32_t, int32_t) override {}
    std::vector<std::pair<int32_t, int32_t>> Notes;
};

// A start as on a fresh machine: an empty settings home, a temporary folder of its own, the
// command line given; the boxes shown are recorded.
struct TStartScope {
    // The members are built before this body runs, so the settings home and the environment are in
    // place when the command line is replaced.
    explicit TStartScope(const TParams& Params = {}) { ReplaceProgramCommandLine(ParseCommandLine(Params)); }
    // Taking the boxes here empties the recorder, so boxes a test didn't look at can't turn up in
    // the next one. The body runs before the members go, while the temporary folders still exist.
    ~TStartScope()
    {
        ReplaceProgramCommandLine(std::nullopt);
        SetCPUFeatures(std::nullopt);
        TakePresentedMsgBoxes();
    }
    // Gives each box as "Caption|Body" and empties the record: a second call returns only what was
    // shown since the first.
    std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> Texts;
        for (const TMsgBoxContent& Box : TakePresentedMsgBoxes())
            Texts.push_back(Box.Caption + u"|" + Box.Body);
        return Texts;
    }
    // A folder never made and one made but emptied both count as empty, as a refusal may come
    // before or after the folder's creation.
    bool TempIsEmpty() const { return !fs::exists(Temp.Slashed() + "Quorvane") || fs::is_empty(Temp.Slashed() + "Quorvane"); }

    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    // Must stay declared after Temp, whose path it reads: members are built in this order and
    // destroyed in reverse.
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
};

// The cases below clear either the first or the last of these flags, and each gives its own text.
constexpr TCPUFeatures Modern{true, true, true, true};

TEST(EngineStart, RefusalsComeWithTheirTextAndLeaveNothing)
{
    const std::u16string Old = u"Error|Velvona 12 requires your CPU to support MMX, SSE1 & SSE2 (released in 2001) in "
                               u"order to run.\r\rThe program will not run. Please update your system to meet the "
                               u"minimum requirements.";
    // The first four fields are the input of one start, the last two what it must answer.
    struct TCase {
        int32_t Version;
        uint32_t Flags;
        TCPUFeatures CPU;
        TParams Params;
        int32_t Result;
        std::vector<std::u16string> Boxes;
    };
    // The rows also fix the order of the checks: with the last CPU flag cleared, /setup still gets
    // the CPU box, so the processor is tested before the switch is obeyed. On a good CPU the setup
    // switches give the same result 1 but no box, and an unknown switch gives 2, also without one.
    const TCase Cases[] = {
        {1, 0, Modern, {}, 4, {u"Error|This version of Velvona doesn't match."}},
        {0, 0, {false, true, true, true}, {}, 1, {u"Error|This CPU is not supported (might be too old)."}},
        {0, 0, {true, true, true, false}, {}, 1, {Old}},
        {0, 0, {true, true, true, false}, {u"/setup"}, 1, {Old}},
        {0, 0, Modern, {u"/setup"}, 1, {}},
        {0, 0, Modern, {u"--SETUP", u"/Reset"}, 1, {}},
        {0, 0, Modern, {u"--bogus"}, 2, {}},
    };
    for (const TCase& C : Cases) {
        // A new scope for each row: its destructor drops the previous row's command line, CPU
        // features and boxes. The features are set after it and before the start that reads them.
        TStartScope Scope(C.Params);
        SetCPUFeatures(C.CPU);
        TTestHost Host;
        Host.Version = C.Version;
        Host.Flags = C.Flags;
        // Begins as a non-null pointer on purpose: the null check below then proves that a refused
        // start clears it, where a null at the outset would prove nothing.
        TBrivoComInstance* Instance = reinterpret_cast<TBrivoComInstance*>(&Host);
        EXPECT_EQ(StartBrivoInstance(&Host, &Instance), C.Result) << C.Version;
        EXPECT_EQ(Instance, nullptr);
        EXPECT_EQ(Scope.Boxes(), C.Boxes);
        EXPECT_EQ(EngineInstanceCount, 0);
        EXPECT_EQ(EngineObjects, nullptr);
        EXPECT_EQ(AppForm(TAppForm::MainForm), nullptr);
        EXPECT_TRUE(Scope.TempIsEmpty());
    }
}

TEST(EngineStart, HostedStartsAtOnceWithTheMainWindowHidden)
{
    // Switches are the standalone program's: hosted they do nothing.
    TStartScope Scope({u"/Setup", u"song.vnp"});
    TTestHost Host;
    Host.Flags = hfHosted | 0x100;
    TBrivoComInstance* Instance = nullptr;
    ASSERT_EQ(StartBrivoInstance(&Host, &Instance), 0);
    // The pointer handed out is the global one, which DestroyObject must set back to null, as
    // checked at the end.
    ASSERT_EQ(Instance, BrivoInstanceA);
    EXPECT_TRUE(Hosted);
    EXPECT_FALSE(PluginMode);
    EXPECT_TRUE(StartupDone);
    EXPECT_TRUE(EditNameHook); // the rename dialog answers the name prompts
    EXPECT_EQ(EngineHost, &Host);
    EXPECT_EQ(Instance->MIDIChanMap[15], 15);
    const HWND Main = MainFormHandle();
    ASSERT_NE(Main, nullptr);
    EXPECT_FALSE(IsWindowVisible(Main));
    EXPECT_TRUE(fs::is_directory(Utf16ToUtf8(RunZipFolder)));
    EXPECT_EQ(GetBridgeFolder(), ProgramFolder + u"System/Tools/Bridge/");
    for (int32_t Kind = 0; Kind < AppFormCount; ++Kind)
        EXPECT_NE(AppForm(TAppForm(Kind)), nullptr) << Kind;

    // The first engine still lives, so this start is refused with 3 and must leave the first one's
    // instance alone; the calls on Instance below depend on that.
    TTestHost Second;
    TBrivoComInstance* Refused = nullptr;
    EXPECT_EQ(StartBrivoInstance(&Second, &Refused), 3);
    EXPECT_EQ(Refused, nullptr);
    // Without a desktop the boxes stay recorded: no window waits for an answer nobody gives.
    EXPECT_EQ(Scope.Boxes(), std::vector<std::u16string>{u"Error|Another instance of Velvona is already opened."});

    EXPECT_TRUE(Instance->ShowMainWindow(1));
    EXPECT_TRUE(IsWindowVisible(Main));
    // Closing it hosted only hides it.
    SendMessage(Main, WM_CLOSE, 0, 0);
    // Pumps the queue before looking, so that whatever the close left queued has been handled.
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindowVisible(Main));
    EXPECT_TRUE(IsWindow(Main));
    EXPECT_TRUE(Instance->ShowMainWindow(2));
    EXPECT_FALSE(Instance->ShowMainWindow(0));
    // One pair for each change of visibility: shown by mode 1, hidden by the close, shown by mode
    // 2, hidden by mode 0. The close is reported to the host just like the calls are.
    EXPECT_EQ(Host.Notes, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 0}, {1, 1}, {1, 0}}));

    // An error a message loop caught is one of the program's boxes, not a line on stderr.
    Application->ShowException(Exception(u"The disk is full."));
    // The box of the refused second start was already taken above, so exactly one is expected
    // here. Only its end is compared, which leaves the caption open.
    const std::vector<std::u16string> Shown = Scope.Boxes();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Shown[0].ends_with(u"|The disk is full.")) << Utf16ToUtf8(Shown[0]);

    // A plugin's editor view draws at the main window's scaling.
    MainDispMetrics->SetPPI(144);
    // 144 PPI over the usual 96 gives 1.5.
    EXPECT_FLOAT_EQ(VST3ViewScaling(), 1.5f);

    // Copied before DestroyObject, so that the check for the removed folder uses the path this run
    // had.
    const std::string Temp = Utf16ToUtf8(RunTempFolder);
    Instance->DestroyObject();
    // The hooks set at the start must be back at their defaults, or later callers would reach into
    // an engine that is gone.
    EXPECT_EQ(VST3ViewScaling, &VST3Unscaled);
    EXPECT_FALSE(ShowErrorBox);
    EXPECT_FALSE(EditNameHook);
    EXPECT_EQ(BrivoInstanceA, nullptr);
    EXPECT_EQ(BrivoInstanceW, nullptr);
    EXPECT_EQ(EngineInstanceCount, 0);
    EXPECT_FALSE(fs::exists(Temp));
}

// Closing the main window ends the standalone call; the instance then shuts the engine down,
// and a new one starts in the same process as the first did.
TEST(EngineStart, StandaloneRunsUntilTheMainWindowClosesAndStartsAgain)
{
    TStartScope Scope({u"/NoSplash"});
    // Both rounds run under one scope, so the second begins with only what DestroyObject left
    // behind.
    for (int Round = 0; Round < 2; ++Round) {
        // The start below blocks this thread in the message loop, so the close has to come from
        // another one. It waits for StartupDone, because before that there may be no main window
        // to post to, and it posts rather than sends, so that the loop's own thread handles the
        // message.
        std::thread Closer([] {
            while (!StartupDone)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            PostMessage(MainFormHandle(), WM_CLOSE, 0, 0);
        });
        TTestHost Host;
        TBrivoComInstance* Instance = nullptr;
        const int32_t Result = StartBrivoInstance(&Host, &Instance);
        // Joined before the first ASSERT: a failing ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the process.
        Closer.join();
        ASSERT_EQ(Result, 0) << Round;
        ASSERT_NE(Instance, nullptr);
        EXPECT_FALSE(Hosted);
        // The window has closed, but the engine still counts as running until DestroyObject.
        EXPECT_EQ(EngineInstanceCount, 1);
        EXPECT_EQ(Application->Title, u"Velvona");
        const std::string Temp = Utf16ToUtf8(RunTempFolder);
        EXPECT_TRUE(fs::is_directory(Temp));
        Instance->DestroyObject();
        EXPECT_EQ(EngineInstanceCount, 0);
        EXPECT_FALSE(fs::exists(Temp));
        EXPECT_EQ(Application, nullptr);
        EXPECT_EQ(AppForm(TAppForm::MainForm), nullptr);
    }
    EXPECT_TRUE(Scope.Boxes().empty());
}

// The window that a second start finds: it keeps what it is sent.
struct TRunningWindow {
    TRunningWindow()
    {
        TWndClass Class;
        Class.lpszClassName = MainWindowClass;
        // The procedure holds this object's address, so the object must stay in place for as long
        // as the window exists.
        Class.lpfnWndProc = [this](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
            if (Msg != WM_COPYDATA)
                return DefWindowProc(W, Msg, WParam, LParam);
            const auto* Data = reinterpret_cast<const COPYDATASTRUCT*>(LParam);
            Ids.push_back(Data->dwData);
            // cbData counts bytes and a char16_t takes two, hence the half. The text is copied
            // because the data is valid only during the message.
            Texts.emplace_back(static_cast<const char16_t*>(Data->lpData), Data->cbData / 2);
            return 1;
        };
        // The forms of an engine started before left the class registered as theirs.
        UnregisterClass(MainWindowClass);
        RegisterClass(Class);
        Wnd = CreateWindowEx(0, MainWindowClass, u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, 0, nullptr, nullptr);
    }
    ~TRunningWindow()
    {
        // The window goes first: a class can't be unregistered while a window of it exists.
        DestroyWindow(Wnd);
        UnregisterClass(MainWindowClass);
    }
    HWND Wnd;
    std::vector<uintptr_t> Ids;
    std::vector<std::u16string> Texts;
};

TEST(EngineStart, ASecondStartHandsItsFileToTheRunningWindow)
{
    // Outlives the inner scope, as the last checks need the window still there.
    TRunningWindow Running;
    {
        // A switch first: the file still goes, made absolute.
        TStartScope Scope({u"/NoSplash", u"rel/song.vnp"});
        TTestHost Host;
        TBrivoComInstance* Instance = nullptr;
        // The same code as for a second instance, but with no box: the file was handed over, so
        // there is nothing to tell the user.
        EXPECT_EQ(StartBrivoInstance(&Host, &Instance), 3);
        EXPECT_EQ(Instance, nullptr);
        EXPECT_TRUE(Scope.Boxes().empty());
        EXPECT_TRUE(Scope.TempIsEmpty());
        EXPECT_EQ(EngineInstanceCount, 0);
    }
    ASSERT_EQ(Running.Ids, std::vector<uintptr_t>{CopyDataOpenFile});
    const std::string Expected = (fs::current_path() / "rel/song.vnp").string();
    // The terminating null is sent as part of the data, so the received text is one unit longer
    // than the path.
    EXPECT_EQ(Running.Texts[0], Utf8ToUtf16(Expected) + u'\0');

    // Switches alone are no file: the second copy would start as a program of its own.
    TStartScope Scope({u"/NoSplash"});
    EXPECT_FALSE(FindRunningInstance());
    EXPECT_EQ(Running.Ids.size(), 1u);
}

// Hosts see each face's operations in this order of slots.
template <typename TMember> size_t SlotOf(TMember Member)
{
    struct TPointer {
        uintptr_t Ptr, Adj;
    } P;
    // Stops the build where a member pointer isn't two words, since the copy below would then read
    // the wrong bytes.
    static_assert(sizeof(Member) == sizeof(P));
    std::memcpy(&P, &Member, sizeof P);
    // With 8-byte pointers the third virtual function is held as 17, and (17 - 1) / 8 gives slot
    // 2.
    return (P.Ptr - 1) / sizeof(void*); // the Itanium ABI's odd offset for a virtual function
}

// Both faces name their operations alike.
template <typename TFace> std::vector<size_t> FaceSlots()
{
    return {SlotOf(&TFace::DestroyObject), SlotOf(&TFace::Dispatcher), SlotOf(&TFace::Idle),
            SlotOf(&TFace::ShowMainWindow), SlotOf(&TFace::OpenProject), SlotOf(&TFace::SaveRestoreState),
            SlotOf(&TFace::RenderAs), SlotOf(&TFace::RemoteControl), SlotOf(&TFace::GetName),
            SlotOf(&TFace::MIDIOut), SlotOf(&TFace::SetPlaying), SlotOf(&TFace::SetSongMixingTime_A),
            SlotOf(&TFace::SetTempo), SlotOf(&TFace::VSTi_Render), SlotOf(&TFace::VSTi_Render_Start),
            SlotOf(&TFace::VSTi_Render_End), SlotOf(&TFace::LockMix), SlotOf(&TFace::UnlockMix),
            SlotOf(&TFace::SaveProject)};
}

TEST(EngineStart, BothFacesKeepTheSlotOrder)
{
    // One entry for each of the 19 operations that FaceSlots lists. An operation moved or inserted
    // among them shifts the numbers and fails the comparison.
    std::vector<size_t> InOrder(19);
    for (size_t I = 0; I < InOrder.size(); ++I)
        InOrder[I] = I;
    EXPECT_EQ(FaceSlots<TBrivoComInstance>(), InOrder);
    EXPECT_EQ(FaceSlots<TBrivoComInstanceW>(), InOrder);
    // The other direction: the engine calls the host through these two slots, so their order is
    // just as fixed.
    EXPECT_EQ(SlotOf(&TEngineHostRecord::HostNotify), 0u);
    EXPECT_EQ(SlotOf(&TEngineHostRecord::HostMIDIOut), 1u);
}

} // namespace engine_start_test
