// The plugin file probes: the test plugins and Debian's plugins probed in this process and
// through the probe program with equal results, the faults that only the probe program
// survives, the fast scan that loads nothing, the scan host, and the VST2 to VST3 identity.
#include <dlfcn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "Units/base/SysTools.h"
#include "Units/base/x32x64.h"
#include "Units/host/PluginProbes.h"
#include "Units/host/ProbeAnswer.h"
#include "Units/host/ProbeProcess.h"
#include "Units/host/ScanHostCallback.h"
#include "Units/host/VST2Probe.h"
#include "Units/host/VST2ToVST3ID.h"
#include "Units/host/VST3Probe.h"
#include "Units/host/tests/ChildProcess.h"
#include "Units/host/tests/plugins/VST3Module.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// How often this process opened one of the fast scan's files.
std::atomic<int> FastScanFileOpens{0};

} // namespace

// Stands in for the C library's (or the sanitizer's) dlopen in this process, as the real-time
// trap does for malloc, and counts.
extern "C" void* dlopen(const char* File, int Mode)
{
    // RTLD_NEXT looks past this definition to the one it stands in front of; an ordinary lookup
    // could find this function again and call itself without end. The static keeps the address
    // after the first call.
    static const auto Next = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    // File is null when the main program itself is asked for, and strstr must not be given that.
    // The match is on any part of the path, so copies with "Old32" in their names count as well.
    if (File && (std::strstr(File, "CrashOnLoad") || std::strstr(File, "Old32")))
        ++FastScanFileOpens;
    return Next(File, Mode);
}

