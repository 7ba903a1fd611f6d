// What the reader does with the song events' edge cases, with streams that are not streams,
// with damage and with a newer version.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Units/base/MessageBoxHook.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/StateRig.h"
#include "engine/files/tests/StateStreamBuilder.h"

namespace {

// Shared by the damage test and the cut-stream test, which both compare the whole message.
const std::u16string InvalidDataBox =
    u"This project contains invalid data and may cause the program to crash.\r\rDo you want to close Velvona now?";

// Absent is a piece the dump must not contain. Cases that feed data to be ignored name it "No",
// and since Dump puts names in quotes, the default catches such a name wherever it leaks through.
struct TReaderEdgeCase {
    const char* Name;
    std::function<void(TStateStreamBuilder&)> Events;
    const char* Expected;
    const char* Absent = "'No";
};

// Every field set, at the offsets of the 47-byte track record.
std::vector<uint8_t> TrackInfo(int32_t Track, size_t Size)
{
    // Filling with 1 first sets the single-byte fields that no Put below reaches, at offsets 12,
    // 21 and 46.
    std::vector<uint8_t> B(47, 1);
    // Copies bytes and not words, because the offsets 13 and 22 are not aligned to four.
    auto Put = [&](size_t At, std::initializer_list<int32_t> V) {
        const auto Bytes = LE32s(V);
        std::copy(Bytes.begin(), Bytes.end(), B.begin() + ptrdiff_t(At));
    };
    Put(0, {Track, 0x304050, 7});
    // 0x3FC00000 is the bit pattern of the 32-bit float 1.5. It takes bytes 13 to 16 and the
    // forced height takes 17 to 20, so a record cut to 17 bytes keeps the scale and loses the 30.
    Put(13, {0x3FC00000, 30}); // 1.5, 30
    Put(22, {1, 1, 1, 1, 1, 1});
    // Cuts the record to the length under test; 47 leaves it whole.
    B.resize(Size);
    return B;
}

// Each case targets a limit or a gap: pattern 1500 becomes 999, and a selection with one word
// reads its missing end as 0. The 17-byte track record shows live 005010, neither the 111111 of
// the full record nor plain zeros, so missing track fields keep their defaults.
const TReaderEdgeCase ReaderEdgeCases[] = {
    {"pattern number capped", [](auto& B) { B.Word(ID_NewPat, 1500).Text(ID_PatName, u"Top"); }, "pattern 999 'Top'"},
    {"marker modes", [](auto& B) {
         // The top byte of the marker time carries the mode and the low 24 bits the time: 3 << 24
         // | 384 is mode 3 at 384. Mode 9 is expected to come out as 7.
         B.Data(ID_PLItems, {}).Int(ID_TimeMarkerTime, 3 << 24 | 384).Text(ID_TimeMarkerName, u"a");
         B.Int(ID_TimeMarkerTime, 9 << 24).Text(ID_TimeMarkerName, u"b");
     }, "playlist\n  marker 384 mode 3 'a'\n  marker 0 mode 7 'b'\n"},
    {"empty playlist ends the pattern", [](auto& B) {
         // A marker belongs to the current pattern, here 5, until a playlist event arrives. Even
         // an empty one sends the following markers to the song.
         B.Word(ID_NewPat, 5).Data(ID_PLItems, {}).Int(ID_TimeMarkerTime, 5).Text(ID_TimeMarkerName, u"c");
     }, "playlist\n  marker 5 mode 0 'c'\n"},
    {"track record of 17 bytes", [](auto& B) { B.Data(ID_PLTrackInfo, TrackInfo(3, 17)).Text(ID_PLTrackName, u"T"); },
     "track 3 'T' color 304050 icon 7 enabled 1 height 1.5/0 cliplock 0 live 005010 link 0"},
    {"track numbers outside 1..199 ignored", [](auto& B) {
         // 0 and 200 lie just outside the range on either side. The name after track 0 must not
         // land on a track either, so the case forbids the text "track " altogether.
         B.Data(ID_PLTrackInfo, TrackInfo(0, 47)).Text(ID_PLTrackName, u"No").Data(ID_PLTrackInfo, TrackInfo(200, 47));
     }, "channels 0", "track "},
    {"full track record", [](auto& B) { B.Data(ID_PLTrackInfo, TrackInfo(199, 47)); },
     "track 199 '' color 304050 icon 7 enabled 1 height 1.5/30 cliplock 1 live 111111 link 1"},
    {"short link and selection", [](auto& B) {
         B.Data(ID_CtrlLink0, LE32s({0x33, 0, 0x44})).Data(ID_EditorSel, LE32s({7}));
     }, "selection 7..0"},
    {"short link zero-filled", [](auto& B) { B.Data(ID_CtrlLink0, LE32s({0x33, 0, 0x44})); }, "link 0: 33 0 44 4 0 ''"},
    {"formula that does not compile",
     [](auto& B) { B.Data(ID_CtrlLink0, LE32s({0x33, 0, 0x44, 0, 469})).Text(ID_CtrlLinkFormula, u"1-*Input"); },
     "link 0: 33 0 44 4 469 ''"},
    {"steps per beat of 0 ignored", [](auto& B) { B.Byte(ID_TimeSigNum, 5).Byte(ID_TimeSigBeat, 0); }, "sig 5/4"},
    {"pattern events without a pattern ignored", [](auto& B) {
         // Pattern number 0 leaves no current pattern, so the name and the note have nowhere to
         // go. The expected text joins "channels 0" directly to "global ctrl", which leaves no
         // room for a pattern line between them.
         B.Word(ID_NewPat, 0).Text(ID_PatName, u"No").Data(ID_PatNoteEvents, LE32s({0, 0x14000, 1, 60, 0, 0}));
     }, "channels 0\nglobal ctrl"},
    {"other kinds of events skipped", [](auto& B) {
         // The title behind these events loads correctly only if each skipped payload was stepped
         // over by its exact size.
         B.Word(96, 1).Int(151, 2).Data(240, {1, 2}).Text(ID_Title, u"after");
     }, "info 'after'"},
};

} // namespace

