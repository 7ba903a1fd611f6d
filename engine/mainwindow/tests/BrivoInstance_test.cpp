// The instance object as a host drives it, in the started program in plugin mode: its
// requests, the host's time and tempo, and the engine's state inside a host's stream.
#include "engine/app/BrivoInstance.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickLFLists.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/AppReady.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/HostSongTime.h"
#include "engine/app/ProjectState.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/StateModel.h"
#include "engine/files/StatePayloadStream.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/PluginDevice.h"
#include "engine/pianoroll/SongPosText.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// A host's call made from a thread of its own, as a host's audio or timer thread makes it.
void OnHostThread(const std::function<void()>& Call) { std::thread(Call).join(); }

// Whether the visual message queue held (ID, Index, Value); it is drained.
bool DrainedMsg(intptr_t ID, intptr_t Index, intptr_t Value)
{
    bool Found = false;
    TLFMsgHandler_MW& Queue = EngineObjects->VisMsgQueue();
    // The loop does not stop at a match: it empties the queue, so messages other than the one
    // looked for are lost as well.
    for (TLFFIFOMsg* M = Queue.PopFirst(); M; M = Queue.PopNext())
        Found |= M->ID == ID && M->Index == Index && M->Value == Value;
    return Found;
}

// Env is declared before Start, so the environment exists before the program starts and outlasts
// it when the rig is destroyed.
struct TInstanceRig {
    TStartEnvironment Env;
    TMainWindowStart Start{hfPluginMode};
    TBrivoComInstance& A() { return *Start.Instance; }
    TBrivoComInstanceW& W() { return *BrivoInstanceW; }
    TVisualUpdates& Updates() { return EngineObjects->VisualUpdates(); }
    TSongState& Song() { return EngineObjects->Song(); }
    TProjectState& Project() { return EngineObjects->Project(); }
    // Looks for the Russian word for "save" in the boxes' texts, so boxes about anything else do
    // not count as the question.
    bool AskedToSave()
    {
        for (const TMsgBoxContent& Box : TakePresentedMsgBoxes())
            if (Box.Body.find(u"Сохранить") != std::u16string::npos)
                return true;
        return false;
    }
};