namespace {

namespace fs = std::filesystem;

const std::u16string ProbeProgramFolder = Utf8ToUtf16(VN_PROGRAM_FOLDER);

// The folder is joined without a separator, so the build's definition has to end with a slash.
std::u16string ProbeFakeVST(const std::string& Name) { return Utf8ToUtf16(std::string(VN_TEST_VST_PLUGINS) + Name + ".so"); }
std::u16string ProbeFakeVST3(const std::string& Name) { return Utf8ToUtf16(std::string(VN_TEST_VST3_PLUGINS) + Name + ".vst3"); }

// Ok is the probe's own return value and says nothing about the number of results: a crashed
// plugin gives false together with one failed result.
struct TProbeTestRun {
    bool Ok = false;
    std::vector<TPluginScanResult> Results;
    std::vector<std::u16string> Log;
};

using TInProcessProbe = bool (*)(const std::u16string&, std::vector<TPluginScanResult>&, const TProbeLogEvent&);

// Loads the plugin into the test process, so a plugin that crashes or hangs would take the whole
// test run with it. Such files go through ProbeVerified or the child instead.
TProbeTestRun ProbeInProcess(TInProcessProbe Probe, const std::u16string& File)
{
    TProbeTestRun Run;
    Run.Ok = Probe(File, Run.Results, [&Run](const std::u16string& Line) { Run.Log.push_back(Line); });
    return Run;
}

// In process, but in a child of this one: for plugins that leave their objects behind, and
// for another's plugins, which are not trusted with the test.
TProbeTestRun ProbeInProcessInChild(TInProcessProbe Probe, const std::u16string& File)
{
    // The child cannot hand objects back, so it sends its run through the descriptor in the
    // encoding the probe program uses, and the parent decodes the collected output.
    const vntest::TChildEnd End = vntest::RunInChild([&](int Fd) {
        const TProbeTestRun Here = ProbeInProcess(Probe, File);
        TProbeAnswer A{Here.Ok, Here.Log, Here.Results};
        const std::string Bytes = EncodeProbeAnswer(A);
        [[maybe_unused]] const ssize_t N = write(Fd, Bytes.data(), Bytes.size());
    }, 20000);
    TProbeAnswer A;
    EXPECT_EQ(End.ExitCode, 0) << Utf16ToUtf8(File);
    // The 0 is the VST2 class, which suits the callers, as they pass ProbeVST2File. If the child
    // died before writing, the exit code and this check both report it with the file's name.
    EXPECT_TRUE(DecodeProbeAnswer(End.Output, File, 0, A)) << Utf16ToUtf8(File);
    // The answer holds its log before its results, while a test run holds the results first, hence
    // the changed order.
    return TProbeTestRun{A.Ok, A.Results, A.Log};
}

// With soVerify the scan functions load the file in the separate probe program found through
// ProbeProgramFolder, so a faulty plugin cannot harm this process.
TProbeTestRun ProbeVerified(bool VST3, const std::u16string& File)
{
    TProbeTestRun Run;
    const auto Log = [&Run](const std::u16string& Line) { Run.Log.push_back(Line); };
    Run.Ok = VST3 ? ScanPlugin_VST3(File, Run.Results, soVerify, ProbeProgramFolder, Log)
                  : ScanPlugin_VST(File, Run.Results, soVerify, ProbeProgramFolder, Log);
    return Run;
}

// Every field of every result, file names included, as one comparable text.
std::string ProbeResultFields(const std::vector<TPluginScanResult>& Results)
{
    // Each result is encoded by itself and followed by its file names as "slot:name;". A name
    // stored under the wrong slot therefore changes the text just as a wrong name does.
    std::string Text;
    for (const TPluginScanResult& R : Results) {
        TProbeAnswer One;
        One.Results = {R};
        Text += EncodeProbeAnswer(One);
        R.ForEachPluginFilename([&Text](int32_t Slot, const std::u16string& Name, bool&) {
            Text += std::to_string(Slot) + ":" + Utf16ToUtf8(Name) + ";";
        });
    }
    return Text;
}

// The caller passes its own run, since some plugins are probed directly and others in a child.
// Return value, fields and log must agree, and so must the order of the results and of the log
// lines.
void ExpectSameProbeBothWays(bool VST3, const std::u16string& File, const TProbeTestRun& Here)
{
    const TProbeTestRun There = ProbeVerified(VST3, File);
    EXPECT_EQ(There.Ok, Here.Ok) << Utf16ToUtf8(File);
    EXPECT_EQ(ProbeResultFields(There.Results), ProbeResultFields(Here.Results)) << Utf16ToUtf8(File);
    EXPECT_EQ(There.Log, Here.Log) << Utf16ToUtf8(File);
}

// A 64-bit library whose header claims the x86 machine.
std::u16string ProbeCopyAs32Bit(const vntest::TTempFolder& Temp, const std::u16string& Library)
{
    // The name has to contain "Old32", as the counting dlopen above looks for it.
    const fs::path Copy = fs::path(Temp.Path("Old32.so"));
    fs::copy_file(Utf16ToUtf8(Library), Copy);
    std::fstream F(Copy, std::ios::in | std::ios::out | std::ios::binary);
    // Offset 18 of an ELF header is the two-byte machine field, and 3, stored low byte first, is
    // the x86. Opening for both reading and writing keeps the rest of the file. The stream is
    // closed as the function returns, so the change is on disk before the caller uses the path.
    F.seekp(18);
    F.put(3).put(0);
    return Utf8ToUtf16(Copy.string());
}

} // namespace

