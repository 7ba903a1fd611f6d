// TVSTPlugin in this process: Debian's plugins as real ones, the in-tree VST2 test plugins for
// what real ones do not show, and the host callback's answers.
#include "Units/host/VSTPlug.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/SysTools.h"
#include "Units/host/ShellPluginInfoList.h"
#include "Units/host/tests/ChildProcess.h"
#include "platform/win/CodePage.h"
#include "testing/RealtimeTrap.h"
#include "testing/TempFolder.h"

namespace {

// Loads VST2 plugins through TVSTPlugin and measures what they do: their texts, their sound, their
// state and the events they drop. OpenPlug makes the object from a file name, RunBlocks feeds it
// stereo in blocks of PlugBlock frames, and PlugRms and FirstPeakHz turn the samples into a level
// or a pitch that can be compared. PlugSine is tied to PlugRate, while the synth test brings its
// own rate and passes it to both OpenPlug and FirstPeakHz. Plugins that cannot be opened are tried
// in a child process, and the last tests call the host callback and the text functions without any
// plugin.
constexpr int32_t PlugRate = 44100;
constexpr int32_t PlugBlock = 256;

TAudioProps PlugProps(int32_t SampleRate)
{
    TAudioProps P;
    P.SampleRate = SampleRate;
    P.BlockSize = PlugBlock;
    P.Tempo = 120;
    P.TimeSig = {16, 4, 96};
    return P;
}

// An object comes back even when the file could not be opened, so callers look at IsValid first.
// Magic names the sub-plugin of a shell and goes together with the bit in Flags that the shell
// test sets.
std::unique_ptr<TVSTPlugin> OpenPlug(const std::string& File, int32_t Kind = 0, int32_t Flags = 0, int32_t Magic = 0,
                                 int32_t SampleRate = PlugRate)
{
    TAudioPluginInfo Info;
    Info.Kind = Kind;
    Info.Flags = Flags;
    SetAudioPluginText(Info.Filename, File);
    return std::make_unique<TVSTPlugin>(nullptr, Info, PlugProps(SampleRate), Magic);
}

// The name is joined on directly, so the folder in the macro has to bring its own separator.
std::string TestPlugFile(const std::string& Name) { return std::string(VN_TEST_VST_PLUGINS) + Name + ".so"; }

// Blocks of stereo through the plugin: In on both inputs, the left output kept.
std::vector<float> RunBlocks(TVSTPlugin& P, const std::vector<float>& In, size_t Frames)
{
    std::vector<float> L(PlugBlock), R(PlugBlock), OutL(PlugBlock), OutR(PlugBlock), Result;
    float* Inputs[2] = {L.data(), R.data()};
    float* Outputs[2] = {OutL.data(), OutR.data()};
    // Works in whole blocks, so the result is rounded up: 300 frames asked for would give 512
    // samples.
    for (size_t Done = 0; Done < Frames; Done += PlugBlock) {
        // Past the end of In the input is silence, so a synth can be run with an empty vector.
        for (size_t I = 0; I < size_t(PlugBlock); ++I)
            L[I] = R[I] = Done + I < In.size() ? In[Done + I] : 0.0f;
        // Reset before each block, so floating-point settings left by the block before cannot
        // change this one.
        ResetFPU();
        ResetMXCSR();
        P.ProcessSeparated(Inputs, Outputs, PlugBlock);
        Result.insert(Result.end(), OutL.begin(), OutL.end());
    }
    return Result;
}

std::vector<float> PlugSine(double Hz, size_t Frames, double Amplitude)
{
    std::vector<float> S(Frames);
    for (size_t I = 0; I < Frames; ++I)
        S[I] = float(Amplitude * std::sin(2 * M_PI * Hz * double(I) / PlugRate));
    return S;
}

// The range must not be empty, for its length is the divisor. A sine of amplitude 0.5 gives about
// 0.354.
double PlugRms(const std::vector<float>& S, size_t From, size_t To)
{
    double Sum = 0;
    for (size_t I = From; I < To; ++I)
        Sum += double(S[I]) * S[I];
    return std::sqrt(Sum / double(To - From));
}

// The value whose display text reads Wanted, the display being rising in the value.
float ValueShowing(TVSTPlugin& P, int32_t Index, double Wanted)
{
    // Halves the range between Low and High: if 0.5 shows less than Wanted, Low becomes 0.5 and
    // 0.75 is tried next. The number is read from the start of the text, so a unit behind it does
    // no harm. The plugin is left at the last value tried, and callers have to set the returned
    // one themselves.
    float Low = 0, High = 1;
    for (int Step = 0; Step < 40; ++Step) {
        const float Mid = (Low + High) / 2;
        P.SetParamValue(Index, Mid, false, false);
        (std::strtod(Utf16ToUtf8(P.GetParamValueStr(Index, false)).c_str(), nullptr) < Wanted ? Low : High) = Mid;
    }
    // High is the end that showed Wanted or more, while Low still showed less. It stays 1 if no
    // value tried got that far.
    return High;
}

// The first peak of the magnitude spectrum that stands above a tenth of the largest, in Hz,
// placed between bins by the parabola through its neighbours.
double FirstPeakHz(const std::vector<float>& S, size_t From, size_t N, double MaxHz, int32_t SampleRate)
{
    // The bins below MaxHz: 1000 Hz over 32768 samples at 96000 Hz gives 341, each about 2.93 Hz
    // wide.
    const size_t Bins = size_t(MaxHz * double(N) / SampleRate);
    std::vector<double> Mag(Bins);
    for (size_t K = 1; K < Bins; ++K) {
        std::complex<double> Sum = 0;
        for (size_t I = 0; I < N; ++I) {
            // A Hann window fades both ends to zero, so a tone that lies between two bins spreads
            // less into the others.
            const double Window = 0.5 - 0.5 * std::cos(2 * M_PI * double(I) / double(N));
            // The remainder keeps the angle within one turn, which keeps the sine and cosine exact
            // for large K * I.
            Sum += double(S[From + I]) * Window * std::polar(1.0, -2 * M_PI * double(K * I % N) / double(N));
        }
        Mag[K] = std::abs(Sum);
    }
    double Largest = 0;
    for (double M : Mag)
        Largest = std::max(Largest, M);
    // Takes the first peak and not the largest, because an overtone can be louder than the note
    // itself. The loop starts at 2 because bin 0 is never computed, and stops early enough to have
    // a neighbour on the right.
    for (size_t K = 2; K + 1 < Bins; ++K)
        if (Mag[K] > Largest / 10 && Mag[K] >= Mag[K - 1] && Mag[K] >= Mag[K + 1]) {
            const double A = Mag[K - 1], B = Mag[K], C = Mag[K + 1];
            // With neighbours 1 and 2 around a peak of 3 the shift is 0.5 * -1 / -3, a sixth of a
            // bin towards the larger one. A tone of 440 Hz lies at bin 150.19 in the synth test.
            const double Shift = 0.5 * (A - C) / (A - 2 * B + C);
            return (double(K) + Shift) * SampleRate / double(N);
        }
    // Silence ends here, since no bin is then above a tenth of zero.
    return 0;
}

} // namespace