TEST(StateReader, SongEventEdgeCases)
{
    for (const TReaderEdgeCase& Case : ReaderEdgeCases) {
        SCOPED_TRACE(Case.Name);
        // 12.0.0 is the program's own version, so neither the conversions for older files nor the
        // question about newer ones comes into play.
        TStateStreamBuilder B("12.0.0");
        Case.Events(B);
        TStateRig Rig;
        EXPECT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(LastLoadError, 0);
        const std::string Dump = Rig.Dump();
        EXPECT_NE(Dump.find(Case.Expected), std::string::npos) << Dump;
        EXPECT_EQ(Dump.find(Case.Absent), std::string::npos) << Dump;
    }
    // Empties the list of shown boxes, because later tests count them and HeaderChecks expects
    // none.
    TakeShownMessageBoxes();
}


TEST(StateReader, HeaderChecks)
{
    // The rejected streams all go to this one rig, so the search for 'x' after them shows that no
    // rejected load changed the model.
    TStateRig Rig;
    const std::vector<uint8_t> Project = TStateStreamBuilder("12.0.0").Text(ID_Title, u"x").Bytes();
    std::vector<uint8_t> NoDataChunk = Project;
    // One changed byte is enough to spoil the tag of the data chunk here, and of the header at
    // index 0 below.
    NoDataChunk[14] = 'X';
    std::vector<uint8_t> NotAStream = Project;
    NotAStream[0] = 'X';
    EXPECT_EQ(Rig.Load(std::vector<uint8_t>(Project.begin(), Project.begin() + 21)), StateNotAStream);
    EXPECT_EQ(Rig.Load(NotAStream), StateNotAStream);
    EXPECT_EQ(Rig.Load(NoDataChunk), StateNotAStream);
    EXPECT_EQ(Rig.Dump().find("'x'"), std::string::npos);

    const std::vector<uint8_t> PluginState = TStateStreamBuilder("12.0.0", sfPlugin).Bytes();
    const std::vector<uint8_t> ChannelState = TStateStreamBuilder("12.0.0", sfChannel).Bytes();
    // The format check is not symmetric: a plugin state is accepted where a channel state is asked
    // for, but not the other way round.
    EXPECT_EQ(Rig.Load(PluginState, sfChannel), StateLoadOK);
    EXPECT_EQ(Rig.Load(ChannelState, sfPlugin), StateFormatMismatch);
    // After a mismatch this holds the format found in the stream, not the one asked for.
    EXPECT_EQ(LastStateFormat, sfChannel);

    TReadMemoryStream S(ChannelState.data(), int64_t(ChannelState.size()));
    EXPECT_FALSE(CheckStateHeader(S, sfPlugin));
    // Rejected headers are reported by return value alone, without a message box.
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(StateReader, StreamPPQ)
{
    // Times of a 48-PPQ stream double in a 96-PPQ project; a header PPQ of 16 stands for the project's.
    for (const auto& [PPQ, Time] : {std::pair{48, 192}, std::pair{16, 96}, std::pair{96, 96}}) {
        SCOPED_TRACE(PPQ);
        const std::vector<uint8_t> Bytes = TStateStreamBuilder("12.0.0", sfCtrlEvents, uint16_t(PPQ))
                                               .Word(ID_NewPat, 0)
                                               .Data(ID_PatCtrlEvents, LE32s({96, 0x20001, 3}))
                                               .Bytes();
        TStateRig Rig;
        TCtrlRecChannel Into;
        // The target's first member receives the control events, so the event is read back from
        // Into and not from a pattern. With 48 PPQ its time is 96 * 96 / 48 = 192.
        EXPECT_EQ(Rig.Load(Bytes, sfCtrlEvents, {&Into}), StateLoadOK);
        ASSERT_EQ(Into.Count(), 1);
        EXPECT_EQ(Into.Event(0).Time, Time);
        EXPECT_EQ(FilePPQ, PPQ == 16 ? 96 : PPQ);
    }
}

TEST(StateReader, DamageStopsWithTheWarningAndTheEmptyProject)
{
    // Sets up a program folder with an empty project file before anything is loaded.
    TStateProgramFolder Folder;
    TStateRig Fresh;
    const std::string Empty = Fresh.Dump();
    struct {
        const char* Name;
        std::function<void(TStateStreamBuilder&)> Damage;
        // Expected LastLoadError: 4 for the event id that is not accepted, 3 for a payload of the
        // wrong size or one that runs past the end.
        int32_t Error;
    } Cases[] = {
        {"id 100", [](auto& B) { B.Byte(100, 0); }, 4},
        {"work time of 17 bytes", [](auto& B) { B.Data(ID_WorkTime, std::vector<uint8_t>(17)); }, 3},
        {"track record of 48 bytes", [](auto& B) { B.Data(ID_PLTrackInfo, std::vector<uint8_t>(48)); }, 3},
        {"event cut short", [](auto& B) { B.Raw({ID_Title, 40, 'a', 0}); }, 3},
    };
    for (auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The damage sits between sound events. Neither the title and pattern before it nor the
        // genre after it may remain, which the comparison with the fresh dump proves.
        TStateStreamBuilder B("12.0.0");
        B.Text(ID_Title, u"before").Word(ID_NewPat, 2).Text(ID_PatName, u"P");
        Case.Damage(B);
        B.Text(ID_Genre, u"after");
        TStateRig Rig;
        EXPECT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(LastLoadError, Case.Error);
        EXPECT_EQ(Rig.Dump(), Empty);
        const auto Boxes = TakeShownMessageBoxes();
        // ASSERT and not EXPECT, because the lines below index the first box.
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, u"Warning");
        EXPECT_EQ(Boxes[0].Message, InvalidDataBox);
        // 36 is the Win32 pair MB_YESNO (4) and MB_ICONQUESTION (32).
        EXPECT_EQ(Boxes[0].Flags, 36u);
    }

    // Yes closes the program.
    SetMessageBoxHook([](const std::u16string&, const std::u16string&, uint32_t) { return 6; });
    TStateRig Rig;
    Rig.Load(TStateStreamBuilder("12.0.0").Byte(100, 0).Bytes());
    // The hook is global, so it is taken off before the checks and cannot answer boxes of later
    // tests.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(Rig.MainWindow.CloseRequests, 1);
}