TEST(PluginProbes, VST2TestPluginsGiveTheirKindsVendorAndShellContents)
{
    const TProbeTestRun Effect = ProbeInProcess(&ProbeVST2File, ProbeFakeVST("Effect"));
    ASSERT_TRUE(Effect.Ok);
    ASSERT_EQ(Effect.Results.size(), 1u);
    const TPluginScanResult& E = Effect.Results[0];
    EXPECT_EQ(E.PlugClass, 0);
    EXPECT_EQ(E.Name, u"Effect");
    EXPECT_EQ(E.VendorName, u"Testbench");
    EXPECT_EQ(E.NumInputs, 2);
    EXPECT_EQ(E.NumOutputs, 2);
    // Compared whole, so a stray error flag would fail the test as well.
    EXPECT_EQ(E.Flags, srfWasVerified | srf64Bit);
    EXPECT_EQ(E.ReadPluginFilename(0, true), ProbeFakeVST("Effect"));
    ExpectSameProbeBothWays(false, ProbeFakeVST("Effect"), Effect);

    const TProbeTestRun Synth = ProbeInProcess(&ProbeVST2File, ProbeFakeVST("Synth"));
    ASSERT_EQ(Synth.Results.size(), 1u);
    // Class 4 marks a synth and class 0 an effect; the preset store relies on this to choose
    // between generators and effects.
    EXPECT_EQ(Synth.Results[0].PlugClass, 4);
    EXPECT_FALSE(Synth.Results[0].Category.empty());
    ExpectSameProbeBothWays(false, ProbeFakeVST("Synth"), Synth);

    const TProbeTestRun Shell = ProbeInProcess(&ProbeVST2File, ProbeFakeVST("Shell"));
    ASSERT_TRUE(Shell.Ok);
    ASSERT_EQ(Shell.Results.size(), 3u);
    const std::pair<const char16_t*, int32_t> Subs[] = {
        {u"Shell Alpha", 0x53684131}, {u"Shell Beta", 0x53684232}, {u"Shell Gamma", 0x53684333}};
    // One shell file gives a result for each plugin it contains, in the order in which the shell
    // lists them. Each has its own name and ID but shares the category and the vendor.
    for (size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Shell.Results[I].Name, Subs[I].first);
        EXPECT_EQ(Shell.Results[I].Magic, Subs[I].second);
        EXPECT_EQ(Shell.Results[I].Category, u"shell");
        EXPECT_EQ(Shell.Results[I].VendorName, u"Testbench");
    }
    ExpectSameProbeBothWays(false, ProbeFakeVST("Shell"), Shell);
}

TEST(PluginProbes, WrongMagicFailsSilentlyAndAThrowingPluginIsLogged)
{
    const TProbeTestRun Wrong = ProbeInProcessInChild(&ProbeVST2File, ProbeFakeVST("WrongMagic"));
    EXPECT_FALSE(Wrong.Ok);
    EXPECT_TRUE(Wrong.Results.empty());
    // A library with the wrong magic counts as no plugin at all, so it leaves neither a log line
    // nor a failed result. The comparison after this demands the same from the probe program.
    EXPECT_TRUE(Wrong.Log.empty());
    ExpectSameProbeBothWays(false, ProbeFakeVST("WrongMagic"), Wrong);

    // The exception is caught inside the probe, which is why this plugin can be loaded here
    // without a child.
    const TProbeTestRun Throwing = ProbeInProcess(&ProbeVST2File, ProbeFakeVST("ThrowOnOpen"));
    EXPECT_FALSE(Throwing.Ok);
    EXPECT_TRUE(Throwing.Results.empty());
    EXPECT_EQ(Throwing.Log, std::vector<std::u16string>{u"EXCEPTION (ScanPlugin_VST): refuses to open"});
    ExpectSameProbeBothWays(false, ProbeFakeVST("ThrowOnOpen"), Throwing);
}

TEST(PluginProbes, FloatControlWordsAreTheSameAfterAProbe)
{
    // The x87 unit and the SSE unit have separate control registers, so both are saved. The probe
    // has to run in this process: a change made in a child could not reach these registers, and
    // the test would pass whatever the probe did.
    const uint16_t X87 = GetFPUControlWord();
    const uint32_t Mxcsr = GetMXCSR();
    EXPECT_TRUE(ProbeInProcess(&ProbeVST2File, ProbeFakeVST("FloatChanger")).Ok);
    EXPECT_EQ(GetFPUControlWord(), X87);
    EXPECT_EQ(GetMXCSR(), Mxcsr);
}