TEST(VSTPlug, AnEqualiserShowsItsParametersAndLowersItsMasterByTwelveDecibels)
{
    auto P = OpenPlug("/usr/lib/vst/3BandEQ-vst.so");
    ASSERT_TRUE(P->IsValid);
    EXPECT_EQ(P->Name, "3 Band EQ");
    EXPECT_EQ(P->VendorName(), "DISTRHO");
    EXPECT_TRUE(P->IsEffect);
    ASSERT_EQ(P->NumParams, 6);
    const char* Names[] = {"Low", "Mid", "High", "Master", "Low-Mid Freq", "Mid-High Freq"};
    for (int32_t I = 0; I < 6; ++I) {
        EXPECT_EQ(P->GetParamName(I), Names[I]);
        EXPECT_FALSE(P->GetParamValueStr(I, false).empty()) << I;
    }
    // An index just past the last parameter gives an empty name.
    EXPECT_EQ(P->GetParamName(6), "");
    EXPECT_EQ(P->GetParamLabel(0), "dB");

    const float Master = ValueShowing(*P, 3, -12.0);
    P->SetParamValue(3, Master, false, false);
    // Exact equality works because the number is read from the display text and not computed.
    EXPECT_EQ(std::strtod(Utf16ToUtf8(P->GetParamValueStr(3, false)).c_str(), nullptr), -12.0)
        << Utf16ToUtf8(P->GetParamValueStr(3, false));
    const size_t Frames = PlugBlock * 200;
    const std::vector<float> In = PlugSine(1000, Frames, 0.5);
    const std::vector<float> Out = RunBlocks(*P, In, Frames);
    // The first half is left out so that the plugin has settled. Comparing levels and not samples
    // makes any delay or phase shift irrelevant: -12 dB is a ratio of about 0.251.
    const double Db = 20 * std::log10(PlugRms(Out, Frames / 2, Frames) / PlugRms(In, Frames / 2, Frames));
    EXPECT_NEAR(Db, -12.0, 0.1);
}