TEST(StateReader, CutAtAnEventBoundaryLoadsWhatIsThereWithTheWarning)
{
    TStateProgramFolder Folder;
    // Both builders run through the same opening events, so the size of Part is exactly where the
    // genre event starts in Whole.
    auto Start = [](TStateStreamBuilder& B) -> TStateStreamBuilder& {
        return B.Text(ID_Title, u"before").Word(ID_NewPat, 2).Text(ID_PatName, u"P");
    };
    TStateStreamBuilder Whole("12.0.0"), Part("12.0.0");
    std::vector<uint8_t> Bytes = Start(Whole).Text(ID_Genre, u"after").Bytes();
    // The bytes kept come from Whole, so its header stays as written for the longer stream while
    // the data ends cleanly between two events.
    Bytes.resize(Start(Part).Bytes().size());

    TStateRig Rig;
    EXPECT_EQ(Rig.Load(Bytes), StateLoadOK);
    // Unlike damage inside an event, a clean cut sets no error and keeps what was read; the box is
    // the one sign of it.
    EXPECT_EQ(LastLoadError, LoadErrorNone);
    const std::string Loaded = Rig.Dump();
    EXPECT_NE(Loaded.find("'before'"), std::string::npos) << Loaded;
    EXPECT_NE(Loaded.find("'P'"), std::string::npos) << Loaded;
    EXPECT_EQ(Loaded.find("after"), std::string::npos) << Loaded;
    const auto Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Message, InvalidDataBox);
}