TEST(PluginProbes, VST3BundleGivesItsAudioClassesAndExitsTheModuleOnce)
{
    // Held open here, so that the module's counters outlive the probe's unloading.
    void* Held = dlopen(Utf16ToUtf8(VST3BundleLibrary(ProbeFakeVST3("Classes"))).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Held, nullptr);
    // Asks the held handle for a counter function and calls it. Opening the same library twice
    // gives the one loaded module, so the probe's entry and exit show in these counters.
    const auto Count = [Held](const char* Name) { return reinterpret_cast<TestModuleCountProc>(dlsym(Held, Name))(); };
    // Differences are compared, because the counters need not stand at 0 at this point.
    const int32_t Entries = Count(kTestModuleEntryCountName), Exits = Count(kTestModuleExitCountName);
    const TProbeTestRun Classes = ProbeInProcess(&ProbeVST3File, ProbeFakeVST3("Classes"));
    EXPECT_EQ(Count(kTestModuleEntryCountName), Entries + 1);
    EXPECT_EQ(Count(kTestModuleExitCountName), Exits + 1);
    // Comes after the last use of Count, whose function lives in this library. The checks above
    // are EXPECTs, so the handle is closed even when one of them fails.
    dlclose(Held);
    ASSERT_TRUE(Classes.Ok);
    ASSERT_EQ(Classes.Results.size(), 2u);
    EXPECT_EQ(Classes.Results[0].Name, u"Fx Tester");
    // 7 is the class of a VST3 effect and 8 that of an instrument; both come out of the one
    // bundle.
    EXPECT_EQ(Classes.Results[0].PlugClass, 7);
    EXPECT_EQ(Classes.Results[0].GUID, FxClass.ID);
    EXPECT_EQ(Classes.Results[1].PlugClass, 8);
    EXPECT_EQ(Classes.Results[1].GUID, InstrumentClass.ID);
    for (const TPluginScanResult& R : Classes.Results) {
        EXPECT_EQ(R.Flags, srfWasVerified | srf64Bit);
        EXPECT_EQ(R.NumInputs, -1);
        EXPECT_TRUE(R.VendorName.empty());
        // Slot 8 is read for the effect too, although its class is 7: the two VST3 classes must
        // give the same file name through it.
        EXPECT_EQ(R.ReadPluginFilename(8, true), ProbeFakeVST3("Classes"));
    }
    ExpectSameProbeBothWays(true, ProbeFakeVST3("Classes"), Classes);

    // A bundle without an audio class gives false and no results, not a failed result.
    const TProbeTestRun Controller = ProbeInProcess(&ProbeVST3File, ProbeFakeVST3("ControllerOnly"));
    EXPECT_FALSE(Controller.Ok);
    EXPECT_TRUE(Controller.Results.empty());
    ExpectSameProbeBothWays(true, ProbeFakeVST3("ControllerOnly"), Controller);
}

TEST(PluginProbes, CrashingAndHangingPluginsCostOneFailedResultAndTheScanGoesOn)
{
    // The expected log line "no answer in 1 s" depends on this value as well as the length of the
    // test.
    SetProbeTimeLimit(1);
    std::vector<TPluginScanResult> Results;
    std::vector<std::u16string> Log;
    const auto OnLog = [&Log](const std::u16string& Line) { Log.push_back(Line); };
    // The three calls share one list and one log, so each has to append and leave what the earlier
    // calls stored.
    EXPECT_FALSE(ScanPlugin_VST(ProbeFakeVST("CrashOnLoad"), Results, soVerify, ProbeProgramFolder, OnLog));
    EXPECT_FALSE(ScanPlugin_VST(ProbeFakeVST("HangOnLoad"), Results, soVerify, ProbeProgramFolder, OnLog));
    EXPECT_TRUE(ScanPlugin_VST(ProbeFakeVST("Effect"), Results, soVerify, ProbeProgramFolder, OnLog));
    // Set back before the first ASSERT, which could leave the test early and pass the short limit
    // on to later tests.
    SetProbeTimeLimit(10);
    ASSERT_EQ(Results.size(), 3u);
    for (size_t I = 0; I < 2; ++I) {
        // A failed plugin keeps the bitness read from its file and is filed under class 0, as its
        // kind was not learned.
        EXPECT_EQ(Results[I].Flags, srfError | srf64Bit);
        EXPECT_EQ(Results[I].PlugClass, 0);
    }
    EXPECT_EQ(Results[0].Name, u"CrashOnLoad");
    EXPECT_EQ(Results[1].ReadPluginFilename(0, true), ProbeFakeVST("HangOnLoad"));
    EXPECT_TRUE(Results[2].Has(srfWasVerified));
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"EXCEPTION (ScanPlugin_VST): crashed (signal 11)",
                                                 u"EXCEPTION (ScanPlugin_VST): no answer in 1 s"}));
    // Every probe program was reaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    // waitpid gives -1 with ECHILD when this process has no children at all. A probe still running
    // would give 0, and one that ended without being collected would give its process ID.
    EXPECT_EQ(errno, ECHILD);
}