TEST(VSTPlug, ASynthPlaysNote69At440HertzAndTwoInstancesAgree)
{
    // Its string loop runs about two samples longer than the period asked for, which puts note
    // 69 at 432 Hz at 44.1 kHz: at 96 kHz that error is within the percent.
    constexpr int32_t HighRate = 96000;
    // Each call opens a new instance and seeds the generator again. Both are needed for the
    // sample-by-sample comparison at the end.
    const auto Play = [] {
        // It plucks its strings with the C library's generator.
        std::srand(1);
        auto P = OpenPlug("/usr/lib/vst/Kars-vst.so", 0, 0, 0, HighRate);
        EXPECT_TRUE(P->IsValid && P->IsSynth && P->WantEvents);
        P->ProcessNoteOn(0, 1, 69, 69, 100, 0, 0, 0, 0, nullptr);
        return RunBlocks(*P, {}, 1 << 15);
    };
    const std::vector<float> First = Play();
    const std::vector<float> Second = Play();
    // Two silent runs would agree as well, so there has to be sound first.
    ASSERT_GT(PlugRms(First, 0, First.size()), 0.001);
    // The tolerance of 4.4 Hz is one percent of 440.
    EXPECT_NEAR(FirstPeakHz(First, 0, 1 << 15, 1000, HighRate), 440.0, 4.4);
    EXPECT_EQ(First, Second);
}

TEST(VSTPlug, AChangedParameterSurvivesTheCompleteState)
{
    // The equaliser keeps parameter values, the test effect a chunk.
    for (const std::string& File : {std::string("/usr/lib/vst/3BandEQ-vst.so"), TestPlugFile("Effect")}) {
        auto P = OpenPlug(File);
        ASSERT_TRUE(P->IsValid) << File;
        P->SetParamValue(1, 0.75f, false, false);
        const std::vector<uint8_t> State = P->SaveCompleteState();
        ASSERT_FALSE(State.empty()) << File;
        // Moves the value away, so that loading has something to undo.
        P->SetParamValue(1, 0.25f, false, false);
        ASSERT_TRUE(P->LoadCompleteState(State.data(), State.size())) << File;
        EXPECT_FLOAT_EQ(P->GetParamValue(1, false), 0.75f) << File;

        // A new instance has never held 0.75, so the value can only come from the saved bytes.
        auto Fresh = OpenPlug(File);
        ASSERT_TRUE(Fresh->LoadCompleteState(State.data(), State.size())) << File;
        EXPECT_FLOAT_EQ(Fresh->GetParamValue(1, false), 0.75f) << File;
    }
    auto Values = OpenPlug("/usr/lib/vst/3BandEQ-vst.so");
    const uint8_t Short[3] = {1, 2, 3};
    if (!Values->ProgramsAreChunks) {
        EXPECT_FALSE(Values->LoadCompleteState(Short, sizeof Short));
    }
}

TEST(VSTPlug, ProcessingAfterActivationAllocatesNothing)
{
    for (const char* File : {"/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/Kars-vst.so"}) {
        auto P = OpenPlug(File);
        ASSERT_TRUE(P->IsValid) << File;
        // The buffers are made before the trap is set, for they allocate memory themselves.
        std::vector<float> L(PlugBlock, 0.25f), R(PlugBlock, 0.25f), OutL(PlugBlock), OutR(PlugBlock);
        float* Inputs[2] = {L.data(), R.data()};
        float* Outputs[2] = {OutL.data(), OutR.data()};
        // The plugin's own first-block set-up is outside the trap.
        P->ProcessSeparated(Inputs, Outputs, PlugBlock);
        {
            vntest::AudioThreadScope Trap;
            for (int I = 0; I < 20; ++I) {
                P->ProcessNoteOn(0, I, float(60 + I % 12), float(60 + I % 12), 100, 0, 0, 0, I, nullptr);
                P->ProcessSeparated(Inputs, Outputs, PlugBlock);
                // Queued after the block, so the note ends in the next one. The extra block after
                // the loop takes the last note-off and leaves the queue empty.
                P->ProcessNoteOff(0, I, float(60 + I % 12), 0, 0, 0, 0);
            }
            // A full queue drops what does not fit, and counts it.
            P->ProcessSeparated(Inputs, Outputs, PlugBlock);
            // The loop runs to EventQueueSize inclusive, one event more than fits, so exactly one
            // must be dropped.
            for (int32_t I = 0; I <= TVSTPlugin::EventQueueSize; ++I)
                P->ProcessMidiEvent(0, 0x7F3C90, 0);
            P->ProcessSeparated(Inputs, Outputs, PlugBlock);
        }
        // The equaliser and the synth share this test: a plugin that wants no events queues none
        // and so has none to drop.
        EXPECT_EQ(P->DroppedEvents(), P->WantEvents ? 1 : 0) << File;
    }
}

