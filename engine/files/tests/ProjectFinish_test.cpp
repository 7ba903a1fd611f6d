// Finishing loaded projects: one fixture per upgrade, built from the event layouts, compared with
// its model dump and the order of the windows' calls; the repairs and the missing-files box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "Units/base/MessageBoxHook.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/files/MissingFilesBox.h"
#include "engine/files/frame/PluginRecord.h"
#include "engine/files/StateChannelEventIDs.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/StateRig.h"
#include "engine/files/tests/StateStreamBuilder.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"

namespace {

// Packs a mixer parameter's address into one ID: Param in the low 16 bits, Slot from bit 16, Track
// from bit 22. Slot must stay below 64 and Param below 65536, or they spill into the next field.
// Track 66, slot 0, parameter 0x1F01 gives 0x30801F01.
constexpr int32_t FinishMixerID(int32_t Track, int32_t Slot, int32_t Param)
{
    return 0x20000000 + (Track << 22) + (Slot << 16) + Param;
}
// Keeps the bit pattern, not the value, so a float can travel in a list of 32-bit integers:
// 1000.0f becomes 0x447A0000.
int32_t FloatBits(float F) { return std::bit_cast<int32_t>(F); }

struct TFinishRig : TStateRig {
    // Loads and keeps what finishing called and showed.
    int32_t LoadKeepingCalls(const std::vector<uint8_t>& Bytes)
    {
        TReadMemoryStream S(Bytes.data(), int64_t(Bytes.size()));
        const int32_t Result = LoadStateFromStream(S, sfProject, {}, Model);
        // Collected straight after the load, so that Boxes holds what this load showed and
        // FullDump can print it later.
        Boxes = TakeShownMessageBoxes();
        return Result;
    }
    TPluginRack& AddSlot(int32_t Track, int32_t Index)
    {
        // Slots owns the rack, and the mixer track gets a plain pointer to it. Growing the vector
        // moves only the owning pointers, so earlier racks and the references returned for them
        // stay valid.
        Slots.push_back(std::make_unique<TPluginRack>(Channels.Hosting, Track, Index));
        Channels.Hosting.FXTracks[Track].PluginsT[Index] = Slots.back().get();
        return *Slots.back();
    }
    // The text is compared with the golden files character by character, so a change to a label, a
    // space or the order of sections means writing them all anew. Only racks made through AddSlot
    // are listed under slots.
    std::string FullDump()
    {
        std::ostringstream O;
        O << Dump();
        for (int32_t I = 0; I < Channels.Rack.ChanList.Count(); ++I) {
            const TPublicChannel& C = *Channels.Rack.ChanList.GetChannel(I);
            O << "channel " << I << " type " << C.ChanType << " '" << Utf16ToUtf8(C.PluginName) << "' shift "
              << C.ShiftTime << " delay " << C.DelayTime << " rate " << C.AUSmpRate << " pan " << C.IntLevels.Pan
              << " vol " << C.IntLevels.Vol << "\n";
        }
        for (const auto& Slot : Slots)
            O << "slot " << Slot->Track << "/" << Slot->Index << " '" << Utf16ToUtf8(Slot->PluginName) << "'\n";
        O << "calls\n" << Finish.Joined();
        for (const TShownMessageBox& B : Boxes)
            O << "box " << B.Flags << " " << Utf16ToUtf8(B.Caption) << "|" << Utf16ToUtf8(B.Message) << "\n";
        return O.str();
    }
    std::vector<std::unique_ptr<TPluginRack>> Slots;
    std::vector<TShownMessageBox> Boxes;
};

// Golden dumps live in tests/data/finish; VN_WRITE_GOLDEN=1 writes them anew.
void ExpectGolden(const std::string& Name, const std::string& Dump)
{
    const std::string Path = std::string(VN_TEST_DATA) + "/finish/" + Name + ".txt";
    // The variable only has to exist: even VN_WRITE_GOLDEN=0 writes the file. Nothing is compared
    // in that mode, so the fixture passes whatever the dump says.
    if (std::getenv("VN_WRITE_GOLDEN")) {
        std::ofstream(Path, std::ios::binary) << Dump;
        return;
    }
    std::ifstream In(Path, std::ios::binary);
    // A fatal failure leaves only this function, so the calling test carries on with its next
    // fixture.
    ASSERT_TRUE(In) << Path;
    std::stringstream Golden;
    Golden << In.rdbuf();
    EXPECT_EQ(Dump, Golden.str()) << Name;
}

std::vector<uint8_t> OldNote(int32_t Time, int32_t ID, int32_t Length)
{
    // The last two words are the same for every note. The second needs its cast because 0x80806440
    // does not fit a signed 32-bit integer, and a braced list refuses the narrowing.
    return LE32s({Time, ID, Length, 0x4002783C, int32_t(0x80806440)});
}

// Events writes the body of the stream, and Before, when set, prepares the rig ahead of the load.
// Name is also the golden file's name, so two fixtures must not share one.
struct TFixture {
    const char* Name;
    const char* Version;
    uint16_t PPQ;
    std::function<void(TStateStreamBuilder&)> Events;
    std::function<void(TFinishRig&)> Before = nullptr;
};

const TFixture VersionFixtures[] = {
    {"2.0.0", "2.0.0", 64,
     [](auto& B) {
         // ID_NewChan and ID_NewPat choose what the events after them belong to, so their order
         // matters. With a PPQ of 64, the note at time 64 starts one quarter note in; the later
         // fixtures use 96.
         B.Word(ID_NewChan, 0).Word(ID_ChanShiftTime, 256);
         B.Word(ID_NewPat, 1).Data(ID_PatNoteEvents, OldNote(64, 0x4000, 32));
     }},
    {"2.8.0", "2.8.0", 96,
     [](auto& B) {
         // Controller events are triples of time, ID and value: 100 at time 0, then 120 at time
         // 96, one quarter note later. Pattern 3 has a name but no notes, and number 2 is left
         // out.
         B.Data(ID_RecCtrlEvents, LE32s({0, 0x40000001, 100, 96, 0x40000001, 120}));
         B.Word(ID_NewPat, 1).Data(ID_PatNoteEvents, OldNote(0, 0x4000, 24));
         B.Word(ID_NewPat, 3).Text(ID_PatName, u"Verse");
     }},
    {"2.8.0-pattern-999-used", "2.8.0", 96,
     [](auto& B) {
         // A song-level controller event again, but this time pattern 999 is already taken, so its
         // name has to be accounted for in the dump.
         B.Data(ID_RecCtrlEvents, LE32s({0, 0x40000001, 100}));
         B.Word(ID_NewPat, 999).Text(ID_PatName, u"Last");
     }},
    {"3.5.0", "3.5.0", 96,
     [](auto& B) {
         B.Word(ID_NewChan, 0);
         B.Word(ID_NewPat, 2).Data(ID_PatCtrlEvents, LE32s({0, 274, 7, 0, 292, 1, 0, 6, 48, 0, 9, 4, 0, 771, 4800,
                                                            0, 0x40000100, 3, 0, 8, 2}));
     }},
    {"4.5.3", "4.5.3", 96,
     [](auto& B) {
         B.Word(ID_NewChan, 0).Byte(ID_ChanType, ChanType_AudioClip).Int(ID_ChanAUSmpRate, 22050);
         B.Word(ID_NewChan, 1).Int(ID_ChanAUSmpRate, 0);
         // Seven words make one item: time, ID, length, two zeros, then sample start and end as
         // float bits. The channel is in the ID's upper half, so 1 << 16 means channel 1. The four
         // items cover a channel with a rate of 22050, a negative start, a channel whose rate is
         // 0, and channel 7, which does not exist.
         B.Data(ID_PLItems, LE32s({0, 0, 384, 0, 0, FloatBits(1000), FloatBits(43999),
                                   384, 0, 384, 0, 0, FloatBits(-5), FloatBits(100),
                                   768, 1 << 16, 384, 0, 0, FloatBits(441), FloatBits(881),
                                   1152, 7 << 16, 384, 0, 0, FloatBits(10), FloatBits(20)}));
     }},
    {"5.3.6", "5.3.6", 96,
     [](auto& B) {
         // The same ID appears as a pattern event and as an initial value, so the dump shows how
         // each of the two places is treated.
         B.Word(ID_NewPat, 1).Data(ID_PatCtrlEvents, LE32s({0, 0x40000000, 128}));
         B.Data(ID_InitCtrlValues, LE32s({0, 0x40000000, 100}));
     }},
    {"8.4.0", "8.4.0", 96,
     [](auto& B) {
         // The two events differ only in their track, 66 against 64, so any difference between
         // them in the dump comes from the track number.
         B.Word(ID_NewPat, 1).Data(ID_PatCtrlEvents,
                                   LE32s({0, FinishMixerID(66, 0, 0x1F01), 9000, 0, FinishMixerID(64, 0, 0x1F01), 9000}));
     }},
    {"10.0.0", "10.0.0", 96,
     [](auto& B) {
         B.Word(ID_NewChan, 0).Byte(ID_ChanType, ChanType_AutoClip).Text(ID_Name, u"Tempo (coarse)");
         B.Word(ID_NewChan, 1).Byte(ID_ChanType, ChanType_AutoClip).Text(ID_Name, u"Tempo (fine)");
         B.Word(ID_NewPat, 1).Data(ID_PatCtrlEvents, LE32s({0, 0x40000005, 140}));
     }},
    {"11.4.0", "11.4.0", 96,
     [](auto& B) {
         B.Byte(ID_MainSwing, 64).Word(ID_NewChan, 0).Word(ID_NewPat, 1);
         // Each word has 1 in its high byte and the step in its low byte, so step 4 is 0x0104. The
         // channel and pattern must be chosen first.
         for (int32_t Step : {0, 4, 9})
             B.Word(ID_StepOn, uint16_t(1 << 8 | Step));
     }},
    {"11.5.11", "11.5.11", 96, [](auto&) {},
     [](TFinishRig& Rig) {
         // Index 2 carries the number 3 in its name, as slots are counted from one there. Delay is
         // an ordinary name for contrast. The 11.5.12 fixture repeats the first slot, so the two
         // dumps show both sides of that version step.
         Rig.AddSlot(2, 2).PluginName = u"Слот 3";
         Rig.AddSlot(2, 3).PluginName = u"Delay";
     }},
    {"11.5.12", "11.5.12", 96, [](auto&) {}, [](TFinishRig& Rig) { Rig.AddSlot(2, 2).PluginName = u"Слот 3"; }},
};

} // namespace