TEST(PluginProbes, AnAnswerCutShortOrTooLongIsAFailedResult)
{
    TProbeAnswer Real;
    Real.Ok = true;
    Real.Results = ProbeInProcess(&ProbeVST2File, ProbeFakeVST("Shell")).Results;
    const std::string Bytes = EncodeProbeAnswer(Real);
    vntest::TTempFolder Temp;
    const std::string AnswerFile = Temp.Path("answer");
    // Stored one byte short, so what the scripts send from this file is already incomplete.
    std::ofstream(AnswerFile, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size() - 1));
    // Answers go to descriptor 3. The oversized script follows the short answer with zeros that do
    // not end, so the reader has to give up by itself; the failing one exits without having
    // written anything.
    const std::pair<const char*, std::string> Liars[] = {
        {"truncated", "head -c " + std::to_string(Bytes.size() - 1) + " " + AnswerFile + " >&3"},
        {"oversized", "cat " + AnswerFile + " /dev/zero >&3"},
        {"garbage", "echo nonsense >&3"},
        {"failing", "exit 1"},
    };
    for (const auto& [What, Script] : Liars) {
        const std::string Program = Temp.Path(What);
        // The stream is a temporary and is closed at the end of the statement. Linux refuses to
        // execute a file that is still open for writing, so keeping it open would spoil the start.
        std::ofstream(Program) << "#!/bin/sh\n" << Script << "\n";
        fs::permissions(Program, fs::perms::owner_all);
        std::vector<TPluginScanResult> Results;
        std::vector<std::u16string> Log;
        EXPECT_FALSE(RunProbeProgram(Utf8ToUtf16(Program), pfVST2, ProbeFakeVST("Shell"), Results,
                                     [&Log](const std::u16string& Line) { Log.push_back(Line); }))
            << What;
        ASSERT_EQ(Results.size(), 1u) << What;
        EXPECT_EQ(Results[0].Flags, srfError | srf64Bit) << What;
        // The four faults share one message and one kind of result, so a caller need not tell them
        // apart.
        EXPECT_EQ(Log, std::vector<std::u16string>{u"EXCEPTION (ScanPlugin_VST): invalid answer"}) << What;
    }
    // The folder given here contains no probe program, so the start itself fails. That too costs
    // one failed result, with a message of its own.
    std::vector<TPluginScanResult> Missing;
    std::u16string MissingLog;
    EXPECT_FALSE(ScanPlugin_VST(ProbeFakeVST("Effect"), Missing, soVerify, Temp.Path16(""),
                                [&MissingLog](const std::u16string& Line) { MissingLog = Line; }));
    ASSERT_EQ(Missing.size(), 1u);
    EXPECT_TRUE(Missing[0].Has(srfError));
    EXPECT_EQ(MissingLog, u"EXCEPTION (ScanPlugin_VST): cannot start the probe program");
    TProbeAnswer Out;
    // Tries each shorter length from 0 up, so a cut at a field border is refused just like one
    // inside a field. Together with the extra byte below, this leaves the exact length as the one
    // that decodes.
    for (size_t Size = 0; Size < Bytes.size(); ++Size)
        EXPECT_FALSE(DecodeProbeAnswer(std::string_view(Bytes).substr(0, Size), ProbeFakeVST("Shell"), 0, Out)) << Size;
    EXPECT_FALSE(DecodeProbeAnswer(Bytes + '\0', ProbeFakeVST("Shell"), 0, Out));
    EXPECT_FALSE(DecodeProbeAnswer(Bytes, ProbeFakeVST3("Classes"), 8, Out)); // VST2 classes in a VST3 answer
    ASSERT_TRUE(DecodeProbeAnswer(Bytes, ProbeFakeVST("Shell"), 0, Out));
    EXPECT_EQ(ProbeResultFields(Out.Results), ProbeResultFields(Real.Results));
}