TEST(BrivoInstance, DispatcherSetsTheHostDeviceAndAnswersTheChannelCount)
{
    TInstanceRig Rig;
    TPluginDevice& Device = EngineObjects->PluginDevice();
    ASSERT_EQ(EngineObjects->Output().OutputDeviceKind, OutputKind_Plugin);
    // Clears the block length update first, so that finding it pending later can be credited to
    // request 1.
    Rig.Updates().MarkHandled(6);
    // Each row is one request with its answer and a check of its effect. The latency passed as 64
    // is expected back doubled, as 128, and the unknown ID 99 must be answered with 0.
    struct TCase {
        int32_t ID, Value, Result;
        std::function<bool()> Effect;
    } Cases[] = {
        {0, 64, 0, [&] { return Device.OutputLatency == 128; }},
        {1, 512, 0, [&] { return Device.HostBlockLength == 512 && Rig.Updates().Pending(6); }},
        {2, 48000, 0, [] { return DrainedMsg(2, 0, 48000); }},
        {3, 1, 0, [] { return true; }},
        {4, 0, EngineObjects->Rack().ChanList.Count(), [] { return true; }},
        {6, 0, 0, [&] { return !Device.HostInterleaved; }},
        {6, 1, 0, [&] { return Device.HostInterleaved; }},
        {99, 5, 0, [] { return true; }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE("ID " + std::to_string(C.ID) + " value " + std::to_string(C.Value));
        EXPECT_EQ(Rig.A().Dispatcher(C.ID, 7, C.Value), C.Result);
        EXPECT_TRUE(C.Effect());
    }
    // The table compares the channel count with the rack's own; this makes sure that the two did
    // not agree merely on zero.
    EXPECT_GT(Rig.A().Dispatcher(4, 0, 0), 0);

    // Going from 1 output to 8 must leave exactly 8 entries, which shows that the list is rebuilt
    // and not added to.
    for (const int32_t Outputs : {1, 8}) {
        EXPECT_EQ(Rig.A().Dispatcher(5, Outputs, Outputs), 1);
        EXPECT_EQ(EngineObjects->Output().OutputDeviceKind, OutputKind_Plugin) << "reopened";
        const auto& Items = EngineObjects->Output().MixOutItems;
        EXPECT_EQ(std::count_if(Items.begin(), Items.end(), [](const TOutputBoxItem& I) { return I.Text.starts_with("VN "); }),
                  Outputs);
    }
}

// The extension decides, whatever its case. With flag 1 a MIDI file brings up the save question,
// and cancelling it fails the request; with flag 0 it opens unasked. The .bst and .BSC files pass
// without a question even though the project has changes, and other kinds are refused. The test
// writes none of these files, so the result shows only whether the request was accepted.
TEST(BrivoInstance, ProjectRequestsGoByTheFilesKind)
{
    TInstanceRig Rig;
    struct TCase {
        const char* Name;
        int32_t Flags;
        bool Passed, Asks;
    } Cases[] = {
        {"Song.MID", 1, false, true},  // the question is cancelled
        {"Song.MID", 0, true, false},
        {"Bank.bst", 1, true, false},
        {"Bank.BSC", 1, true, false},
        {"Sound.WAV", 1, false, false},
        {"Sound.WAV", 0, false, false},
        {"NoExtension", 0, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Name) + " flags " + std::to_string(C.Flags));
        // Marked as changed before each case, so that the question is due wherever the request
        // would ask it.
        Rig.Project().SetProjectChanged(1);
        ScriptMsgBoxAnswers({{IDCANCEL}});
        EXPECT_EQ(Rig.A().OpenProject(Rig.Env.Temp.Path(C.Name).c_str(), C.Flags), C.Passed);
        EXPECT_EQ(Rig.AskedToSave(), C.Asks);
        // Takes back the scripted cancel, which cases without a question have left unused.
        ScriptMsgBoxAnswers({});
    }
    Rig.Project().SetProjectChanged(0);

    // Saving goes by extension too: the .vnp file is written, while the .mid name is refused and
    // leaves no file behind.
    const std::string Saved = Rig.Env.Temp.Path("Lower.vnp");
    EXPECT_TRUE(Rig.A().SaveProject(Saved.c_str(), 0));
    EXPECT_TRUE(std::filesystem::exists(Saved));
    EXPECT_FALSE(Rig.A().SaveProject(Rig.Env.Temp.Path("Song.mid").c_str(), 0));
    EXPECT_FALSE(std::filesystem::exists(Rig.Env.Temp.Path("Song.mid")));
}

// Whatever the host calls it, a zip holds the project and its samples; the project keeps its
// own names, and counts as saved.
TEST(BrivoInstance, AHostsSaveToAZipPacksTheProjectWithItsSamples)
{
    VN_REQUIRE_TOOLS("zipinfo");
    TInstanceRig Rig;
    WriteTestWAV(Rig.Env.Temp.Path("beat.wav"), 44100, 441, TestTone);
    ASSERT_NE(AddSampleChannel(EngineObjects->SampleWork(), -1, Rig.Env.Temp.Path16("beat.wav")), nullptr);
    Rig.Project().SetProjectChanged(1);
    // The names are noted before the save, to show that writing to Song.Zip does not make it the
    // current project.
    const std::u16string FileName = Rig.Project().ProjectFileName, ZipName = Rig.Project().ProjectZipName;

    // The W face reports success as -1.
    EXPECT_EQ(Rig.W().SaveProject(Rig.Env.Temp.Path16("Song.Zip").c_str(), 0), -1);
    // zipinfo -1 prints bare entry names, one a line, so the comparison fixes the order and rules
    // out further entries and folder paths. The project inside carries its own file name, not that
    // of the zip.
    EXPECT_EQ(vntest::ToolOutput("zipinfo -1 " + Rig.Env.Temp.Path("Song.Zip")),
              Utf16ToUtf8(ExtractFileName(FileName)) + "\nbeat.wav\n");
    EXPECT_EQ(Rig.Project().ProjectFileName, FileName);
    EXPECT_EQ(Rig.Project().ProjectZipName, ZipName);
    EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}