TEST(ProjectFinish, VersionFixtures)
{
    for (const TFixture& F : VersionFixtures) {
        SCOPED_TRACE(F.Name);
        TStateStreamBuilder B(F.Version, sfProject, F.PPQ);
        F.Events(B);
        // A new rig for each fixture keeps channels, racks and recorded calls from leaking into
        // the next dump. Before has to run ahead of the load, since finishing must find the racks
        // in place.
        TFinishRig Rig;
        if (F.Before)
            F.Before(Rig);
        ASSERT_EQ(Rig.LoadKeepingCalls(B.Bytes()), StateLoadOK);
        EXPECT_EQ(LastLoadError, 0);
        ExpectGolden(F.Name, Rig.FullDump());
    }
}

namespace {

TPLEvent& AddClip(TStateRig& Rig, int32_t ID, int32_t Time, float Start, float End)
{
    TPLRecChannel& Playlist = Rig.Song.SongPlaylist;
    TPLEvent Item{};
    Item.ID = ID;
    // The ID is set before InitEvent and the remaining fields after it, so that whatever InitEvent
    // fills in cannot replace the values passed here.
    Playlist.InitEvent(&Item);
    Item.Time = Time;
    Item.Length = 96;
    Item.SetSampleStart(Start);
    Item.SetSampleEnd(End);
    return Playlist.PLEvent(Playlist.InsertTimedEvent(&Item));
}

const char16_t RepairWarning[] =
    u"Invalid data has been spotted in the playlist of this song, and has been corrected.\r\r"
    u"The problem was found in channel Drums.";

} // namespace