TEST(PluginProbes, FastScanLoadsNothingAndKeepsTheFilesBitness)
{
    vntest::TTempFolder Temp;
    const std::u16string Old = ProbeCopyAs32Bit(Temp, ProbeFakeVST("CrashOnLoad"));
    std::vector<TPluginScanResult> Results;
    // The count belongs to the whole process, so opens made by earlier tests are dropped first.
    FastScanFileOpens = 0;
    EXPECT_TRUE(ScanPlugin_VST(Old, Results, soPreventPopups, ProbeProgramFolder));
    EXPECT_TRUE(ScanPlugin_VST(ProbeFakeVST("CrashOnLoad"), Results, 0, ProbeProgramFolder));
    EXPECT_TRUE(ScanPlugin_VST3(ProbeFakeVST3("Classes"), Results, 0, ProbeProgramFolder));
    ASSERT_EQ(Results.size(), 3u);
    // No flags at all: the altered machine field makes the file count as 32-bit, and nothing was
    // verified.
    EXPECT_EQ(Results[0].Flags, 0);
    EXPECT_FALSE(Results[0].Has(srf64Bit));
    EXPECT_EQ(Results[0].ReadPluginFilename(0, false), Old);
    EXPECT_EQ(Results[1].Flags, srf64Bit);
    EXPECT_EQ(Results[1].Name, u"CrashOnLoad");
    // One result for the whole bundle, with its name taken from the file and class 8. The two
    // classes inside are learned when the module is loaded, as the bundle test shows.
    EXPECT_EQ(Results[2].PlugClass, 8);
    EXPECT_EQ(Results[2].Flags, srf64Bit);
    EXPECT_EQ(Results[2].Name, u"Classes");
    // A file of the other bitness is never verified either.
    Results.clear();
    // Refused with no result at all, unlike a crash, which would leave one marked srfError.
    EXPECT_FALSE(ScanPlugin_VST(Old, Results, soVerify, ProbeProgramFolder));
    EXPECT_FALSE(ProbeVST2File(Old, Results, {}));
    EXPECT_TRUE(Results.empty());
    EXPECT_EQ(FastScanFileOpens, 0);
    // The count sees the probes' loads.
    fs::copy_file(Utf16ToUtf8(ProbeFakeVST("Effect")), Temp.Path("Old32Counted.so"));
    // A working plugin under a counted name. Without this check the 0 above would prove little,
    // since it would also be 0 if the probes' loads did not pass through the counting dlopen.
    EXPECT_TRUE(ProbeVST2File(Temp.Path16("Old32Counted.so"), Results, {}));
    EXPECT_EQ(FastScanFileOpens, 1);
}

TEST(PluginProbes, DebiansPluginsProbeAlikeHereAndInTheProbeProgram)
{
    VN_REQUIRE_TOOLS("nm");
    VN_REQUIRE_FILES("/usr/lib/vst/MaFreeverb-vst.so", "/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/Kars-vst.so",
                     "/usr/lib/vst/Nekobi-vst.so");
    const std::pair<const char*, int> Named[] = {{"MaFreeverb-vst", 0}, {"3BandEQ-vst", 0}, {"Kars-vst", 4}, {"Nekobi-vst", 4}};
    for (const auto& [Name, Class] : Named) {
        const std::u16string File = Utf8ToUtf16(std::string("/usr/lib/vst/") + Name + ".so");
        // Run in a child, whose answer is then compared with that of the probe program.
        const TProbeTestRun Here = ProbeInProcessInChild(&ProbeVST2File, File);
        ASSERT_EQ(Here.Results.size(), 1u) << Name;
        EXPECT_EQ(Here.Results[0].PlugClass, Class) << Name;
        EXPECT_FALSE(Here.Results[0].VendorName.empty()) << Name;
        EXPECT_FALSE(Here.Results[0].Category.empty()) << Name;
        ExpectSameProbeBothWays(false, File, Here);
    }
    for (const auto& Entry : fs::recursive_directory_iterator("/usr/lib/vst")) {
        if (Entry.path().extension() != ".so")
            continue;
        const std::u16string File = Utf8ToUtf16(Entry.path().string());
        // Told apart by binutils, not by our own reader of the file.
        const std::string Symbols = vntest::ToolOutput("nm -D --defined-only '" + Entry.path().string() + "'");
        // The space before and the line end after make the whole symbol name match, so a symbol
        // such as "domain" is not taken for "main".
        const bool HasEntry = Symbols.find(" VSTPluginMain\n") != std::string::npos ||
                              Symbols.find(" main\n") != std::string::npos;
        const TProbeTestRun Run = ProbeVerified(false, File);
        // A library without an entry point gives no result, not a failed one.
        EXPECT_EQ(Run.Results.size(), HasEntry ? 1u : 0u) << Entry.path();
        if (HasEntry) {
            EXPECT_TRUE(Run.Results[0].Has(srfWasVerified)) << Entry.path();
        }
    }
}