TEST(BrivoInstance, NamesAreCutForTheHostsRoom)
{
    TInstanceRig Rig;
    TPublicChannel& First = *EngineObjects->Rack().ChanList.GetChannel(0);
    const int32_t Count = EngineObjects->Rack().ChanList.Count();

    char16_t Wide[256];
    // The filler x tells an untouched buffer from one that was written to.
    std::fill(std::begin(Wide), std::end(Wide), u'x');
    char Narrow[256];
    std::memset(Narrow, 'x', sizeof Narrow);
    // These are the nearest indexes outside the list on either side.
    for (const int32_t Index : {-1, Count}) {
        Rig.W().GetName(0, Index, 0, Wide);
        EXPECT_EQ(Wide[0], u'x') << "the W face leaves the buffer";
        std::memset(Narrow, 'x', sizeof Narrow);
        Rig.A().GetName(0, Index, 0, Narrow);
        EXPECT_EQ(Narrow[0], 0) << "the A face writes an empty text";
    }
    Rig.W().GetName(1, 0, 0, Wide);
    EXPECT_EQ(Wide[0], u'x') << "section 0 only";

    // 255 letters and the terminator exactly fill the 256 places of the wide buffer.
    First.SetName(std::u16string(255, u'Ж'));
    Rig.W().GetName(0, 0, 0, Wide);
    EXPECT_EQ(std::u16string(Wide), std::u16string(255, u'Ж'));
    std::memset(Narrow, 'x', sizeof Narrow);
    Rig.A().GetName(0, 0, 0, Narrow);
    const std::string Text(Narrow);
    EXPECT_LE(Text.size(), 255u);
    EXPECT_TRUE(IsValidUtf8(Text));
    // The letter takes two bytes in UTF-8, so 255 of them need 510. The 255 bytes of room hold 127
    // whole letters, 254 bytes; a 128th would be cut in half.
    EXPECT_EQ(Text, Utf16ToUtf8(std::u16string(127, u'Ж')));
}

TEST(BrivoInstance, RemoteControlReadsAndSetsPlaybackAndEvents)
{
    TInstanceRig Rig;
    // With a last argument of 1 the call reads the play state, and with 0 it sets it.
    EXPECT_EQ(Rig.A().RemoteControl(-1, 0, 1), 0) << "stopped";
    // Called off the GUI thread, the request is only noted in RequestedPlayState, and update kind
    // 9 is left pending for it.
    OnHostThread([&] { EXPECT_EQ(Rig.A().RemoteControl(-1, 1, 0), 0); });
    EXPECT_EQ(Rig.Updates().RequestedPlayState.load(), 1);
    EXPECT_TRUE(Rig.Updates().Pending(9)) << "through kind 9";
    // Cleared so that the second check of kind 9 answers for SetPlaying alone.
    Rig.Updates().MarkHandled(9);
    OnHostThread([&] { Rig.A().SetPlaying(0); });
    EXPECT_EQ(Rig.Updates().RequestedPlayState.load(), 0);
    EXPECT_EQ(Rig.Updates().RequestedPausePos.load(), -1);
    EXPECT_TRUE(Rig.Updates().Pending(9));

    EXPECT_EQ(Rig.A().RemoteControl(-3, 0, 0), Rig.Song().SongPlaylist.TotalLength());
    EXPECT_EQ(Rig.A().RemoteControl(-2, 5, 1), 0);

    // An event ID in place of a negative code addresses a control: the value set must be read back
    // the same.
    const int32_t Volume = GlobalMainVol;
    EXPECT_EQ(Rig.A().RemoteControl(Volume, 6400, 0), 0);
    EXPECT_EQ(Rig.A().RemoteControl(Volume, 0, 1), 6400);
}

