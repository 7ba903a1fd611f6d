/*
 * Checks the import of a mobile song from the file's chunks to the finished project. Most tests
 * build a song in memory, let the rig import it, and compare channels, mixer tracks, patterns,
 * playlist clips and the logged calls with values worked out by hand. Others call a single helper
 * directly, such as the info map reader, the missing files text or the level scaling. The failure
 * cases cover a file that is no song, a cancelled new project, absent plugins and more tracks than
 * the playlist holds. Each import runs in a fresh rig, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Units/base/MessageBoxHook.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/MobileImportEffects.h"
#include "engine/files/MobileImportInfo.h"
#include "engine/files/MobileImportTexts.h"
#include "engine/files/VNMobileFile.h"
#include "engine/files/tests/MobileImportRig.h"
#include "platform/vcl/MemIniFile.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"
#include "testing/TempVelvonaHome.h"

namespace {

// The flags expected with each parameter the import sets on a plugin. The logging plugin records
// them, so a change in how the import calls the plugin fails the comparisons.
constexpr int32_t MobileSetParamFlags = 49;

// Data for a "TSTP" chunk with one step. FileKey is the key as the song file stores it, an octave
// below the key in the project: 48 here goes with the imported note 60.
std::vector<uint8_t> MobileStepsData(uint16_t Track, uint8_t FileKey, float Volume, float Pan)
{
    ByteBuilder B;
    B.U16(12).U16(Track).U16(4).U32(0).U16(18).U16(1);
    B.U8(FileKey).U8(0).F32(Volume).F32(Pan).U32(0).U32(0);
    return B.Bytes;
}

// The event count goes in front of the records, and each record is a position followed by two
// floats, 12 bytes in all.
std::vector<uint8_t> MobileFilterAutomation(const std::vector<TVNMobileFilterEvent>& Events)
{
    ByteBuilder B;
    B.U16(7).U8(0).U16(0xFFFF).U8(0).U8(12).U32(uint32_t(Events.size()));
    for (const TVNMobileFilterEvent& E : Events)
        B.U32(E.Position).F32(E.frequency).F32(E.resonance);
    return B.Bytes;
}

// Instrument 7 is the default because most tests define it through AddInstrument. A test that
// leaves the definition out gets its track skipped.
MobileSong::Info MobileTrack(uint8_t Number, uint32_t Instrument = 7)
{
    MobileSong::Info I;
    I.Number = Number;
    I.Instrument = Instrument;
    return I;
}

// Matches the whole text, so "AfterEdition" would not be found where "AfterEdition locked" was
// recorded.
bool HasCall(const std::vector<std::string>& Calls, const std::string& Call)
{
    return std::find(Calls.begin(), Calls.end(), Call) != Calls.end();
}

} // namespace

TEST(MobileImport, TracksBecomeChannelsPatternsAndPlaylistTracks)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Piano");
    MobileSong Song;
    Song.HEAD();
    AddMobileTrack(Song, MobileTrack(1, 99), {{0, 24, 36, 90, {}}}); // unknown: skipped
    MobileSong::Info Drums = MobileTrack(2);
    Drums.Type = 1;
    // The file has red in the highest of the three bytes and the project has it in the lowest, so
    // 0x00FF80 turns into 0x80FF00.
    Drums.Color = 0x00FF80;
    Drums.Pan = -1;
    // Position 96, length 48, file key 48, velocity 100, and a pitch bend 24 ticks into the note.
    // The project should show key 60, and the bend at 96 + 24 = 120.
    AddMobileTrack(Song, Drums, {{96, 48, 48, 100, {{24, 12288}}}});
    Song.Chunk("TSTP", MobileStepsData(2, 48, 1.5f, 0));
    MobileSong::Info Muted = MobileTrack(3);
    Muted.Mute = 1;
    Muted.Pan = 1;
    AddMobileTrack(Song, Muted);
    Rig.Import(Song.Bytes);

    // Stops here on a wrong count, because the next lines dereference both channels.
    ASSERT_EQ(Rig.Channels.Rack.ChanList.Count(), 2);
    TPublicChannel& First = Rig.Channel(0);
    TPublicChannel& Second = Rig.Channel(1);
    EXPECT_EQ(First.GetValidName(0), u"Piano");
    EXPECT_EQ(Second.GetValidName(0), u"Piano #2");
    EXPECT_EQ(First.Color, NormalizeChannelColor(0x80FF00)); // red in the lowest byte
    EXPECT_EQ(Rig.Song.PLTrackTable[1].Color, First.Color);
    // Pan runs from -1 to 1 in the file and from 0 to 12800 in the channel, so the two tracks test
    // both ends.
    EXPECT_EQ(First.IntLevels.Pan, 0);
    EXPECT_EQ(Second.IntLevels.Pan, 12800);
    // The button is down on the track that sounds and up on the muted one, the reverse of the
    // file's Mute value.
    EXPECT_TRUE(First.MuteBtnDown);
    EXPECT_FALSE(Second.MuteBtnDown);
    EXPECT_FALSE(Second.ChanEnabled);
    // Track i of the file goes to mixer track i + 5, which sends to track 3.
    EXPECT_EQ(First.TargetFXTrack(), 6);
    EXPECT_EQ(Second.TargetFXTrack(), 7);
    const TFXRouteSend& Send = Rig.Channels.Hosting.FXTracks[7].RouteSends[3];
    EXPECT_TRUE(Send.Active);
    EXPECT_EQ(Send.Vol_I, 12800);

    // Velocity 100 x 1.5 clamps to 128; step pan 0 is the note centre 64.
    const std::vector<TMobileImportRig::Note> Expected{{96, 60, 48, 128, 64}};
    EXPECT_EQ(Rig.PatternNotes(1), Expected);
    // A track without notes still takes a pattern number and a playlist clip, so numbering stays
    // in step with the channels.
    EXPECT_TRUE(Rig.PatternNotes(2).empty());
    const TCtrlRecChannel& Ctrl = *Rig.Patterns.Pattern(1).CtrlRecChan;
    // The file lists one bend and the project gets two events: the note's start sets the pitch to
    // 0, so that a bend from an earlier note cannot carry over. The value 12288 lies half way
    // between the centre 8192 and 16384, and half of 2400 cents is 1200.
    ASSERT_EQ(Ctrl.Count(), 2);
    EXPECT_EQ(Ctrl.Event(0).Time, 96);
    EXPECT_EQ(Ctrl.Event(0).ID, First.RECEventID + 4);
    EXPECT_EQ(Ctrl.Event(0).Value, 0);
    EXPECT_EQ(Ctrl.Event(1).Time, 120);
    EXPECT_EQ(Ctrl.Event(1).Value, 1200); // half way up of a two-octave bend

    const std::vector<std::pair<int32_t, int32_t>> Clips{{1, 1}, {2, 2}};
    EXPECT_EQ(Rig.PlaylistClips(), Clips);
    EXPECT_EQ(Rig.Song.PLTrackTable[1].Name, u"Piano");
    EXPECT_EQ(Rig.Song.PLTrackTable[2].Name, u"Piano #2");
    EXPECT_TRUE(Rig.Song.PLTrackTable[1].ClipLock);

    EXPECT_EQ(Rig.Settings.Info.Title, u"My song");
    EXPECT_TRUE(Rig.Settings.Info.Comments.empty());
    EXPECT_EQ(Rig.Song.ProjectTempo, 120000);
    EXPECT_TRUE(Rig.Song.SongMode);
    EXPECT_TRUE(First.Selected);
    EXPECT_FALSE(Second.Selected);
    EXPECT_TRUE(HasCall(Rig.Links.Calls, "NewProject Data/System/Velvona Mobile/song.vnp"));
    EXPECT_TRUE(HasCall(Rig.Links.Calls, "Hint Processing file..."));
    EXPECT_TRUE(HasCall(Rig.Links.Calls, "Tempo 120000"));
    // The channel inserts took the mixer lock again inside the import's hold, which lasts until
    // the windows refresh.
    EXPECT_TRUE(HasCall(Rig.Links.Calls, "AfterEdition locked"));
    // No "locked" here: the mixer lock has been released before the windows refresh.
    EXPECT_TRUE(HasCall(Rig.Links.Calls, "RefreshProjectWindows"));
    EXPECT_FALSE(Rig.Channels.SongRig.Mix.MixLock.IsHeldByCurrentThread());
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(MobileImport, InstrumentsComeFromTheSongProgramAndSharedFolders)
{
    // Declared before the rig, so it is destroyed last and is still in place for the registry
    // write and the import.
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TMobileImportRig Rig;
    const std::string Shared = Rig.Path + "Shared data";
    std::filesystem::create_directories(Shared + "/Velvona Mobile Samples");
    std::filesystem::create_directories(Rig.Path + "Data/System/Velvona Mobile/Instruments");
    {
        // The block closes the registry object before the import reads the path.
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(Reg.OpenKey(u"Software\\Quorvane\\Shared\\Paths", true));
        Reg.WriteString(u"Shared data", Utf8ToUtf16(Shared));
    }
    auto Definition = [](uint32_t ID, const std::string& Name) {
        return ByteBuilder().Text("[HEADER]\nid=" + std::to_string(ID) + "\nname=" + Name + "\n").Bytes;
    };
    // The id inside the file ties a definition to a track, as the file name here carries no
    // number. Id 9 is also defined in the shared folder, and that later definition has to win.
    Rig.WriteFile("Old choir.ini", Definition(9, "Old choir"));
    Rig.WriteFile("Instruments/Organ.ini", Definition(10, "Organ"), true);
    std::ofstream(Shared + "/Velvona Mobile Samples/Choir.ini") << "[HEADER]\nid=9\nname=Choir\n";
    MobileSong Song;
    Song.HEAD();
    AddMobileTrack(Song, MobileTrack(1, 9));
    AddMobileTrack(Song, MobileTrack(2, 10));
    Rig.Import(Song.Bytes);
    ASSERT_EQ(Rig.Channels.Rack.ChanList.Count(), 2);
    EXPECT_EQ(Rig.Channel(0).GetValidName(0), u"Choir"); // the shared folder's definition comes last
    EXPECT_EQ(Rig.Channel(1).GetValidName(0), u"Organ");
}

TEST(MobileImport, NotesLandOnTheSameBeatsAtAnyFileResolution)
{
    // Imports one note at beat 3, half a beat long, in the given resolution: position 144 and
    // length 24 at 48, or 576 and 96 at 192. Dividing by the project's PPQ takes out whichever
    // value the import chose. If no note arrives, the list stays empty and the comparison fails.
    auto BeatsOf = [](uint16_t Resolution) {
        TMobileImportRig Rig;
        Rig.AddInstrument(7, "Bass");
        MobileSong Song;
        Song.HEAD({.Resolution = Resolution});
        const uint32_t Quarter = Resolution;
        AddMobileTrack(Song, MobileTrack(1), {{Quarter * 3, uint16_t(Quarter / 2), 36, 100, {}}});
        Rig.Import(Song.Bytes);
        std::vector<double> Beats;
        for (const auto& N : Rig.PatternNotes(1))
            Beats = {double(N.Time) / Rig.Song.PPQ, double(N.Length) / Rig.Song.PPQ};
        return Beats;
    };
    const std::vector<double> ThreeAndAHalf{3.0, 0.5};
    EXPECT_EQ(BeatsOf(48), ThreeAndAHalf);
    EXPECT_EQ(BeatsOf(96), ThreeAndAHalf);
    EXPECT_EQ(BeatsOf(192), ThreeAndAHalf);
}

TEST(MobileImport, ProjectTakesThePPQNearestTheFileResolution)
{
    TMobileImportRig Rig;
    MobileSong Song;
    Song.HEAD({.Resolution = 48});
    Rig.Import(Song.Bytes);
    EXPECT_EQ(Rig.Song.PPQ, 48);
    EXPECT_TRUE(HasCall(Rig.Links.Calls, "PPQ choice 1"));
}

// One effect chunk with the state file it should load, the mixer track it should land on and the
// parameters it should set. Own holds the bytes peculiar to the effect type, which follow no
// common layout.
struct TMobileEffectCase {
    const char* State;
    uint16_t Type;
    std::vector<uint8_t> Own;
    int32_t Track;
    std::vector<TMobileParamCall> Params;
    float Dry = 0.25f, Wet = 0.75f; // mix 0.75
};

TEST(MobileImport, EffectSettingsBecomePluginParameters)
{
    auto F = [](std::initializer_list<float> Values) {
        ByteBuilder B;
        for (float V : Values)
            B.F32(V);
        return B.Bytes;
    };
    auto Join = [](std::vector<uint8_t> A, const std::vector<uint8_t>& B) {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    };
    auto P = [](std::initializer_list<std::pair<int32_t, int32_t>> L) {
        std::vector<TMobileParamCall> Calls;
        for (auto [I, V] : L)
            Calls.push_back({I, V, MobileSetParamFlags});
        return Calls;
    };
    // Parameters run from 0 to 65536, so 0.25, 0.5 and 0.75 read 16384, 32768 and 49152. Settings
    // in other units are scaled to that range first: the Compressor's five very different numbers
    // each come out as one half. The EQ's 20 shows the clamp, as 5 and 2.5 give 0.5 and 0.25 while
    // 20 stops at 1. The second Reverb, fully dry, checks that zeros are sent and not skipped.
    const TMobileEffectCase Cases[] = {
        {"Limiter.bst", 0, F({1, 0.5f}), 1, P({{0, 32768}})},
        {"Reverb.bst", 1, Join({1, 2}, F({0.25f, 0.5f, 1})), 2,
         P({{0, 16384}, {1, 32768}, {2, 65536}, {3, 49152}, {4, 32768}, {5, 65536}})},
        {"Reverb.bst", 1, Join({0, 0}, F({0, 0, 0})), 2, P({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}), 1, 0},
        {"Delay.bst", 2, Join({8, 2}, F({0.25f})), 2, P({{0, 16384}, {1, 49152}, {2, 32768}, {3, 32768}})},
        {"EQ.bst", 3, F({20, 200, 5, 2.5f, 20}), 2, P({{0, 32768}, {1, 16384}, {2, 65536}})},
        {"Amp.bst", 4, Join({2}, F({0.75f})), 2, P({{0, 49152}, {1, 65536}})},
        {"Filter.bst", 5, Join(Join({8}, F({0.5f, 0.25f})), {0, 0, 0, 0, 0, 0}), 2,
         P({{0, 32768}, {1, 16384}, {2, 32768}})},
        {"Compressor.bst", 6, F({0.5f, 5.5f, 500.5f, 1509.5f, 15}), 2,
         P({{10, 32768}, {11, 32768}, {12, 32768}, {13, 32768}, {14, 32768}})},
        {"Bit Crusher.bst", 7, Join(F({0.25f}), {16}), 2, P({{2, 16384}, {3, 65536}})},
        {"Stereo widener.bst", 8, F({2.5f}), 2, P({{0, 32768}})},
        {"Phaser.bst", 9, F({10.005f, 0.5f, 0.45f, 11025, 22000}), 2,
         P({{0, 32768}, {1, 32768}, {2, 32768}, {3, 32768}, {4, 65536}})},
    };
    for (const TMobileEffectCase& C : Cases) {
        SCOPED_TRACE(C.State);
        TMobileImportRig Rig;
        // The content does not matter. The import has to find the file, and the rig's
        // LoadFXTrackState then opens a logging plugin without reading it.
        Rig.WriteFile(std::string("Effects/") + C.State, {0}, true);
        MobileSong Song;
        Song.HEAD();
        Song.Chunk("EFFX", MobileSong::EffectData(C.Type, 0, 0, 0, C.Own, C.Dry, C.Wet));
        Rig.Import(Song.Bytes);
        const std::vector<std::pair<int32_t, std::string>> States{{C.Track, C.State}};
        EXPECT_EQ(Rig.Links.TrackStates, States);
        EXPECT_EQ(Rig.Links.ParamLog, C.Params);
    }
}

TEST(MobileImport, EffectsGoToTheirBusTrackOrAreSkipped)
{
    TMobileImportRig Rig;
    Rig.WriteFile("Effects/Amp.bst", {0}, true);
    Rig.WriteFile("Effects/Filter.bst", {0}, true);
    MobileSong Song;
    Song.HEAD();
    // One byte and then the float 1.0, little-endian.
    const std::vector<uint8_t> Amp{1, 0, 0, 0x80, 0x3F};
    // A positive bus number is a song track's number and leads to that track's mixer track, 3 + 4
    // = 7. The negative one below counts the sends.
    Song.Chunk("EFFX", MobileSong::EffectData(4, 0, 0, 3, Amp));   // bus 3: track 7
    Song.Chunk("EFFX", MobileSong::EffectData(4, 0, 1, -2, Amp));  // send 2: track 3
    Song.Chunk("EFFX", MobileSong::EffectData(4, 0, 2, 200, Amp)); // past the last mixer track
    Song.Chunk("EFFX", MobileSong::EffectData(1, 0, 3, 0, std::vector<uint8_t>(14))); // no state file
    std::vector<uint8_t> Disabled = MobileSong::EffectData(4, 0, 4, 0, Amp);
    // This byte is the sole difference from an Amp on bus 0 that would load, so its absence from
    // the result is due to the disabled state.
    Disabled[6] = 0;
    Song.Chunk("EFFX", Disabled);
    Rig.Import(Song.Bytes);
    const std::vector<std::pair<int32_t, std::string>> States{{7, "Amp.bst"}, {3, "Amp.bst"}};
    EXPECT_EQ(Rig.Links.TrackStates, States);
}

TEST(MobileImport, FilterAutomationDrivesTheFilterPlugin)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Lead");
    Rig.WriteFile("Effects/Filter.bst", {0}, true);
    MobileSong Song;
    Song.HEAD();
    AddMobileTrack(Song, MobileTrack(1));
    Song.Chunk("EFFX", MobileSong::EffectData(5, 0, 0, 0, std::vector<uint8_t>(15)));
    // The second event holds a NaN and a value above 1, which have to become 0 and 65536. A NaN
    // converted straight to an integer would be undefined.
    Song.Chunk("ATRK", MobileFilterAutomation({{192, 0.5f, 0.25f}, {288, std::nanf(""), 2}}));
    Rig.Import(Song.Bytes);

    // The song track takes pattern 1 and playlist track 1, so the automation gets the next of
    // each. Its two values go to consecutive IDs, 0x8000 for frequency and 0x8001 for resonance,
    // and its playlist track stays unnamed.
    const TCtrlRecChannel& Ctrl = *Rig.Patterns.Pattern(2).CtrlRecChan;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> Events;
    for (int32_t I = 0; I < Ctrl.Count(); ++I)
        Events.push_back({Ctrl.Event(I).Time, Ctrl.Event(I).ID, Ctrl.Event(I).Value});
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> Expected{
        {192, 0x8000, 32768}, {192, 0x8001, 16384}, {288, 0x8000, 0}, {288, 0x8001, 65536}};
    EXPECT_EQ(Events, Expected);
    const std::vector<std::pair<int32_t, int32_t>> Clips{{1, 1}, {2, 2}};
    EXPECT_EQ(Rig.PlaylistClips(), Clips);
    EXPECT_TRUE(Rig.Song.PLTrackTable[2].Name.empty());
}

TEST(MobileImport, InfoMapsTurnAttackAndReleaseIntoParameters)
{
    struct Case {
        const char16_t* Map;
        std::vector<TMobileEffectParam> Params;
    };
    // Attack is 0.25 and release 0.75 in each case. A param list may name several parameters, and
    // entries that are not valid indexes drop out: "1,x,-4, 3" leaves 1 and 3. An empty list sets
    // nothing, whatever its formula. Section and key names ignore case, and min(value,0.5) brings
    // the release down to 0.5.
    const Case Cases[] = {
        {u"[attack]\nparam=2\nformula=value*2\n", {{2, 0.5}}},
        {u"[attack]\nparam=2\nformula=value*\n", {{2, 0.25}}},          // a bad formula keeps the value
        {u"[attack]\nparam=2\nformula=sqrt()+value\n", {{2, 0.25}}},    // empty brackets go: still bad
        {u"[release]\nparam=1,x,-4, 3\n", {{1, 0.75}, {3, 0.75}}},
        {u"[attack]\nparam=\nformula=value*2\n[release]\nparam=0\n", {{0, 0.75}}},
        {u"[ATTACK]\nPARAM=5\n[Release]\nParam=6\nformula=min(value,0.5)\n", {{5, 0.25}, {6, 0.5}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Map));
        EXPECT_EQ(InfoFileParams(TMemIniFile::FromText(C.Map), 0.25, 0.75), C.Params);
    }
}

TEST(MobileImport, InfoMapBesideThePresetSetsTheChannelPlugin)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Keys", true);
    // The map shares its base name with the preset "Instrument 7.bst". The release formula gives
    // 0.25 x 10 = 2.5, which is clamped to 1 and so arrives as 65536, while the attack has no
    // formula and stays at 0.5.
    Rig.WriteFile("Instrument 7.info", ByteBuilder().Text("[attack]\r\nparam=0\r\n[release]\r\nparam=1\r\nformula=value*10\r\n").Bytes);
    MobileSong Song;
    Song.HEAD();
    MobileSong::Info Keys = MobileTrack(1);
    Keys.Attack = 0.5f;
    Keys.Release = 0.25f;
    AddMobileTrack(Song, Keys);
    Rig.Import(Song.Bytes);
    ASSERT_EQ(Rig.ImportEngine.LoadedSampleNames.size(), 1u);
    EXPECT_NE(Rig.ImportEngine.LoadedSampleNames[0].find(u"Instrument 7.bst"), std::u16string::npos);
    const std::vector<TMobileParamCall> Expected{{0, 32768, MobileSetParamFlags}, {1, 65536, MobileSetParamFlags}};
    EXPECT_EQ(Rig.ImportEngine.ChannelParamLog, Expected);
}

TEST(MobileImport, FilesAreFoundWhateverTheirLetterCase)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Keys");
    // Written by hand because AddInstrument would use the usual spelling. The names here, and the
    // song's "LOOP.wav" against "Loop.WAV", differ from what the import asks for in case alone.
    Rig.WriteFile("INSTRUMENT 7.BST", {1, 2, 3});
    Rig.WriteFile("instrument 7.Info", ByteBuilder().Text("[attack]\r\nparam=0\r\n").Bytes);
    Rig.WriteFile("Loop.WAV", {1});
    MobileSong Song;
    Song.HEAD();
    MobileSong::Info Keys = MobileTrack(1);
    Keys.Attack = 0.5f;
    AddMobileTrack(Song, Keys);
    MobileSong::Info Audio = MobileTrack(2);
    Audio.Type = 2;
    Audio.SoundFile = Utf8ToUtf16(Rig.SongFolder + "LOOP.wav");
    AddMobileTrack(Song, Audio);
    Rig.Import(Song.Bytes);
    // The loaded names must have the spelling found on disk, since a file system that heeds case
    // would not open the other one.
    const std::vector<std::u16string> Loaded{Utf8ToUtf16(Rig.SongFolder + "INSTRUMENT 7.BST"),
                                             Utf8ToUtf16(Rig.SongFolder + "Loop.WAV")};
    EXPECT_EQ(Rig.ImportEngine.LoadedSampleNames, Loaded);
    const std::vector<TMobileParamCall> Expected{{0, 32768, MobileSetParamFlags}};
    EXPECT_EQ(Rig.ImportEngine.ChannelParamLog, Expected);
}

TEST(MobileImport, MissingFilesBoxForOneAndManyFiles)
{
    EXPECT_EQ(MobileMissingFilesText({u"Grand.wav"}),
              u"Warning|Some |data file| required by this project could not be located.\r\rGrand.wav\r\r"
              u"Would you like to have the |content library| find that missing file, which may come from the "
              u"optional Velvona Mobile sample set?\r\rNote: you will have to reopen this project once all data "
              u"has been found.");
    std::vector<std::u16string> Twelve;
    // Two more than the box lists. The blank line straight after the tenth name shows that the
    // list ends there.
    for (int32_t I = 1; I <= 12; ++I)
        Twelve.push_back(u"Sample " + Utf8ToUtf16(std::to_string(I)) + u".wav");
    const std::u16string Text = MobileMissingFilesText(Twelve);
    EXPECT_NE(Text.find(u"|data files|"), std::u16string::npos);
    EXPECT_NE(Text.find(u"Sample 10.wav\r\r"), std::u16string::npos);
    EXPECT_EQ(Text.find(u"Sample 11.wav"), std::u16string::npos);
    EXPECT_NE(Text.find(u"find those missing files,"), std::u16string::npos);
}

TEST(MobileImport, MissingPluginsAreOfferedToTheContentLibrary)
{
    TMobileImportRig Rig;
    Rig.WriteFile("Effects/Reverb.bst", {0}, true);
    Rig.Links.MissingStates = {"Reverb.bst"};
    MobileSong Song;
    Song.HEAD();
    Song.Chunk("EFFX", MobileSong::EffectData(1, 0, 0, 0, std::vector<uint8_t>(14)));
    std::vector<TShownMessageBox> Shown;
    // Answers the box in place of a user: 6 is the Windows code IDYES. The answer leads to the
    // search for the missing file that is checked at the end.
    SetMessageBoxHook([&](const std::u16string& Caption, const std::u16string& Message, uint32_t Flags) {
        Shown.push_back({Caption, Message, Flags});
        return int32_t(6);
    });
    Rig.Import(Song.Bytes);
    // Taken down before the first ASSERT can leave the test, because the hook refers to the local
    // list Shown.
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Flags, MobileMissingFilesFlags);
    EXPECT_NE(Shown[0].Message.find(u"Lost plugin.dll\r"), std::u16string::npos);
    EXPECT_TRUE(HasCall(Rig.Finish.Calls, "FindMissingSamplesOnline Lost plugin.dll"));
}

TEST(MobileImport, BadFileLeavesTheTemplateAndSaysSo)
{
    TMobileImportRig Rig;
    Rig.Import({'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'});
    const std::vector<TShownMessageBox> Shown = TakeShownMessageBoxes();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, u"Error");
    EXPECT_EQ(Shown[0].Message, u"Couldn't import the file.\r\rThis song might have been saved with an older version "
                                u"of Velvona Mobile.\rIn this case just re-save it using the latest version.");
    EXPECT_EQ(Shown[0].Flags, MobileImportErrorFlags);
    // The rig's starting project is gone and the empty template is in its place, as the bus name
    // below confirms: a bad file is noticed after the new project has been made.
    EXPECT_EQ(Rig.Channels.Rack.ChanList.Count(), 0);
    EXPECT_EQ(Rig.Channels.Hosting.FXTracks[2].Name, u"Master effects");
    EXPECT_TRUE(Rig.PlaylistClips().empty());
    // The lock must be released on the failing path too, or the mixer would stay blocked after the
    // message.
    EXPECT_FALSE(Rig.Channels.SongRig.Mix.MixLock.IsHeldByCurrentThread());
}

TEST(MobileImport, CancelledNewProjectChangesNothing)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Piano");
    Rig.Links.Cancel = true;
    const std::string Before = Rig.Dump();
    MobileSong Song;
    Song.HEAD();
    AddMobileTrack(Song, MobileTrack(1));
    Rig.Import(Song.Bytes);
    EXPECT_EQ(Rig.Dump(), Before);
    // The single entry is the NewProject call itself, so no hint, tempo or refresh followed the
    // cancel.
    EXPECT_EQ(Rig.Links.Calls.size(), 1u);
}

TEST(MobileImport, ManyTracksStopAtTheLastPlaylistTrack)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Pad");
    Rig.WriteFile("Effects/Filter.bst", {0}, true);
    MobileSong Song;
    Song.HEAD();
    // The track number is one byte, so from 256 on it starts again at 0 and numbers repeat. The
    // import has to stop by its own count and not by the number in the file.
    for (int32_t I = 0; I < 300; ++I)
        AddMobileTrack(Song, MobileTrack(uint8_t(I)), {{0, 12, 36, 100, {}}});
    Song.Chunk("EFFX", MobileSong::EffectData(5, 0, 0, 0, std::vector<uint8_t>(15)));
    // By now the song tracks have used up the playlist, so this automation finds no room. The
    // bounds below check that it adds neither a clip nor a pattern past 199.
    Song.Chunk("ATRK", MobileFilterAutomation({{0, 0.5f, 0.5f}}));
    Rig.Import(Song.Bytes);
    EXPECT_EQ(Rig.Channels.Rack.ChanList.Count(), 199);
    const auto Clips = Rig.PlaylistClips();
    EXPECT_EQ(Clips.size(), 199u);
    for (auto [Track, Pattern] : Clips) {
        EXPECT_GE(Track, 1);
        EXPECT_LE(Track, 199);
        EXPECT_LE(Pattern, 199);
    }
    EXPECT_EQ(Rig.Channel(198).GetValidName(0), u"Pad #199");
    // Channel index 198 would ask for mixer track 203 by the usual offset of 5, so the target is
    // held at 99.
    EXPECT_EQ(Rig.Channel(198).TargetFXTrack(), 99);
}

TEST(MobileImport, ImportedProjectSavesAndLoadsUnchanged)
{
    TMobileImportRig Rig;
    Rig.AddInstrument(7, "Piano");
    Rig.AddInstrument(8, "Strings");
    MobileSong Song;
    Song.HEAD({.Tempo = 97, .Numerator = 3});
    AddMobileTrack(Song, MobileTrack(1), {{0, 48, 36, 100, {{12, 12000}}}, {96, 96, 40, 70, {}}});
    MobileSong::Info Strings = MobileTrack(2, 8);
    Strings.Color = 0x123456;
    AddMobileTrack(Song, Strings, {{48, 24, 50, 127, {}}});
    Rig.Import(Song.Bytes);
    // Both the bytes and the dump are taken before loading, since Load replaces the project in the
    // same rig. Comparing the dump catches what loading loses, and saving again catches what the
    // dump does not show.
    const std::vector<uint8_t> Saved = Rig.Save();
    const std::string Dumped = Rig.Dump();
    Rig.Load(Saved);
    EXPECT_EQ(Rig.Dump(), Dumped);
    EXPECT_EQ(Rig.Save(), Saved);
}

TEST(MobileImport, ScaledLevelsClampAndTakeNaNAsTheLowerLimit)
{
    struct Case {
        double Value;
        int32_t Expected;
    };
    // Values are limited before the conversion to an integer, where 1e30, the infinities and NaN
    // would be undefined. An ordinary value is just scaled: 0.5 x 12800 = 6400.
    const Case Cases[] = {{0.5, 6400}, {-3, 0}, {1e30, 12800}, {std::nan(""), 0}, {INFINITY, 12800}, {-INFINITY, 0}};
    for (const Case& C : Cases)
        EXPECT_EQ(ScaledLevel(C.Value, 12800, 12800), C.Expected) << C.Value;
}