TEST(PluginProbes, ScanHostAnswers)
{
    EXPECT_EQ(ScanHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2400);
    EXPECT_EQ(ScanHostCallback(nullptr, audioMasterPinConnected, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(ScanHostCallback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(ScanHostCallback(nullptr, audioMasterCanDo, 0, 0, nullptr, 0), 0);
    // 1 means yes, -1 means no and 0 means that the host does not know the question. The match is
    // exact: "sendvstevents" in small letters and the empty text both get 0.
    const std::map<std::string, intptr_t> CanDo = {
        {"sendVstEvents", 1}, {"sendVstMidiEvent", 1}, {"supportShell", 1}, {"sendVstTimeInfo", 1},
        {"supplyIdle", 1}, {"acceptIOChanges", 1}, {"receiveVstMidiEvent", 1}, {"shellCategory", 1},
        {"receiveVstEvents", -1}, {"receiveVstTimeInfo", -1}, {"reportConnectionChanges", -1},
        {"asyncProcessing", -1}, {"offline", -1}, {"openFileSelector", 0}, {"sendvstevents", 0}, {"", 0}};
    for (const auto& [Text, Answer] : CanDo) {
        // The callback takes a pointer to writable data, while the keys of a map are constant, so
        // each question is asked with a copy.
        std::string Asked = Text;
        EXPECT_EQ(ScanHostCallback(nullptr, audioMasterCanDo, 0, 0, Asked.data(), 0), Answer) << Text;
        EXPECT_EQ(ScanHostCallback(nullptr, audioMasterGetVendorString, 0, 0, Asked.data(), 0), 0) << Text;
    }
}

TEST(PluginProbes, VST2IDsAndNamesGiveTheirVST3ClassIDs)
{
    // Expected values computed apart with Python's uuid module from the 32-digit text.
    struct TCase {
        int32_t ID;
        const char* Name;
        TGUID GUID;
    };
    // The ID's bytes are 56 53 54, the letters VST, then the four bytes of the VST2 ID, then nine
    // bytes of the name in small letters, padded with zeros. Kars gives 5653544B, 6172, 736B and
    // then 61 72 73. The cases cover a name of exactly nine letters, longer names cut to nine,
    // capitals, a negative ID (-2 becomes FFFFFFFE) and an empty name.
    const TCase Cases[] = {
        {0x54457831, "Gain", {0x56535454, 0x4578, 0x3167, {0x61, 0x69, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x00}}},
        {0x4B617273, "Kars", {0x5653544B, 0x6172, 0x736B, {0x61, 0x72, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00}}},
        {0x6E656B6F, "abcdefghi", {0x5653546E, 0x656B, 0x6F61, {0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69}}},
        {-2, "MaFreeverb Long Name", {0x565354FF, 0xFFFF, 0xFE6D, {0x61, 0x66, 0x72, 0x65, 0x65, 0x76, 0x65, 0x72}}},
        {0x12345678, "UPPER CASE", {0x56535412, 0x3456, 0x7875, {0x70, 0x70, 0x65, 0x72, 0x20, 0x63, 0x61, 0x73}}},
        {0, "", {0x56535400, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(VST2IDToVST3GUID(C.ID, C.Name), C.GUID) << C.Name;
    // With true the third letter turns from T (54) into E (45), so the first field is 5653454B
    // instead of 5653544B.
    EXPECT_EQ(VST2IDToVST3GUID(0x4B617273, "Kars", true).D1, 0x5653454Bu);
}