TEST(ProjectFinish, AudioClipRepair)
{
    TFinishRig Rig;
    Rig.Engine.InsertChannel(Rig.Channels.Rack);
    TPublicChannel& Clip = Rig.Engine.InsertChannel(Rig.Channels.Rack);
    Clip.SetType(ChanType_AudioClip, false);
    Clip.PluginName = u"Drums";
    AddClip(Rig, 0 << 16, 0, -2, 10);        // a sampler's clip: not an audio clip
    AddClip(Rig, 1 << 16, 96, 5, -1.5f);     // repaired
    AddClip(Rig, 1 << 16, 192, -1, -1);      // not set is fine
    AddClip(Rig, 5000 << 16, 288, -9, -9);   // names no channel
    const std::string Before = DumpRecords(Rig.Song.SongPlaylist);
    // Discards boxes shown earlier, so that the count of one below belongs to this load.
    TakeShownMessageBoxes();
    ASSERT_EQ(Rig.LoadKeepingCalls(Rig.Save()), StateLoadOK);

    const TPLRecChannel& Playlist = Rig.Song.SongPlaylist;
    ASSERT_EQ(Playlist.Count(), 4);
    EXPECT_EQ(Playlist.PLEvent(0).SampleStart(), -2);
    // Start was 5 and end -1.5. One bad end resets both to -1, the value for not set, while clips
    // 0 and 3 keep their odd numbers because they do not belong to an audio clip channel.
    EXPECT_EQ(Playlist.PLEvent(1).SampleStart(), -1);
    EXPECT_EQ(Playlist.PLEvent(1).SampleEnd(), -1);
    EXPECT_EQ(Playlist.PLEvent(3).SampleStart(), -9);
    ASSERT_EQ(Rig.Boxes.size(), 1u);
    EXPECT_EQ(Rig.Boxes[0].Caption, u"Warning");
    EXPECT_EQ(Rig.Boxes[0].Message, RepairWarning);
    EXPECT_EQ(Rig.Boxes[0].Flags, 48u);
}