TEST(BrivoInstance, TheTempoFollowsTheHostOnlyWithTheSlaveTempoOption)
{
    TInstanceRig Rig;
    TEngineMainWindowLinks& Links = EngineObjects->MainWindowLinks();
    EXPECT_TRUE(Links.SlaveTempo) << "on in plugin mode";
    // With the option off, the host's tempo is still recorded in HostTempo but the project stays
    // at 140. With it on, the same call changes both, here from a host thread.
    Links.SlaveTempo = false;
    Rig.A().SetTempo(100);
    EXPECT_EQ(Rig.Song().HostTempo, 100);
    EXPECT_EQ(Rig.Song().GetProjectTempo(), 140);
    Links.SlaveTempo = true;
    OnHostThread([&] { Rig.A().SetTempo(120); });
    EXPECT_EQ(Rig.Song().HostTempo, 120);
    EXPECT_EQ(Rig.Song().GetProjectTempo(), 120);
}

TEST(BrivoInstance, MIDIIsIgnoredWithoutTheHostMIDIDevice)
{
    TInstanceRig Rig;
    // Drops boxes left over from the start, so the last check covers the MIDI calls alone.
    TakePresentedMsgBoxes();
    // The message is a note-on with its status 0x90 in the low byte, then key 0x3C and velocity
    // 0x7F. It must neither start playback nor raise a box, from this thread or from the host's.
    Rig.A().MIDIOut(0x7F3C90);
    OnHostThread([&] { Rig.A().MIDIOut(0x7F3C90); });
    EXPECT_EQ(EngineObjects->Song().PlayState, PlayState_Stopped);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}

// While a modal window is open only the requests that need no more than "not busy" run; a
// shut-down under way refuses those too.
TEST(BrivoInstance, RequestsWaitForAReadyProgram)
{
    TInstanceRig Rig;
    EXPECT_TRUE(IsAppReady());
    const std::string Saved = Rig.Env.Temp.Path("Modal.vnp");
    // Runs the requests that need a ready program and checks that each leaves no trace: no file,
    // an empty stream and no pending block length update.
    auto Refused = [&] {
        EXPECT_FALSE(Rig.A().SaveProject(Saved.c_str(), 0));
        EXPECT_FALSE(std::filesystem::exists(Saved));
        EXPECT_FALSE(Rig.A().OpenProject(Rig.Env.Temp.Path("Song.vnp").c_str(), 0));
        EXPECT_FALSE(Rig.A().RenderAs(Rig.Env.Temp.Path("Song.wav").c_str(), 1));
        TMemoryStream Memory;
        TPluginStreamFace Face(Memory);
        IStream* Stream = &Face;
        Rig.A().SaveRestoreState(Stream, 1);
        EXPECT_EQ(Memory.GetSize(), 0);
        // Only the pending update is checked; the length is put back afterwards in case the call
        // stored it.
        const int32_t Block = EngineObjects->PluginDevice().HostBlockLength;
        Rig.Updates().MarkHandled(6);
        Rig.A().Dispatcher(1, 0, 1024);
        EXPECT_FALSE(Rig.Updates().Pending(6));
        EngineObjects->PluginDevice().HostBlockLength = Block;
    };

    // An open modal window makes the program not ready but still not busy, so the list above is
    // refused while a play request goes through.
    Application->ModalStarted();
    EXPECT_FALSE(IsAppReady());
    EXPECT_TRUE(IsAppNotBusy());
    Refused();
    // The value -1 stands for no request, so the 1 found afterwards must come from SetPlaying.
    Rig.Updates().RequestedPlayState = -1;
    Rig.A().SetPlaying(1);
    EXPECT_EQ(Rig.Updates().RequestedPlayState.load(), 1) << "needs only not busy";
    Application->ModalFinished();

    // A disabled main window counts as not ready as well.
    Rig.Start.Main().SetEnabled(false);
    EXPECT_FALSE(IsAppReady());
    Refused();
    Rig.Start.Main().SetEnabled(true);

    // While either flag is up the program is busy too, so play requests leave the -1 in place and
    // the tempo stays at 140. Each flag is lowered again before the next is tried.
    for (std::atomic<bool>* Flag : {&Rig.Project().ClosingDown, &Rig.Project().OpeningProject}) {
        *Flag = true;
        OnHostThread([&] {
            EXPECT_FALSE(IsAppNotBusy());
            EXPECT_FALSE(IsAppReady());
        });
        Refused();
        Rig.Updates().RequestedPlayState = -1;
        Rig.A().SetPlaying(1);
        EXPECT_EQ(Rig.A().RemoteControl(-1, 1, 0), 0);
        EXPECT_EQ(Rig.Updates().RequestedPlayState.load(), -1);
        Rig.A().SetTempo(90);
        EXPECT_EQ(Rig.Song().GetProjectTempo(), 140);
        *Flag = false;
    }
    EXPECT_TRUE(IsAppReady());
}

