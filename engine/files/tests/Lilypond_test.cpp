// Score export against stand-in tools that record how they were run, and once against the real
// engraver.
#include "engine/files/Lilypond.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "MIDIFileTesting.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

namespace fs = std::filesystem;

namespace {

// Both tools log their folder and arguments, one a line, to $VN_FAKE_LOG/<tool>.args, and fail
// when $VN_FAKE_FAIL names them. midi2ly keeps copies of the MIDI file and the header it was given.
const char* const FakeMidi2ly = R"SH(#!/bin/sh
{ pwd; for a in "$0" "$@"; do echo "$a"; done; } > "$VN_FAKE_LOG/midi2ly.args"
[ "$VN_FAKE_FAIL" = midi2ly ] && exit 1
[ "$VN_FAKE_FAIL" = hang ] && exec sleep 60
for a in "$@"; do
  case "$a" in --include-header=*) cp "${a#--include-header=}" "$VN_FAKE_LOG/header" ;; esac
  last="$a"
done
cp "$last" "$VN_FAKE_LOG/given.mid"
echo '{ c4 }' > "$(basename "$last" .mid)-midi.ly"
)SH";

const char* const FakeLilypond = R"SH(#!/bin/sh
{ pwd; for a in "$0" "$@"; do echo "$a"; done; } > "$VN_FAKE_LOG/lilypond.args"
[ "$VN_FAKE_FAIL" = lilypond ] && exit 1
for a in "$@"; do last="$a"; done
stem="$(basename "$last" .ly)"
echo log > "$stem.log"
[ "$VN_FAKE_FAIL" = nopdf ] && exit 0
echo "%PDF fake" > "$stem.pdf"
)SH";

const char* const FakeOpener = R"SH(#!/bin/sh
echo "$1" >> "$VN_FAKE_LOG/opened"
)SH";

std::string ReadText(const fs::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

void WriteScript(const fs::path& File, const char* Text)
{
    std::ofstream(File) << Text;
    fs::permissions(File, fs::perms::owner_all);
}

// Four bars of quarter notes in one named track.
void WriteNotes(const std::string& File, const std::string& TrackName)
{
    TMidiStream S;
    S.FFormat = 1;
    S.FDivision = 96;
    S.TempoMap().InsertByTime(0)->Tempo = 120;
    TMidiTrack* T = S.AddTrack();
    T->FName = TrackName;
    for (int I = 0; I < 16; ++I)
        for (auto [Time, Status, Velocity] : {std::tuple{I * 96, 0x90, 100}, std::tuple{I * 96 + 90, 0x80, 0}}) {
            auto* E = static_cast<TChannelEvent*>(T->AddEvent(mekMidiEvent));
            E->SetTime(Time);
            E->FStatus = uint8_t(Status);
            E->FData1 = uint8_t(60 + I % 8);
            E->FData2 = uint8_t(Velocity);
            E->FSize = 2;
        }
    S.SaveToFile(Utf8ToUtf16(File), true);
}

std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> L;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        L.push_back(Line);
    return L;
}

class ScoreExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const fs::path& F : {Tools, Work, Log, Bin, Out})
            fs::create_directories(F);
        WriteScript(Tools / "midi2ly", FakeMidi2ly);
        WriteScript(Tools / "lilypond", FakeLilypond);
        WriteScript(Bin / "xdg-open", FakeOpener);
        OldPath = std::getenv("PATH");
        setenv("PATH", (Bin.string() + ":" + OldPath).c_str(), 1);
        setenv("VN_FAKE_LOG", Log.c_str(), 1);
        unsetenv("VN_FAKE_FAIL");
        SetLilypondToolsFolder(Tools.string());
        SetScoreWorkFolder(Work.string());
        LyConversionOptions() = {};
        WriteNotes(Source, "Lead");
    }
    void TearDown() override
    {
        setenv("PATH", OldPath.c_str(), 1);
        fs::remove_all(Root);
    }
    bool Run(const std::string& Dest, const TLyConversionOptions* Options = nullptr)
    {
        std::unique_ptr<TLilypondThread> T(TLilypondThread::Create(Source, Dest, nullptr, nullptr,
                                                                   TConversionDest::lydPDF, false, false, Options));
        T->WaitFor();
        return T->Success;
    }
    std::vector<std::string> Args(const char* Tool) const { return Lines(ReadText(Log / (std::string(Tool) + ".args"))); }
    std::vector<std::string> Opened() const { return Lines(ReadText(Log / "opened")); }
    size_t PrivateFolders() const { return size_t(std::distance(fs::directory_iterator(Work), fs::directory_iterator())); }

    fs::path Root = fs::temp_directory_path() / ("velvona-score-" + std::to_string(getpid()));
    fs::path Tools = Root / "tools", Work = Root / "work", Log = Root / "log", Bin = Root / "bin", Out = Root / "out";
    std::string Source = (Root / "Lead.mid").string();
    std::string OldPath;
};

} // namespace