TEST(ProjectFinish, MissingFilesText)
{
    const std::u16string One =
        u"Важно!|Эти |данные file| которые нужны для этого проекта не найдены.   \r\r"
        u"kick.wav\r\r"
        u"Хотите Вы иметь свой |Контент библиотеки| и найти that нужные  file, которые могут быть от старой "
        u"версии программы?      \r\r"
        u"Примечание: Возобновите этот проект, когда все данные файлы будут найдены.  ";
    EXPECT_EQ(MissingFilesText({u"kick.wav"}), One);

    std::vector<std::u16string> Twelve;
    std::u16string Listed;
    for (int32_t I = 1; I <= 12; ++I) {
        Twelve.push_back(u"s" + Utf8ToUtf16(std::to_string(I)) + u".wav");
        // Twelve names go in but only the first ten are expected in the text, with nothing to mark
        // the two left out. The wording also changes from the singular to the plural form.
        if (I <= 10)
            Listed += Twelve.back() + u"\r";
    }
    const std::u16string Many =
        u"Важно!|Эти |данные файлы| которые нужны для этого проекта не найдены.   \r\r" + Listed +
        u"\rХотите Вы иметь свой |Контент библиотеки| и найти  Все  нужные  файлы, которые могут быть от старой "
        u"версии программы?      \r\r"
        u"Примечание: Возобновите этот проект, когда все данные файлы будут найдены.  ";
    EXPECT_EQ(MissingFilesText(Twelve), Many);
}