TEST(StateReader, NewerVersionAsksFirst)
{
    TStateProgramFolder Folder;
    // Above the program's 12.0.0, which is what triggers the question.
    const std::vector<uint8_t> Newer = TStateStreamBuilder("13.1.0").Text(ID_Title, u"future").Bytes();
    std::u16string Shown;
    // 6 and 7 are the Win32 results IDYES and IDNO. Yes loads the title with error 0; No leaves
    // error 2 and no title.
    for (const int32_t Answer : {6, 7}) {
        SCOPED_TRACE(Answer);
        SetMessageBoxHook([&](const std::u16string& Caption, const std::u16string& Message, uint32_t Flags) {
            Shown = Caption + u"|" + Message;
            EXPECT_EQ(Flags, 36u);
            return Answer;
        });
        TStateRig Rig;
        Rig.Load(Newer);
        SetMessageBoxHook(nullptr);
        EXPECT_EQ(Shown, u"Warning|This project has been created using a more recent version of Velvona (|13.1.0|) "
                         u"than yours (|12.0.0|), and is likely not to open correctly.\r\rYou should update to the "
                         u"latest Velvona version.\r\rDo you want to continue loading this project anyway?");
        EXPECT_EQ(LastLoadError, Answer == 7 ? 2 : 0);
        EXPECT_EQ(Rig.Dump().find("'future'") != std::string::npos, Answer == 6);
    }
}

TEST(StateReader, LayerStateMakesItsChildren)
{
    TStateRig Rig;
    // The first channel of the rack, so it takes index 0 and the two children below take 1 and 2.
    TPublicChannel& Layer = Rig.Engine.InsertChannel(Rig.Channels.Rack);
    // The first channel event stands for the target layer itself; the two after it each add a
    // child. That makes three channels in the rack but two entries in LayerList.
    const std::vector<uint8_t> State =
        TStateStreamBuilder("12.0.0", sfChannel).Word(ID_NewChan, 0).Word(ID_NewChan, 1).Word(ID_NewChan, 2).Bytes();
    EXPECT_EQ(Rig.Load(State, sfChannel, {nullptr, &Layer}), StateLoadOK);
    EXPECT_EQ(Rig.Channels.Rack.ChanList.Count(), 3);
    ASSERT_EQ(Layer.LayerList.size(), 2u);
    EXPECT_EQ(Layer.LayerList[0], Rig.Channels.Rack.ChanList.GetChannel(1));
    EXPECT_EQ(Layer.LayerList[1], Rig.Channels.Rack.ChanList.GetChannel(2));

    // A target outside the rack stops at its first child.
    TPublicChannel Outside(Rig.Channels.Rack, 9);
    // Outside was constructed with the rack but never inserted into it. The load still returns OK,
    // yet adds no children and leaves the rack at three channels.
    EXPECT_EQ(Rig.Load(State, sfChannel, {nullptr, &Outside}), StateLoadOK);
    EXPECT_TRUE(Outside.LayerList.empty());
    EXPECT_EQ(Rig.Channels.Rack.ChanList.Count(), 3);
}