TEST_F(ScoreExport, PreviewMinorKeyAndTitleGiveTheToolsTheirArguments) {
    TLyConversionOptions Options;
    Options.Preview = true;
    Options.Key = -3;
    Options.Scale = 1;
    Options.SongTitle = "Song";
    const std::string Dest = (Out / "Lead.pdf").string();
    ASSERT_TRUE(Run(Dest, &Options));
    const std::vector<std::string> Midi2ly = Args("midi2ly");
    ASSERT_EQ(Midi2ly.size(), 6u);
    const std::string Private = Midi2ly[0] + "/";
    EXPECT_EQ(fs::path(Private).parent_path().parent_path(), Work);
    EXPECT_EQ(Midi2ly, (std::vector<std::string>{Midi2ly[0], Tools.string() + "/midi2ly", "-p", "--key=-3:1",
                                                  "--include-header=" + Private + "Lead.header", Source}));
    EXPECT_EQ(ReadText(Log / "header"), "\\header {\n  title = \"Song\"\n}\n");
    EXPECT_EQ(Args("lilypond"),
              (std::vector<std::string>{Midi2ly[0], Tools.string() + "/lilypond", "-dgui", Private + "Lead-midi.ly"}));
    EXPECT_EQ(ReadText(Dest), "%PDF fake\n");
    EXPECT_EQ(Opened(), std::vector<std::string>{Dest});
    EXPECT_EQ(PrivateFolders(), 0u); // score text, header, PDF and log all removed
    EXPECT_TRUE(fs::exists(Source));
}

TEST_F(ScoreExport, WithoutTextsNoHeaderAndAnEmptyDestinationOpensTheWorkPDF) {
    TLyConversionOptions Options;
    ASSERT_TRUE(Run("", &Options));
    const std::vector<std::string> Midi2ly = Args("midi2ly");
    EXPECT_EQ(Midi2ly, (std::vector<std::string>{Midi2ly.at(0), Tools.string() + "/midi2ly", Source}));
    EXPECT_FALSE(fs::exists(Log / "header"));
    const std::string Pdf = Midi2ly[0] + "/Lead-midi.pdf";
    EXPECT_EQ(Opened(), std::vector<std::string>{Pdf});
    // Only the PDF stays in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Midi2ly[0]), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(Pdf));
}

TEST_F(ScoreExport, FailureAtAnyStepOpensNothingAndLeavesNoIntermediates) {
    const std::string Dest = (Out / "Lead.pdf").string();
    std::ofstream(Dest) << "an earlier export";
    const struct { const char* Fail; std::string Dest; } Cases[] = {
        {"midi2ly", Dest}, {"lilypond", Dest}, {"nopdf", Dest}, {"", (Out / "missing" / "Lead.pdf").string()}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Fail);
        setenv("VN_FAKE_FAIL", C.Fail, 1);
        LyConversionOptions().SongTitle = "Song";
        // Self-freeing, deleting its source as the editor's export does.
        WriteNotes(Source, "Lead");
        EXPECT_EQ(StartScoreConversion(Source, C.Dest, true, true, true), nullptr);
        WaitForScoreConversions();
        EXPECT_TRUE(Opened().empty());
        EXPECT_EQ(PrivateFolders(), 0u);
        EXPECT_FALSE(fs::exists(Source));
        EXPECT_EQ(ReadText(Dest), "an earlier export");
    }
}