TEST(ProjectFinish, MissingFilesSearchedOnYes)
{
    for (const int32_t Answer : {AnswerYes, AnswerNo}) {
        SCOPED_TRACE(Answer);
        uint32_t Flags = 0;
        // The hook refers to Flags and Answer, which live for one pass of the loop, so it is taken
        // out again below before they go.
        SetMessageBoxHook([&](const std::u16string&, const std::u16string&, uint32_t F) {
            Flags = F;
            return Answer;
        });
        TFinishRig Rig;
        TStateStreamBuilder B("12.0.0");
        for (int32_t I = 0; I < 12; ++I)
            B.Word(ID_NewChan, uint16_t(I)).Text(ID_SampleFileName, u"/gone/s" + Utf8ToUtf16(std::to_string(I)) + u".wav");
        ASSERT_EQ(Rig.LoadKeepingCalls(B.Bytes()), StateLoadOK);
        SetMessageBoxHook(nullptr);
        // 52 is the repair warning's 48 plus 4, which in Win32 message box flags is MB_YESNO.
        EXPECT_EQ(Flags, 52u);
        const std::string Search = "FindMissingSamplesOnline s0.wav s1.wav s2.wav s3.wav s4.wav s5.wav s6.wav s7.wav "
                                   "s8.wav s9.wav s10.wav s11.wav";
        // The search must be the very last call, and it gets all twelve names without their
        // folders, not just the ten a box lists. The check for empty comes first because back() on
        // an empty vector is undefined.
        const bool Searched = !Rig.Finish.Calls.empty() && Rig.Finish.Calls.back() == Search;
        EXPECT_EQ(Searched, Answer == AnswerYes) << Rig.Finish.Joined();
    }
}

TEST(ProjectFinish, CurrentProjectRoundTripsWithEveryWindowStep)
{
    TFinishRig First;
    First.BuildProject();
    // -1 for both ends means not set, so the repair leaves this clip alone and the saved bytes can
    // match.
    AddClip(First, 0x60000005, 96, -1, -1);
    const std::vector<uint8_t> Saved = First.Save();

    TFinishRig Second;
    ASSERT_EQ(Second.LoadKeepingCalls(Saved), StateLoadOK);
    // Byte equality shows that finishing a current project changes nothing that is saved.
    EXPECT_EQ(Second.Save(), Saved);
    ExpectGolden("12.0.0", Second.FullDump());
}

TEST(ProjectFinish, SavedEditorsOpenAndTheFirstChannelIsSelected)
{
    const auto Record = [](int32_t Track, int32_t Index, int32_t Flags) {
        const auto B = EncodePluginRecord({Track, Index, 0, Flags, 0, {}});
        return std::vector<uint8_t>(B.begin(), B.end());
    };
    TStateStreamBuilder B("12.0.0");
    B.Word(ID_NewChan, 0).Data(ID_PluginInfo, Record(0, 0, prfGenerator));
    B.Word(ID_NewChan, 1).Data(ID_PluginInfo, Record(0, 0, prfGenerator | EditorFlag_Visible));
    B.Word(ID_NewChan, 2).Data(ID_PluginInfo, Record(0, 0, prfGenerator | EditorFlag_Visible));
    // This record follows channel 2's events but lacks prfGenerator, and its track 5 and index 1
    // lead it to the mixer rack added below. That rack must exist before the load.
    B.Data(ID_PluginInfo, Record(5, 1, EditorFlag_Visible));
    TFinishRig Rig;
    Rig.AddSlot(5, 1).IsFX = true;
    ASSERT_EQ(Rig.LoadKeepingCalls(B.Bytes()), StateLoadOK);
    const auto& Calls = Rig.Finish.Calls;
    // Channels 1 and 2 both have visible editors and channel 0 does not, so 1 is the first that
    // qualifies. The second count rules out a selection of any other channel.
    EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "SelectOnlyChannel 1"), 1) << Rig.Finish.Joined();
    EXPECT_EQ(std::count_if(Calls.begin(), Calls.end(), [](const std::string& S) { return S.starts_with("SelectOnly"); }), 1);
    EXPECT_TRUE(Rig.Slots[0]->EditorFlags & EditorFlag_Visible);
}
