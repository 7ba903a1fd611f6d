// The plugin scanner over generated program folders: what a fast scan finds, the database's
// known results taken over instead of probing, the native folders, the progress texts, the hand
// over of a verifying scan to the plugin manager program, verifying scans through the probe
// program over faulty and real plugins, and the engine's entry points.
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Units/base/FileFolderTools.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/ProbeProcess.h"
#include "Units/host/RackwiseLaunch.h"
#include "Units/host/tests/VerifyingScanTree.h"
#include "testing/OutsideTools.h"
#include "testing/ProgressRecorder.h"

namespace plugin_scanner_test {

using scan_tree::LayVerifyingTree;
using scan_tree::TScanTree;
namespace fs = std::filesystem;

// Counts the probes and keeps the options they were given.
class TCountingScanner : public TPluginScanner {
public:
    using TPluginScanner::TPluginScanner;
    // Counts over the scanner's whole life; a test that wants the number for one scan needs a new
    // scanner.
    int Probes = 0;
    // Holds the options of the latest probe only, and keeps them if a later scan probes nothing.
    TScanOptions ProbeOptions = 0;

protected:
    // Overrides the step that looks into a plugin file. It passes the call on to the real probe,
    // so the results are those of a plain TPluginScanner, and files taken from the database show
    // up as probes that did not happen.
    bool ProbePlugin(int32_t PassClass, const std::u16string& FileName, std::vector<TPluginScanResult>& Results,
                     TScanOptions Options) override
    {
        ++Probes;
        ProbeOptions = Options;
        return TPluginScanner::ProbePlugin(PassClass, FileName, Results, Options);
    }
};

// "class flags slot:file ... name", files relative to the program folder.
std::string ResultLine(const TPluginScanResult& R, const TScanTree& T)
{
    char Flags[8];
    std::snprintf(Flags, sizeof Flags, "0x%02X", unsigned(R.Flags));
    std::string Line = std::to_string(R.PlugClass) + " " + Flags;
    // Stop is left alone, so the walk covers all slots, and the empty ones have to be skipped
    // here.
    R.ForEachPluginFilename([&](int32_t Slot, const std::u16string& Name, bool&) {
        if (!Name.empty())
            Line += " " + std::to_string(Slot) + ":" + T.Relative(Name);
    });
    return Line + " " + Utf16ToUtf8(R.Name);
}

// In file-system order, which is no fixed order: sorted.
std::vector<std::string> GoldenList(const std::vector<TPluginScanResult>& Results, const TScanTree& T)
{
    std::vector<std::string> Lines;
    for (const TPluginScanResult& R : Results)
        Lines.push_back(ResultLine(R, T));
    // Expected lists must be sorted the same way before they are compared.
    std::sort(Lines.begin(), Lines.end());
    return Lines;
}

// Lays out nine things a scan probes: seven VST files, where Duo counts twice, and two VST3
// bundles. The readme is there to be passed over.
void LayVSTFiles(const TScanTree& T)
{
    T.Elf("Plugins/VST/Reverb.so");
    T.Elf("Plugins/VST/Sub/Deep/Chorus.SO");
    T.Elf("Plugins/VST/.Hidden.so");
    T.Elf("Plugins/VST/Old32.so", false);
    // A folder ending in .vst is an ordinary folder here: the result names the .so inside it. A
    // .vst3 folder, by contrast, is itself the plugin, and the result names the bundle.
    T.Elf("Plugins/VST/ProM.vst/ProM.so");
    T.Elf("Plugins/VST/Duo.so", false);
    T.Elf("Plugins/VST/Duo_x64.so");
    T.File("Plugins/VST/readme.txt");
    T.Elf("VST3/Pad.vst3/Contents/x86_64-linux/Pad.so");
    T.Elf("VST3/Sub/Lead.vst3/Contents/x86_64-linux/Lead.so");
}

TPluginScanResult KnownResult(const TScanTree& T, int32_t PlugClass, const std::string& Name,
                              std::initializer_list<std::pair<const char*, bool>> Files, TPluginScanResultFlags Flags)
{
    TPluginScanResult R;
    // The empty file name makes Init set only the class and the defaults; the files follow one by
    // one, because a plugin may have both a 32-bit and a 64-bit one.
    R.Init(u"", false, PlugClass);
    for (const auto& [File, Is64Bit] : Files)
        R.WritePluginFilename(T.Path16(File), PlugClass, Is64Bit, false);
    R.Name = Utf8ToUtf16(Name);
    // Replaces the flags instead of adding to them, so the caller has to name srf64Bit as well
    // where it is wanted.
    R.Flags = Flags;
    // A mark by which a result read back from the database can be recognised.
    R.VendorName = u"Stored";
    return R;
}

// The descriptions a previous scan left, one of them only in a "New" folder, which is not read.
void LayDatabase(const TScanTree& T)
{
    const std::string VST = "Data/Patches/Plugin database/Installed/Effects/VST/";
    // The folders have to be made here, as the tree starts without any database.
    const auto Store = [&T](const std::string& Rel, const TPluginScanResult& R) {
        fs::create_directories(fs::path(T.Path(Rel)).parent_path());
        UpdatePluginNFOFile(T.Path16(Rel), false, R, {});
    };
    Store(VST + "Reverb.nfo", KnownResult(T, 0, "Reverb", {{"Plugins/VST/Reverb.so", true}}, srfWasVerified | srf64Bit));
    // Stored as failed, so that the scan options for existing and for failed plugins can be told
    // apart: soRescanFailed must probe this file again, soRescanExisting must not.
    Store(VST + "Chorus.nfo", KnownResult(T, 0, "Chorus", {{"Plugins/VST/Sub/Deep/Chorus.SO", true}}, srfError | srf64Bit));
    // One description for two files. Taking it over spares two probes, not one.
    Store(VST + "Duo.nfo", KnownResult(T, 0, "Duo", {{"Plugins/VST/Duo.so", false}, {"Plugins/VST/Duo_x64.so", true}},
                                       srfWasVerified | srfIsCombined | srf64Bit));
    Store(VST + "New/Hidden.nfo", KnownResult(T, 0, "Hidden", {{"Plugins/VST/.Hidden.so", true}}, srfWasVerified));
    // Stored as class 7 although it lies among the generators, whereas a probe of the bundle gives
    // class 8. The class in the golden line therefore shows which way the result came.
    Store("Data/Patches/Plugin database/Installed/Generators/VST3/Pad.nfo",
          KnownResult(T, 7, "Pad", {{"VST3/Pad.vst3", true}}, srfWasVerified | srf64Bit));
}

TEST(PluginScanner, FastScansProbeWhatTheDatabaseDoesNotKnow)
{
    // These four are probed in each case, since no description that is read mentions them. A fast
    // scan does not verify, so 0x01 is missing from their flags.
    const std::vector<std::string> Probed = {
        "0 0x00 1:Plugins/VST/Old32.so Old32",
        "0 0x20 2:Plugins/VST/.Hidden.so .Hidden",
        "0 0x20 2:Plugins/VST/ProM.vst/ProM.so ProM",
        "8 0x20 4:VST3/Sub/Lead.vst3 Lead",
    };
    const std::string Reverb = "0 0x20 2:Plugins/VST/Reverb.so Reverb", Chorus = "0 0x20 2:Plugins/VST/Sub/Deep/Chorus.SO Chorus",
                      Pad = "8 0x20 4:VST3/Pad.vst3 Pad";
    // The 32- and 64-bit files of one plugin, probed, combine into one result.
    const std::string DuoProbed = "0 0x28 1:Plugins/VST/Duo.so 2:Plugins/VST/Duo_x64.so Duo_x64";
    // A result taken over keeps its stored flags and gains srfPrevious, 0x10. Reverb becomes 0x01
    // + 0x20 + 0x10 = 0x31, the failed Chorus 0x02 + 0x20 + 0x10 = 0x32, and the combined Duo
    // 0x39.
    const std::string KnownReverb = "0 0x31 2:Plugins/VST/Reverb.so Reverb",
                      KnownChorus = "0 0x32 2:Plugins/VST/Sub/Deep/Chorus.SO Chorus",
                      KnownDuo = "0 0x39 1:Plugins/VST/Duo.so 2:Plugins/VST/Duo_x64.so Duo",
                      KnownPad = "7 0x31 4:VST3/Pad.vst3 Pad";
    const auto With = [&Probed](std::vector<std::string> More) {
        More.insert(More.end(), Probed.begin(), Probed.end());
        return More;
    };
    // Without a database all nine are probed. The descriptions cover five of them, Reverb, Chorus,
    // Pad and the two Duo files, which leaves 4. Rescanning existing ones brings back all but
    // Chorus, giving 8; rescanning failed ones brings back Chorus alone, giving 5.
    const struct {
        const char* What;
        bool Database;
        TScanOptions Options;
        std::vector<std::string> Golden;
        int Probes;
    } Cases[] = {
        {"no database", false, 0x184, With({Reverb, Chorus, Pad, DuoProbed}), 9},
        {"known results taken over", true, 0x184, With({KnownReverb, KnownChorus, KnownPad, KnownDuo}), 4},
        {"rescan existing", true, 0x184 | soRescanExisting, With({Reverb, KnownChorus, Pad, DuoProbed}), 8},
        {"rescan failed", true, 0x184 | soRescanFailed, With({KnownReverb, Chorus, KnownPad, KnownDuo}), 5},
        {"both", true, 0x184 | soRescanExisting | soRescanFailed, With({Reverb, Chorus, Pad, DuoProbed}), 9},
    };
    for (const auto& C : Cases) {
        // A tree for each case, because the scan may write into the database folder and would
        // otherwise change what the next case finds.
        TScanTree T;
        LayVSTFiles(T);
        if (C.Database)
            LayDatabase(T);
        auto S = T.MakeScanner<TCountingScanner>();
        S->Scan(C.Options);
        EXPECT_FALSE(S->IsScanning()) << C.What;
        std::vector<std::string> Expected = C.Golden;
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(GoldenList(S->ResultList, T), Expected) << C.What;
        EXPECT_EQ(S->Probes, C.Probes) << C.What;
    }
}

TEST(PluginScanner, EveryKnownFileIsTakenOverWithoutAProbe)
{
    TScanTree T;
    T.Elf("Plugins/VST/Reverb.so");
    T.Elf("Plugins/VST/Duo.so", false);
    T.Elf("Plugins/VST/Duo_x64.so");
    T.Elf("VST3/Pad.vst3/Contents/x86_64-linux/Pad.so");
    LayDatabase(T);
    auto S = T.MakeScanner<TCountingScanner>();
    S->Scan(0x184);
    EXPECT_EQ(S->Probes, 0);
    // Four files but three results, since both Duo files belong to one description.
    ASSERT_EQ(S->ResultList.size(), 3u);
    for (const TPluginScanResult& R : S->ResultList) {
        EXPECT_TRUE(R.Has(srfPrevious));
        EXPECT_EQ(R.VendorName, u"Stored");
    }
    // The database's state at the start: the known files met again, no preset files.
    ASSERT_NE(S->PreviouslyScanned(T.Path16("Plugins/VST/duo_x64.SO")), nullptr);
    // Both files lead to the same record, not to two equal ones. That is how the second file can
    // tell that the plugin was already handed on.
    EXPECT_EQ(S->PreviouslyScanned(T.Path16("Plugins/VST/Duo.so")), S->PreviouslyScanned(T.Path16("Plugins/VST/Duo_x64.so")));
    EXPECT_TRUE(S->PreviouslyScanned(T.Path16("Plugins/VST/Duo.so"))->StillExists);
    // The database was laid with .nfo files only, and the list is about .bst files.
    EXPECT_EQ(S->ExistingPresetFiles.Count(), 0);
}

TEST(PluginScanner, NativeFoldersGiveOneVerifiedResultEach)
{
    TScanTree T;
    T.File("Plugins/Brivo/Effects/Alpha/Alpha.dll");
    T.Elf("Plugins/Brivo/Effects/Alpha/Alpha_x64.so");
    T.Elf("Plugins/Brivo/Effects/Beta/beta_X64.so"); // the 64-bit file alone, in another case
    // The file is not called after its folder. The result below is still named "Gamma", so the
    // folder gives a native plugin its name.
    T.File("Plugins/Brivo/Generators/Gamma/BrivoPlug.dll");
    T.Elf("Plugins/Brivo/Generators/Gamma/libBrivoPlug_x64.so");
    T.File("Plugins/Brivo/Generators/Delta/Delta.dll"); // a placeholder without its library
    T.File("Plugins/Brivo/Generators/Empty/notes.txt");
    T.File("Plugins/Brivo/Generators/readme.txt");
    auto S = T.MakeScanner<TCountingScanner>();
    std::vector<std::pair<std::string, bool>> Finished;
    // Collects failures as well, which leave no result behind and would otherwise go unseen.
    S->OnScanPluginFinished = [&](TPluginScanner&, const std::u16string& File, int32_t, bool Success) {
        Finished.emplace_back(T.Relative(File), Success);
    };
    S->Scan(0x184);
    // Where both files exist the result names the .dll, and the library beside it adds the 64-bit
    // flag: 0x21 for Alpha, but 0x01 for Delta with its .dll alone. Beta has no .dll, so its .so
    // is named, in the spelling found on disk.
    EXPECT_EQ(GoldenList(S->ResultList, T), (std::vector<std::string>{
                                                "2 0x21 0:Plugins/Brivo/Effects/Alpha/Alpha.dll Alpha",
                                                "2 0x21 0:Plugins/Brivo/Effects/Beta/beta_X64.so Beta",
                                                "3 0x01 0:Plugins/Brivo/Generators/Delta/Delta.dll Delta",
                                                "3 0x21 0:Plugins/Brivo/Generators/Gamma/BrivoPlug.dll Gamma",
                                            }));
    for (const TPluginScanResult& R : S->ResultList) {
        EXPECT_EQ(R.NumInputs, R.PlugClass == 2 ? 2 : 0);
        EXPECT_EQ(R.NumOutputs, 2);
    }
    // Native plugins are verified from their folders alone, without a probe.
    EXPECT_EQ(S->Probes, 0);
    std::sort(Finished.begin(), Finished.end());
    // The report names a .dll called after the folder entry, whether or not such a file exists:
    // Gamma.dll although the folder holds BrivoPlug.dll. Even the plain readme.txt is reported as
    // an entry that failed.
    EXPECT_EQ(Finished, (std::vector<std::pair<std::string, bool>>{
                            {"Plugins/Brivo/Effects/Alpha/Alpha.dll", true},
                            {"Plugins/Brivo/Effects/Beta/Beta.dll", true},
                            {"Plugins/Brivo/Generators/Delta/Delta.dll", true},
                            {"Plugins/Brivo/Generators/Empty/Empty.dll", false},
                            {"Plugins/Brivo/Generators/Gamma/Gamma.dll", true},
                            {"Plugins/Brivo/Generators/readme.txt/readme.txt.dll", false},
                        }));
    EXPECT_EQ(S->GetPathForVNPlugin(3, u"Gamma"), T.Path16("Plugins/Brivo/Generators/Gamma/"));
    EXPECT_EQ(S->GetPathForVNPlugin(4, u"Gamma"), u""); // stored as class 0
}

TEST(PluginScanner, ProgressTextsAndLogLinesFollowThePasses)
{
    // One plugin for each place, so the order of the reports is set by the passes and not by the
    // file system.
    TScanTree T;
    T.File("Plugins/Brivo/Effects/Alpha/Alpha.dll");
    T.Elf("Plugins/Brivo/Effects/Alpha/Alpha_x64.so");
    T.Elf("Plugins/VST/Sub/Chorus.so");
    T.Elf("VST3/Pad.vst3/Contents/x86_64-linux/Pad.so");
    auto S = T.MakeScanner();
    std::vector<std::pair<std::u16string, int32_t>> Log;
    S->OnAddToLog = [&Log](TPluginScanner&, const std::u16string& Text, bool Save, int32_t Indent) {
        EXPECT_FALSE(Save);
        Log.emplace_back(Text, Indent);
    };
    // Made before the scan and not handed to it; it has to exist while the scanner reports its
    // progress.
    vntest::TProgressRecorder Progress;
    S->Scan(0x184);
    std::vector<std::string> Reports;
    for (const vntest::TProgressCall& C : Progress.Calls) {
        EXPECT_EQ(C.Obj, S.get());
        Reports.push_back(C.Text + " " + std::to_string(C.Pos) + "/" + std::to_string(C.Total));
    }
    // The passes run in the order native, VST, VST3, then storing. A folder is reported as 0/0
    // when it is entered, a plugin with its position and the total, as in 0/1.
    EXPECT_EQ(Reports, (std::vector<std::string>{
                           "Scanning Alpha [VN] 0/1",
                           "Scanning VST [VST] 0/0",
                           "Scanning Sub [VST] 0/0",
                           "Scanning Chorus [VST] 0/1",
                           "Scanning VST3 [VST3] 0/0",
                           "Scanning Pad [VST3] 0/1",
                           "Storing plugin presets 0/0",
                       }));
    // An indent of 1 opens a section, -1 closes it, and 0 is a line within. The opening and
    // closing lines must balance, or later text would stay shifted. Presets are stored in the
    // order in which the passes found the plugins.
    EXPECT_EQ(Log, (std::vector<std::pair<std::u16string, int32_t>>{
                       {u"Brivo", 1}, {u"Finished (Brivo)", -1}, {u"VST", 1},
                       {u"Finished (VST)", -1}, {u"VST3", 1}, {u"Finished (VST3)", -1},
                       {u"Storing presets", 1}, {u"Store preset - class=VN name=\"Alpha\"", 0},
                       {u"Store preset - class=VST name=\"Chorus\"", 0}, {u"Store preset - class=VST3 name=\"Pad\"", 0},
                       {u"Finished storing presets", -1}}));
}

TEST(PluginScanner, OptionsTheScanDropsNeverReachTheProbes)
{
    TScanTree T;
    T.Elf("Plugins/VST/Reverb.so");
    auto S = T.MakeScanner<TCountingScanner>();
    // soCombineVST2And3 is dropped unless soCombinePlugins comes with it. soPreventPopups is taken
    // from the scanner's own field: given as an option alone it is removed, and with the field set
    // it is added unasked.
    const struct {
        TScanOptions Given;
        bool PreventPopups;
        TScanOptions Probed;
    } Cases[] = {
        {soCombineVST2And3, false, 0},
        {soCombineVST2And3 | soCombinePlugins, false, soCombineVST2And3 | soCombinePlugins},
        {0x184 | soPreventPopups, false, 0x184},
        {soStorePresets, true, soStorePresets | soPreventPopups},
    };
    for (const auto& C : Cases) {
        S->PreventPopups = C.PreventPopups;
        S->Scan(C.Given);
        // The tree holds a single plugin file, so the options seen are those of the one file
        // probed.
        EXPECT_EQ(S->ProbeOptions, C.Probed) << C.Given;
    }
}

TEST(PluginScanner, TheDatabaseFoldersFollowAnExistingProgramFolder)
{
    TScanTree T;
    // The path gets its closing slash in any case, but as the folder does not exist, the paths
    // below it stay empty.
    TPluginScanner S(u"/no/such/program");
    EXPECT_EQ(S.VNPath(), u"/no/such/program/");
    EXPECT_EQ(S.PresetStoragePath, u"");
    // Given without the closing slash, to show that SetVNPath adds it before the other paths are
    // built on it.
    S.SetVNPath(Utf8ToUtf16(T.Program.substr(0, T.Program.size() - 1)));
    EXPECT_EQ(S.VNPath(), Utf8ToUtf16(T.Program));
    EXPECT_EQ(S.PresetStoragePath, T.Path16("Data/Patches/Plugin database/Installed/"));
    EXPECT_EQ(S.PluginIDsPath, T.Path16("Data/Patches/Plugin database/Installed/Plugin IDs/"));
    EXPECT_EQ(S.DefaultPresetPath, T.Path16("Data/System/Default/"));
    EXPECT_EQ(S.LegacyPresetPath, T.Path16("Data/System/Default/Installed plugins/"));
    // A scan starts with an empty Plugin IDs folder and lists the preset files there were.
    T.File("Data/Patches/Plugin database/Installed/Plugin IDs/VST/12.NFO", "old");
    T.File("Data/Patches/Plugin database/Installed/Effects/VST/Reverb.BST");
    T.File("Data/Patches/Plugin database/Installed/Effects/VST/.Hidden.bst");
    S.Scan(0x184 & ~soStorePresets); // storing would make the installed folder anew
    EXPECT_TRUE(fs::is_directory(T.Path("Data/Patches/Plugin database/Installed/Plugin IDs")));
    EXPECT_TRUE(fs::is_empty(T.Path("Data/Patches/Plugin database/Installed/Plugin IDs")));
    // The two .bst files count whatever their letter case and even with a leading dot; the .NFO
    // file does not.
    EXPECT_EQ(S.ExistingPresetFiles.Count(), 2);
    // Entries are relative to the installed folder, and the lookup ignores letter case. Only
    // "found" matters here, so the position is left open.
    EXPECT_GE(S.ExistingPresetFiles.IndexOfAbc(u"effects/vst/reverb.bst"), 0);
    EXPECT_GE(S.ExistingPresetFiles.IndexOfAbc(u"Effects/VST/.Hidden.bst"), 0);
}

// The plugin manager program of the tree: a script that writes down its arguments, one a line.
void LayRackwiseSpy(const TScanTree& T)
{
    const std::string Program = T.Path("System/Tools/Rackwise/Rackwise");
    // Writes to args.part first and renames it when done. Whoever sees args.txt can therefore rely
    // on its being complete.
    T.File("System/Tools/Rackwise/Rackwise", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + T.Path("args.part") +
                                                 "\"\nmv \"" + T.Path("args.part") + "\" \"" + T.Path("args.txt") + "\"\n");
    // A file written through a stream is not executable, and the script could not be started
    // without this.
    fs::permissions(Program, fs::perms::owner_all);
}

// This process's children, from every thread's list.
std::string ChildProcesses()
{
    std::string Children;
    // Linux lists children under the thread that started them, so looking at the main thread alone
    // could miss one. A child that has ended but was not reaped is still listed.
    for (const auto& Task : fs::directory_iterator("/proc/self/task")) {
        // A new stream for each thread: inserting an empty children file sets the fail bit, and a
        // shared stream would then ignore the threads that follow.
        std::ostringstream Text;
        Text << std::ifstream(Task.path() / "children").rdbuf();
        Children += Text.str();
    }
    return Children;
}

// Waits for what another process does, with a deadline far beyond any run.
template <class TCondition>
bool EventuallyTrue(TCondition Condition)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the clock, so one that already holds returns at once, and one
    // that came true during the last sleep still counts.
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(PluginScanner, AVerifyingScanStartsOnlyThePluginManager)
{
    const std::string Folder = "/Stays/Quoted";
    // Each option starts with its own blank, so parts can be left out without stray spaces. The
    // VST folder is passed on only if it exists: "/no/such/folder" vanishes, "/" stays.
    const struct {
        bool Deep;
        const char* VSTFolder;
        std::string Expected;
    } Lines[] = {
        {true, "", " -vnpath \"/prog/\" -deepscan"},
        {false, "", " -vnpath \"/prog/\""},
        {true, "/no/such/folder", " -vnpath \"/prog/\" -deepscan"},
        {true, "/", " -vnpath \"/prog/\" -deepscan -vstpath \"/\""},
    };
    for (const auto& L : Lines)
        EXPECT_EQ(Utf16ToUtf8(BuildRackwiseCommandLine(u"/prog/", L.Deep, Utf8ToUtf16(L.VSTFolder))), L.Expected);

    for (const bool WithProgram : {false, true}) {
        TScanTree T;
        LayVSTFiles(T);
        if (WithProgram)
            LayRackwiseSpy(T);
        auto S = T.MakeScanner<TCountingScanner>();
        // A result from before the scan. It must still be there afterwards, since the scan is
        // handed over and this scanner's own list is not touched.
        S->ResultList.resize(1);
        S->ResultList[0].Name = u"From before";
        int Events = 0;
        S->OnScanPlugin = [&Events](TPluginScanner&, const std::u16string&, int32_t) { ++Events; };
        S->Scan(0x186);
        EXPECT_FALSE(S->IsScanning());
        ASSERT_EQ(S->ResultList.size(), 1u);
        EXPECT_EQ(S->ResultList[0].Name, u"From before");
        // Neither number can be negative, so a sum of 0 means no plugin was announced and none was
        // probed.
        EXPECT_EQ(Events + S->Probes, 0);
        EXPECT_FALSE(fs::exists(T.Path("Data/Patches/Plugin database")));
        if (!WithProgram) {
            EXPECT_FALSE(fs::exists(T.Path("args.txt")));
            continue;
        }
        // Scan returns without waiting for the program, so its output may appear only later.
        ASSERT_TRUE(EventuallyTrue([&] { return fs::exists(T.Path("args.txt")); }));
        std::ifstream Args(T.Path("args.txt"));
        std::vector<std::string> Seen;
        for (std::string Line; std::getline(Args, Line);)
            Seen.push_back(Line);
        // The quotes of the command line are gone by now, and the path arrives as one argument.
        EXPECT_EQ(Seen, (std::vector<std::string>{"-vnpath", T.Program, "-deepscan"}));
        // Not waited for, yet reaped.
        EXPECT_TRUE(EventuallyTrue([] { return ChildProcesses().empty(); })) << ChildProcesses();
    }
}

TEST(PluginScanner, AVerifyingScanSurvivesPluginsThatCrashOrHang)
{
    TScanTree T;
    // Two well-behaved plugins, a shell with several plugins in one file, one that crashes while
    // loading and one that never finishes loading.
    LayVerifyingTree(T, {"Effect", "CrashOnLoad", "Synth", "HangOnLoad", "Shell"});
    T.Link("VST3/Classes.vst3", std::string(VN_TEST_VST3_PLUGINS) + "Classes.vst3");
    auto S = T.MakeScanner();
    std::vector<std::u16string> Log;
    S->OnAddToLog = [&Log](TPluginScanner&, const std::u16string& Text, bool, int32_t Indent) {
        // Opening and closing lines of the passes carry an indent other than 0 and are left out,
        // which leaves the messages about single plugins.
        if (Indent == 0)
            Log.push_back(Text);
    };
    // The hanging plugin costs the whole limit, so it is cut to one second for this scan. It is
    // put back right after, ahead of the checks, so a failing ASSERT cannot leave the short limit
    // to later tests.
    SetProbeTimeLimit(1);
    // soNoLoadScannerExe keeps the work in this scanner instead of starting the plugin manager, so
    // the results can be read here.
    S->Scan(soNoLoadScannerExe | soVerify);
    SetProbeTimeLimit(10);
    std::vector<std::string> Failed, Verified;
    for (const TPluginScanResult& R : S->ResultList)
        (R.Has(srfError) ? Failed : Verified).push_back(Utf16ToUtf8(R.Name) + " " + std::to_string(R.PlugClass));
    std::sort(Failed.begin(), Failed.end());
    std::sort(Verified.begin(), Verified.end());
    EXPECT_EQ(Failed, (std::vector<std::string>{"CrashOnLoad 0", "HangOnLoad 0"}));
    // The shell's three plugins, the bundle's two classes.
    ASSERT_EQ(Verified.size(), 7u);
    for (const TPluginScanResult& R : S->ResultList)
        EXPECT_TRUE(R.Has(srfError) != R.Has(srfWasVerified)) << Utf16ToUtf8(R.Name);
    std::sort(Log.begin(), Log.end());
    // Signal 11 is the segmentation fault of the crashing plugin; the "1 s" is the time limit set
    // above.
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"EXCEPTION (ScanPlugin_VST): crashed (signal 11)",
                                                u"EXCEPTION (ScanPlugin_VST): no answer in 1 s"}));
    // With WNOHANG, 0 would mean a child still running and a process ID one that had ended
    // unreaped. Only -1 with ECHILD says there are no children left, so errno has to be read
    // straight after.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(PluginScanner, AVerifyingScanOfDebiansPluginsVerifiesEveryPluginFile)
{
    VN_REQUIRE_TOOLS("nm");
    VN_REQUIRE_FILES("/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/Nekobi-vst.so");
    TScanTree T;
    LayVerifyingTree(T, {});
    auto S = T.MakeScanner();
    // The tree's own folders are taken out, so that the count below concerns the system's VST
    // folder alone.
    S->SearchPaths.Clear(0);
    S->SearchPaths.Clear(7);
    S->SearchPaths.Add(TPluginSearchPath::Create(u"/usr/lib/vst", 0));
    S->Scan(soNoLoadScannerExe | soVerify);
    size_t WithEntry = 0;
    for (const auto& Entry : fs::recursive_directory_iterator("/usr/lib/vst")) {
        if (Entry.path().extension() != ".so")
            continue;
        // Told apart by binutils, not by our own reader of the file.
        const std::string Symbols = vntest::ToolOutput("nm -D --defined-only '" + Entry.path().string() + "'");
        // nm ends each line with the symbol name, so the blank before and the line break after
        // match the whole name; a symbol that merely ends in "main" is not counted.
        if (Symbols.find(" VSTPluginMain\n") != std::string::npos || Symbols.find(" main\n") != std::string::npos)
            ++WithEntry;
    }
    EXPECT_EQ(S->ResultList.size(), WithEntry);
    std::map<std::string, int32_t> Classes;
    for (const TPluginScanResult& R : S->ResultList) {
        EXPECT_TRUE(R.Has(srfWasVerified)) << Utf16ToUtf8(R.Name);
        Classes[Utf16ToUtf8(R.Name)] = R.PlugClass;
    }
    // A name that is missing from the map would be inserted with 0, which differs from 4, so an
    // absent plugin fails here too.
    EXPECT_EQ(Classes["Kars-vst"], 4);
    EXPECT_EQ(Classes["Nekobi-vst"], 4);
}