TEST_F(ScoreExport, ProgramEndEndsARunningConversion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("VN_FAKE_FAIL", "hang", 1);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            StartScoreConversion(Source, "", true, false, false);
            while (!fs::exists(Log / "midi2ly.args"))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::exit(0); // the library's teardown ends the tool and joins the thread
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(30));
}

TEST_F(ScoreExport, MissingSourceRunsNothing) {
    fs::remove(Source);
    EXPECT_FALSE(Run(""));
    EXPECT_FALSE(fs::exists(Log / "midi2ly.args"));
    EXPECT_EQ(PrivateFolders(), 0u);
}

TEST_F(ScoreExport, TextsReachTheEngraverEscaped) {
    const struct { std::string Text, Quoted, InMidi; } Cases[] = {
        {"a\"b", "a\\\"b", "a'b"},
        {"a\\b", "a\\\\b", "a/b"},
        {"a\r\nb\n", "ab", "a  b "},
        {"plain", "plain", "plain"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(LilypondQuotedText(C.Text), C.Quoted);
        TLyConversionOptions Options;
        Options.SongTitle = C.Text;
        Options.Instrument = C.Text;
        WriteNotes(Source, C.Text);
        ASSERT_TRUE(Run("", &Options));
        EXPECT_EQ(ReadText(Log / "header"),
                  "\\header {\n  title = \"" + C.Quoted + "\"\n  instrument = \"" + C.Quoted + "\"\n}\n");
        TMidiStream Given;
        Given.LoadFromFile(Utf8ToUtf16((Log / "given.mid").string()));
        bool Found = false;
        for (int32_t I = 0; I < Given.TrackCount(); ++I)
            Found |= Given.Tracks(I)->FName == C.InMidi;
        EXPECT_TRUE(Found);
        // The source itself is left as it was.
        EXPECT_EQ(ReadText(Log / "given.mid") == ReadText(Source), C.InMidi == C.Text);
    }
}

TEST_F(ScoreExport, LongTextsAreCutAt511Bytes) {
    TLyConversionOptions Options;
    Options.SongTitle = std::string(510, 'a') + "\xC3\xA9"; // the cut would split the é
    ASSERT_TRUE(Run("", &Options));
    EXPECT_EQ(ReadText(Log / "header"), "\\header {\n  title = \"" + std::string(510, 'a') + "\"\n}\n");
}

TEST(ScoreExportTools, RealEngraverPrintsTheTitleAsText) {
    VN_REQUIRE_TOOLS("midi2ly", "lilypond", "pdftotext");
    const fs::path Root = fs::temp_directory_path() / ("velvona-engrave-" + std::to_string(getpid()));
    fs::create_directories(Root / "bin");
    WriteScript(Root / "bin" / "xdg-open", "#!/bin/sh\nexit 0\n");
    const std::string OldPath = std::getenv("PATH");
    setenv("PATH", ((Root / "bin").string() + ":" + OldPath).c_str(), 1);
    SetLilypondToolsFolder(fs::path(vntest::ToolOutput("command -v midi2ly")).parent_path().string());
    SetScoreWorkFolder(Root.string());
    const std::string Marker = (Root / "X").string();
    TLyConversionOptions Options;
    Options.SongTitle = "a\"b\\c #(system \"touch " + Marker + "\")";
    const std::string Source = (Root / "Four bars.mid").string(), Dest = (Root / "Four bars.pdf").string();
    WriteNotes(Source, "Lead");
    std::unique_ptr<TLilypondThread> T(
        TLilypondThread::Create(Source, Dest, nullptr, nullptr, TConversionDest::lydPDF, false, false, &Options));
    T->WaitFor();
    setenv("PATH", OldPath.c_str(), 1);
    EXPECT_TRUE(T->Success);
    EXPECT_NE(vntest::ToolOutput("pdftotext '" + Dest + "' -").find(Options.SongTitle), std::string::npos);
    EXPECT_FALSE(fs::exists(Marker));
    for (const auto& Entry : fs::directory_iterator(Root)) // no private folder left behind
        EXPECT_FALSE(Entry.path().filename().string().starts_with("score-")) << Entry.path();
    fs::remove_all(Root);
}