// The engine playing on its own position, which the host's time is compared against.
struct THostTimeRig : TInstanceRig {
    // With 10000 samples to a tick, one sample is a ten-thousandth of a tick, which is the unit
    // EngineAt takes. The loop length of 384 ticks is what the pattern test wraps at.
    THostTimeRig()
    {
        EngineObjects->MainWindowLinks().SlaveTempo = true;
        Song().PlayState = PlayState_Playing;
        Song().SamplesPerTick = 10000;
        Song().TickStartSampleCount = Song().MixSampleCount = 0;
        EngineObjects->Routine().SongPosFree = false;
        EngineObjects->Routine().PlayLength = 384;
    }
    // Runs before the base rig's members are destroyed, so the program shuts down stopped and with
    // its position free.
    ~THostTimeRig()
    {
        Song().PlayState = PlayState_Stopped;
        EngineObjects->Routine().SongPosFree = true;
    }
    // The engine at Tick plus Fraction (in ten-thousandths).
    void EngineAt(int32_t Tick, int32_t Fraction)
    {
        Song().SongPos = Tick;
        Song().MixSampleCount = Fraction;
    }
    void HostAt(double Ticks, int32_t Flags)
    {
        // The pending update and the hint are cleared first, so that what a test finds afterwards
        // comes from this one call. The host counts in beats, hence the division by the ticks per
        // quarter.
        Updates().MarkHandled(8);
        Updates().ShowHintMsgDelayed(u"");
        OnHostThread([&] { A().SetSongMixingTime_A(Ticks / Song().PPQ, 1, Flags); });
    }
};

TEST(BrivoInstance, TheEngineResynchronisesAtAnEighthOfATick)
{
    THostTimeRig Rig;
    Rig.Song().SongMode = true;
    struct TCase {
        int32_t Fraction;
        bool Resyncs;
    } Cases[] = {{1250, true}, {1249, false}, {-1250, true}, {0, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Fraction);
        // A negative fraction is given as the rest of the tick before: -1250 becomes tick 95 plus
        // 8750. An offset of 1250 is 0.125 of a tick and already resynchronises; 1249 does not.
        Rig.EngineAt(C.Fraction < 0 ? 95 : 96, C.Fraction < 0 ? 10000 + C.Fraction : C.Fraction);
        Rig.HostAt(96, HostTimeKeepInSync);
        EXPECT_EQ(Rig.Updates().Pending(8), C.Resyncs);
        EXPECT_EQ(Rig.Updates().DelayedHintText(),
                  C.Resyncs ? u"Resynchronizing to " + FormatSongPosBST(Rig.Song(), 96, Rig.Song().TicksPerBar, false)
                            : u"");
        // The host's position is noted whether or not a resync follows.
        EXPECT_DOUBLE_EQ(Rig.Updates().RequestedSongPos.load(), 96);
    }

    // The song position free to move, or nothing playing: no resync.
    Rig.EngineAt(100, 0);
    EngineObjects->Routine().SongPosFree = true;
    Rig.HostAt(96, HostTimeKeepInSync);
    EXPECT_FALSE(Rig.Updates().Pending(8));
}