TEST(PluginScanner, TheEnginesScannerIsMadeOnceAndScansWithoutADatabase)
{
    // The engine's scanner is a global. Releasing it in a destructor also covers an early return
    // from a failed ASSERT, so no later test inherits it.
    struct TFreeEngineScanner {
        ~TFreeEngineScanner() { PluginScanner.reset(); }
    } Free;
    TScanTree T;
    T.Elf("Plugins/VST/Reverb.so");
    LayRackwiseSpy(T);
    RunRackwise(); // without a scanner: nothing
    InitPluginScanner(u"/no/such/program", false);
    ASSERT_NE(PluginScanner, nullptr);
    // Kept to compare addresses: the second call must move the same scanner to the new program
    // folder, not make another.
    TPluginScanner* Made = PluginScanner.get();
    InitPluginScanner(Utf8ToUtf16(T.Program), false);
    EXPECT_EQ(PluginScanner.get(), Made);
    EXPECT_EQ(PluginScanner->VNPath(), Utf8ToUtf16(T.Program));
    EXPECT_TRUE(PluginScanner->ResultList.empty());
    // Has to come before the first scan, which would otherwise search the scanner's own default
    // folders and find whatever this machine has.
    T.UseOnlyTreeFolders(*PluginScanner);

    // No installed database yet: a fast scan.
    ScanPluginsIfNoDatabase();
    ASSERT_EQ(PluginScanner->ResultList.size(), 1u);
    EXPECT_EQ(PluginScanner->ResultList[0].Name, u"Reverb");
    PluginScanner->ResultList.clear();
    // The folder's existence is what counts: even with nothing in it, the next call must not scan.
    fs::create_directories(T.Path("Data/Patches/Plugin database/Installed"));
    ScanPluginsIfNoDatabase();
    EXPECT_TRUE(PluginScanner->ResultList.empty());
    // With false the scan is done here even for options that made Scan start the plugin manager
    // above; the missing args.txt confirms it.
    StartPluginScan(false, 0x186);
    EXPECT_EQ(PluginScanner->ResultList.size(), 1u);
    EXPECT_FALSE(fs::exists(T.Path("args.txt")));

    // With true it is the plugin manager that runs, although these options by themselves mean a
    // fast scan.
    StartPluginScan(true, 0x184);
    ASSERT_TRUE(EventuallyTrue([&] { return fs::exists(T.Path("args.txt")); }));
    // Removed so that the next wait sees the file of the second start and not the one left by the
    // first.
    fs::remove(T.Path("args.txt"));
    RunRackwise();
    ASSERT_TRUE(EventuallyTrue([&] { return fs::exists(T.Path("args.txt")); }));
    EXPECT_TRUE(EventuallyTrue([] { return ChildProcesses().empty(); })) << ChildProcesses();
}

} // namespace plugin_scanner_test