TEST(VSTPlug, PluginsThatCannotOpenLeaveAnObjectWithoutEffect)
{
    vntest::TTempFolder Temp;
    const std::string NotAPlugin = Temp.Path("text.so");
    FILE* F = std::fopen(NotAPlugin.c_str(), "w");
    std::fputs("not a library", F);
    std::fclose(F);
    // A library that does not identify itself properly, a file that is not there and a file that
    // is no library must all end the same way.
    for (const std::string& File : {TestPlugFile("WrongMagic"), TestPlugFile("Missing"), NotAPlugin}) {
        // In a child: a record that is not trusted is never closed, so its plugin object stays.
        const vntest::TChildEnd End = vntest::RunInChild([&File](int Fd) {
            auto P = OpenPlug(File);
            // Asking for a parameter name as well shows that the object can still be called
            // without an effect behind it and answers with empty text.
            vntest::ChildSay(Fd, std::to_string(P->IsValid) + " " + std::to_string(P->Effect != nullptr) + " [" +
                                     P->GetParamName(0) + "]");
        }, 20000);
        EXPECT_EQ(End.ExitCode, 0) << File;
        EXPECT_EQ(End.Output, "0 0 []\n") << File;
    }
}

TEST(VSTPlug, AShellOpensTheSubPluginAskedForAndListsTheOthers)
{
    // Flags: bit 1 the sub-plugin is named by its ID.
    auto P = OpenPlug(TestPlugFile("Shell"), 0, 2, 0x53684333);
    ASSERT_TRUE(P->IsValid);
    EXPECT_TRUE(P->IsShellPlugin);
    EXPECT_EQ(P->GetEffectMagic(), 0x53684333);
    ASSERT_EQ(P->ShellPlugins().Count(), 3);
    EXPECT_EQ(P->ShellPlugins().GetItems(0)->Name, u"Shell Alpha");
    // The opened sub-plugin is in the list along with the others: the third entry has the ID that
    // was asked for.
    EXPECT_EQ(P->ShellPlugins().GetItems(2)->ID, 0x53684333);
}

TEST(VSTPlug, TheHostCallbackAnswersWithoutAPlugin)
{
    // The effect is null in every question, so the answers cannot come from a plugin. Its current
    // ID and sample rate are therefore 0.
    const auto Ask = [](int32_t Opcode, void* Ptr = nullptr) { return VSTHostCallback(nullptr, Opcode, 0, 0, Ptr, 0); };
    EXPECT_EQ(Ask(audioMasterVersion), 2400);
    EXPECT_EQ(Ask(audioMasterCurrentId), 0);
    EXPECT_EQ(Ask(audioMasterGetVendorVersion), 10010);
    EXPECT_EQ(Ask(audioMasterGetSampleRate), 0);
    char Text[kVstNameBufferSize] = {};
    EXPECT_EQ(Ask(audioMasterGetVendorString, Text), 1);
    EXPECT_STREQ(Text, "Quorvane");
    EXPECT_EQ(Ask(audioMasterGetProductString, Text), 1);
    EXPECT_STREQ(Text, "Brivo Wrapper");
    // 1 means yes, -1 means no and 0 means that the host does not know the text. The upper-case
    // spelling gets the same answer as a made-up word.
    const struct {
        const char* Text;
        intptr_t Answer;
    } CanDos[] = {{"sendVstMidiEvent", 1}, {"supportShell", 1}, {"sizeWindow", 1}, {"offline", -1},
                  {"receiveVstTimeInfo", -1}, {"SENDVSTEVENTS", 0}, {"anything", 0}};
    for (const auto& C : CanDos)
        EXPECT_EQ(Ask(audioMasterCanDo, const_cast<char*>(C.Text)), C.Answer) << C.Text;
}

TEST(VSTPlug, TextsOfBarsVersionsAndNotes)
{
    // Nineteen bar characters are replaced and eighteen are left alone, so a shorter row of dashes
    // in ordinary text stays as it is.
    EXPECT_EQ(ReplaceBarGlyphs(std::u16string(19, u'-'), false), std::u16string(19, u'\''));
    EXPECT_EQ(ReplaceBarGlyphs(std::u16string(18, u'-'), false), std::u16string(18, u'-'));
    // Ten of one kind and nine of the other reach nineteen together, though neither does alone.
    EXPECT_EQ(ReplaceBarGlyphs(std::u16string(10, char16_t(127)) + std::u16string(9, u'-'), true),
              std::u16string(10, u'\u25AA') + std::u16string(9, u'\u25AB'));
    // Each decimal digit is one part of the version and zeros at the end are dropped after the
    // second part, but a zero in the middle stays: 2401 gives 2.4.0.1. The small numbers 0 and 2
    // are cases of their own.
    const struct {
        intptr_t Version;
        const char* Text;
    } Versions[] = {{0, "1.0"}, {2, "2.0"}, {2400, "2.4"}, {2410, "2.4.1"}, {2401, "2.4.0.1"}};
    for (const auto& V : Versions)
        EXPECT_EQ(VSTSdkVersionText(V.Version), V.Text);
}