TEST(BrivoInstance, APlayingPatternWrapsTheHostsPosition)
{
    THostTimeRig Rig;
    Rig.Song().SongMode = false;
    Rig.HostAt(400, 0);
    // 400 wraps at the loop length of 384 to 16.
    EXPECT_DOUBLE_EQ(Rig.Updates().RequestedSongPos.load(), 16);
    EXPECT_TRUE(Rig.Updates().Pending(8)) << "a request without keeping in sync";
    EXPECT_EQ(Rig.Updates().RequestedPlayState.load(), 1);

    // A pattern wrap is no drift: the engine at the loop's end, the host past its start.
    Rig.EngineAt(399, 9000);
    // The engine at 399.9 is 0.1 of a tick from the host's 400, under the eighth that counts as
    // drift. Comparing it with the wrapped 16 would show a large gap.
    Rig.HostAt(400, HostTimeKeepInSync);
    EXPECT_FALSE(Rig.Updates().Pending(8));

    EngineObjects->Routine().PlayLength = 0;
    Rig.HostAt(400, 0);
    EXPECT_DOUBLE_EQ(Rig.Updates().RequestedSongPos.load(), 400) << "no loop, no wrap";

    // Without the slave tempo the host's beats map onto the project's tempo.
    EngineObjects->MainWindowLinks().SlaveTempo = false;
    Rig.Song().HostTempo = 70;
    Rig.HostAt(100, 0);
    // The host's 100 ticks at tempo 70 last as long as 200 ticks at the project's 140.
    EXPECT_DOUBLE_EQ(Rig.Updates().RequestedSongPos.load(), 200);
}

// The host's stream over memory.
struct TMemoryHostStream {
    // Face refers to Memory, and Stream points to Face. The order of the members matters, and a
    // copied struct would still point into the original.
    TMemoryStream Memory;
    TPluginStreamFace Face{Memory};
    IStream* Stream = &Face;
    std::string Bytes() const
    {
        return std::string(static_cast<const char*>(Memory.Memory()), size_t(const_cast<TMemoryStream&>(Memory).GetSize()));
    }
};

TEST(BrivoInstance, TheStateRestoresToEqualBytesAsAnUntitledProject)
{
    TInstanceRig Rig;
    EngineObjects->MainWindowLinks().Clock = [] { return 46000.5; };  // held still: equal times
    EngineObjects->Model().Settings.Info.Genre = u"Hosted";
    TMemoryHostStream First;
    // Both -1 here and 1 further down save the state; 0 restores it.
    Rig.A().SaveRestoreState(First.Stream, -1);
    ASSERT_GT(First.Bytes().size(), 0u);

    const std::string Named = Rig.Env.Temp.Path("Named.vnp");
    ASSERT_TRUE(Rig.A().SaveProject(Named.c_str(), 0));
    Rig.Project().SetCurrentFileName(Utf8ToUtf16(Named), Utf8ToUtf16(Named));
    // Changed after the save, so the old genre can only come back through the restore.
    EngineObjects->Model().Settings.Info.Genre = u"Changed";
    // The save leaves the position at the end of the data, so it is rewound for reading.
    First.Memory.SetPosition(0);
    Rig.A().SaveRestoreState(First.Stream, 0);
    EXPECT_EQ(EngineObjects->Model().Settings.Info.Genre, u"Hosted");
    EXPECT_EQ(Rig.Project().ProjectFileName, ProgramFolder + u"Data/Projects/untitled.vnp");
    EXPECT_EQ(First.Stream, &First.Face) << "the stream stays the host's";

    TMemoryHostStream Second;
    Rig.A().SaveRestoreState(Second.Stream, 1);
    // Equal bytes show that the restore brought back all that the state stores. This needs the
    // clock held still above.
    EXPECT_EQ(Second.Bytes(), First.Bytes());

    // A stream that is no state keeps the name.
    Rig.Project().SetCurrentFileName(Utf8ToUtf16(Named), Utf8ToUtf16(Named));
    TMemoryHostStream Garbage;
    // 18 is the text's length without its terminator.
    Garbage.Memory.WriteBuffer("not a state at all", 18);
    Garbage.Memory.SetPosition(0);
    Rig.A().SaveRestoreState(Garbage.Stream, 0);
    // Discards boxes the failed restore may have raised; the test asks only that the project's
    // name is kept.
    TakePresentedMsgBoxes();
    EXPECT_EQ(Rig.Project().ProjectFileName, Utf8ToUtf16(Named));
}

} // namespace
