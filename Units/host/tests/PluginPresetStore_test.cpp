// The installed plugin database built anew by a scan: its tree after a fast scan of generated
// plugin folders, the presets and descriptions it holds, a preset that cannot be written, and
// verifying scans over Debian's plugins and over plugins that crash or hang.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "Units/base/StreamChunk.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/tests/VerifyingScanTree.h"
#include "engine/files/frame/PluginRecord.h"
#include "engine/files/frame/PluginStateFile.h"
#include "engine/files/frame/ProjectFormat.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "testing/OutsideTools.h"

namespace plugin_preset_store_test {

using scan_tree::TScanTree;
namespace fs = std::filesystem;

// The trailing slash matters: names are appended straight to this string, and the verifying test
// cuts exactly this many characters off a path to get the part below the folder.
const std::string Installed = "Data/Patches/Plugin database/Installed/";

// Every file below the installed folder, relative to it, sorted.
std::vector<std::string> InstalledFiles(const TScanTree& T)
{
    // Folders themselves are not collected, so an empty folder left behind by a scan does not show
    // in the list. A missing root makes the iterator throw, which fails the test.
    std::vector<std::string> Files;
    const fs::path Root = T.Path(Installed);
    for (const auto& Entry : fs::recursive_directory_iterator(Root))
        if (Entry.is_regular_file())
            Files.push_back(fs::relative(Entry.path(), Root).string());
    // Directory iteration has no fixed order, so the list is sorted before it is compared with a
    // literal one. The expected lists have to be in the same byte order, for example "Effects/New"
    // before "Effects/VST" before "Effects/VST3".
    std::sort(Files.begin(), Files.end());
    return Files;
}

// Reads in binary so that the "\r\n" line ends of the descriptions survive the comparison. A file
// that is missing or empty gives an empty string and no error, which is also how CountedProbes
// gets 0 before the first start.
std::string ReadText(const std::string& Path)
{
    std::ostringstream Text;
    Text << std::ifstream(Path, std::ios::binary).rdbuf();
    return Text.str();
}

// What a stored preset holds: the plugin it opens, and for the wrapper the chunks of its state.
struct TStoredPreset {
    uint16_t Format = 0;
    std::u16string DefName, Name;
    TPluginRecord Record;
    // Raw bytes by chunk ID, filled from the preset's plugin state. It stays empty when a preset
    // holds no such chunks, which is how the native plugin is told from a wrapped one; if an ID
    // came twice, the later chunk would win.
    std::map<int32_t, std::string> WrapperChunks;

    // Reads four little-endian bytes at Offset. It gives -1 when the chunk is absent or too short,
    // so offset 9 needs a chunk of at least 13 bytes, and an expected 0 also shows that the chunk
    // is there.
    int32_t ChunkInt(int32_t ID, size_t Offset = 0) const
    {
        const auto Found = WrapperChunks.find(ID);
        if (Found == WrapperChunks.end() || Found->second.size() < Offset + 4)
            return -1;
        return int32_t(GetLE32(reinterpret_cast<const uint8_t*>(Found->second.data()) + Offset));
    }
};

// Walks the state as a run of chunks, header then data, until no further header can be read. The
// chunks begin after a four-byte version, so starting at 0 would take the version for part of a
// header.
std::map<int32_t, std::string> ReadWrapperChunks(const uint8_t* Data, int64_t Size)
{
    std::map<int32_t, std::string> Chunks;
    TReadMemoryStream S(Data, Size);
    S.SetPosition(4); // the state's version
    TStreamChunk C;
    while (ReadStreamChunkHeader(S, C)) {
        // The string gets its full size first because the data is read straight into its buffer.
        std::string Bytes(size_t(C.Size), '\0');
        ReadStreamChunkData(S, C.Size, Bytes.data(), C, false);
        Chunks[C.ID] = Bytes;
    }
    return Chunks;
}

// The header chunk has to be read before the data chunk can be entered, and the events follow
// inside it. If either step fails, the default preset comes back with Format 0 and empty names, so
// the caller's comparisons fail and not the reader. Events with other IDs are passed over.
TStoredPreset ReadPreset(const std::string& Path)
{
    TStoredPreset P;
    const std::string Bytes = ReadText(Path);
    TReadMemoryStream S(Bytes.data(), int64_t(Bytes.size()));
    TStreamFrameReader R(S);
    if (!R.ReadHeaderChunk() || !R.EnterDataChunk())
        return P;
    P.Format = R.Format;
    while (R.Next() == TFrameItem::Event) {
        if (R.ItemID == ID_PluginDefName)
            P.DefName = R.ReadString();
        else if (R.ItemID == ID_Name)
            P.Name = R.ReadString();
        else if (R.ItemID == ID_PluginInfo)
            P.Record = DecodePluginRecord(R.ItemPtr(), R.ItemSize);
        else if (R.ItemID == ID_PluginState)
            P.WrapperChunks = ReadWrapperChunks(R.ItemPtr(), R.ItemSize);
    }
    return P;
}

// Wrapper state chunks and settings flags.
constexpr int32_t ChunkSettings = 2, ChunkClass = 50, ChunkUniqueID = 51, ChunkClassID = 52, ChunkFileName = 54,
                  ChunkFilePath = 55, ChunkVendor = 56;
// Two separate bits of one value, read at offset 9 of the settings chunk. The tests mask with both
// together, so a single comparison shows which of the two is set and which is not: 0x400 alone for
// a plugin that was scanned fast, 0x100400 for one that was verified.
constexpr int32_t Setting64Bit = 0x400, SettingVerified = 0x100000;

// A native effect, a 64-bit VST, the two files of one VST, a VST3 bundle; presets left by hand
// and by an older version, and an installed folder from the scan before.
void LayPluginTrees(const TScanTree& T)
{
    // The .dll and the _x64.so in one folder give a single preset named Alpha, under
    // "Effects/Brivo" and "Effects/New", and none among the generators.
    T.File("Plugins/Brivo/Effects/Alpha/Alpha.dll");
    T.Elf("Plugins/Brivo/Effects/Alpha/Alpha_x64.so");
    T.Elf("Plugins/VST/Reverb.so");
    // Laid with false, this file comes back as the 32-bit file name of the combined result, and
    // Duo_x64.so as its 64-bit one. The combined plugin takes the name Duo_x64.
    T.Elf("Plugins/VST/Duo.so", false);
    T.Elf("Plugins/VST/Duo_x64.so");
    T.Elf("VST3/Pad.vst3/Contents/x86_64-linux/Pad.so");
    // The name is the one the scan gives Reverb's own preset, so this text has to turn up in place
    // of a generated preset.
    T.File("Data/System/Default/Reverb [64bit].bst", "made by hand");
    // Both Legacy files are expected directly below the installed folder, without the "Installed
    // plugins" part. The text file one folder deeper shows that the copy goes down into subfolders
    // and is not limited to presets.
    T.File("Data/System/Default/Installed plugins/Legacy/Old.bst", "old preset");
    T.File("Data/System/Default/Installed plugins/Legacy/Deep/notes.txt", "notes");
    // Sits exactly where the new scan stores Reverb's effect preset. Because it existed before the
    // scan, the new effect description lacks the icon, colour and tip lines that the generator
    // description has.
    T.File(Installed + "Effects/VST/Reverb [64bit].bst", "from the scan before");
    // No plugin file stands behind this preset, so it must vanish when the tree is rebuilt and
    // stay when nothing is stored.
    T.File(Installed + "Effects/VST/Gone.bst", "a plugin removed since");
}

TEST(PluginPresetStore, AFastScanBuildsTheInstalledTreeAnew)
{
    TScanTree T;
    LayPluginTrees(T);
    auto S = T.MakeScanner();
    // Counted rather than flagged, so that a callback fired once per plugin or per category would
    // fail the test too.
    int Started = 0, Finished = 0;
    S->OnStorePresetsStarted = [&](TPluginScanner&) { ++Started; };
    S->OnStorePresetsFinished = [&](TPluginScanner&) { ++Finished; };
    // The value includes soStorePresets, which a later test masks out. It must not verify, since
    // the plugins laid here are made-up files with nothing to load.
    S->Scan(0x184);
    EXPECT_EQ(Started, 1);
    EXPECT_EQ(Finished, 1);
    // Unverified VST and VST3 plugins are offered as effects and as generators; the combined
    // plugin's bitness is uncertain, so its name has no " [64bit]".
    EXPECT_EQ(InstalledFiles(T), (std::vector<std::string>{
                                     "Effects/Brivo/Alpha.bst",
                                     "Effects/Brivo/Alpha.nfo",
                                     "Effects/New/Alpha.bst",
                                     "Effects/New/Alpha.nfo",
                                     "Effects/New/Duo_x64.bst",
                                     "Effects/New/Duo_x64.nfo",
                                     "Effects/New/Pad [64bit].bst",
                                     "Effects/New/Pad [64bit].nfo",
                                     "Effects/VST/Duo_x64.bst",
                                     "Effects/VST/Duo_x64.nfo",
                                     "Effects/VST/Reverb [64bit].bst",
                                     "Effects/VST/Reverb [64bit].nfo",
                                     "Effects/VST3/Pad [64bit].bst",
                                     "Effects/VST3/Pad [64bit].nfo",
                                     "Generators/New/Duo_x64.bst",
                                     "Generators/New/Duo_x64.nfo",
                                     "Generators/New/Pad [64bit].bst",
                                     "Generators/New/Pad [64bit].nfo",
                                     "Generators/New/Reverb [64bit].bst",
                                     "Generators/New/Reverb [64bit].nfo",
                                     "Generators/VST/Duo_x64.bst",
                                     "Generators/VST/Duo_x64.nfo",
                                     "Generators/VST/Reverb [64bit].bst",
                                     "Generators/VST/Reverb [64bit].nfo",
                                     "Generators/VST3/Pad [64bit].bst",
                                     "Generators/VST3/Pad [64bit].nfo",
                                     "Legacy/Deep/notes.txt",
                                     "Legacy/Old.bst",
                                 }));
    EXPECT_EQ(ReadText(T.Path(Installed + "Legacy/Old.bst")), "old preset");
    EXPECT_EQ(ReadText(T.Path(Installed + "Legacy/Deep/notes.txt")), "notes");
    // The preset left by hand is copied in both categories.
    EXPECT_EQ(ReadText(T.Path(Installed + "Effects/VST/Reverb [64bit].bst")), "made by hand");
    EXPECT_EQ(ReadText(T.Path(Installed + "Generators/VST/Reverb [64bit].bst")), "made by hand");

    // The effect preset was there before: its description has no icon, colour or tip.
    const std::string Reverb = T.Path(Installed + "Generators/VST/Reverb [64bit].bst");
    // A fast scan loads no plugin, so the vendor and category are empty and the input and output
    // counts are -1. The keys, their order and the line ends are compared byte for byte.
    EXPECT_EQ(ReadText(T.Path(Installed + "Effects/VST/Reverb [64bit].nfo")),
              "ps_name=Reverb\r\n"
              "ps_pluginfilename_vst_64=" + T.Path("Plugins/VST/Reverb.so") + "\r\n"
              "ps_presetfilename=" + T.Path(Installed + "Effects/VST/Reverb [64bit].bst") + "\r\n"
              "ps_vendorname=\r\nps_plugclass=0\r\nps_category=\r\nps_numinputs=-1\r\nps_numoutputs=-1\r\n"
              "ps_scanflags=8\r\n");
    // The same fields as for the effect, after three extra lines for a plugin that is new in this
    // category. The preset file name is that of the generator, not of the effect.
    EXPECT_EQ(ReadText(T.Path(Installed + "Generators/VST/Reverb [64bit].nfo")),
              "iconindex=48\r\ncolor=$40B6F6\r\ntip=VST / ? bit\r\n"
              "ps_name=Reverb\r\n"
              "ps_pluginfilename_vst_64=" + T.Path("Plugins/VST/Reverb.so") + "\r\n"
              "ps_presetfilename=" + Reverb + "\r\n"
              "ps_vendorname=\r\nps_plugclass=0\r\nps_category=\r\nps_numinputs=-1\r\nps_numoutputs=-1\r\n"
              "ps_scanflags=8\r\n");
    // Equal to the last byte means that the description in "New" still names the preset in
    // "Generators/VST", not its own neighbour in "New".
    EXPECT_EQ(ReadText(T.Path(Installed + "Generators/New/Reverb [64bit].nfo")),
              ReadText(T.Path(Installed + "Generators/VST/Reverb [64bit].nfo")));
    TPluginScanResult Duo;
    ReadScanResultFromFile(T.Path16(Installed + "Generators/VST/Duo_x64.nfo"), Duo, false);
    // An exact comparison, so neither a verified nor an error flag may be set on a combined plugin
    // that was scanned fast.
    EXPECT_EQ(Duo.Flags, srfIsCombined | srf64Bit);
    // The second argument picks the bitness: false gives the 32-bit file and true the 64-bit one.
    // A combined result has to keep both.
    EXPECT_EQ(Duo.ReadPluginFilename(0, false), T.Path16("Plugins/VST/Duo.so"));
    EXPECT_EQ(Duo.ReadPluginFilename(0, true), T.Path16("Plugins/VST/Duo_x64.so"));
    EXPECT_EQ(Duo.PlugClass, 0);

    // The results name their last stored presets.
    std::map<std::u16string, std::string> Presets;
    // A result has room for one preset file name, while a plugin of unknown kind is stored twice.
    // The generator path is expected for those, so the generator is stored after the effect;
    // Alpha, an effect alone, keeps its effect path.
    for (const TPluginScanResult& R : S->ResultList)
        Presets[R.Name] = T.Relative(R.PresetFilename);
    EXPECT_EQ(Presets, (std::map<std::u16string, std::string>{
                           {u"Alpha", Installed + "Effects/Brivo/Alpha.bst"},
                           {u"Duo_x64", Installed + "Generators/VST/Duo_x64.bst"},
                           {u"Pad", Installed + "Generators/VST3/Pad [64bit].bst"},
                           {u"Reverb", Installed + "Generators/VST/Reverb [64bit].bst"},
                       }));
}

TEST(PluginPresetStore, StoredPresetsOpenTheirPlugins)
{
    TScanTree T;
    LayPluginTrees(T);
    auto S = T.MakeScanner();
    S->Scan(0x184);

    const TStoredPreset Alpha = ReadPreset(T.Path(Installed + "Effects/Brivo/Alpha.bst"));
    // The native plugin is opened under its own name and needs no wrapper, hence no wrapper
    // chunks. The VST and VST3 presets below name the wrapper as their plugin and tell it through
    // the chunks what to load.
    EXPECT_EQ(Alpha.Format, sfPlugin);
    EXPECT_EQ(Alpha.DefName, u"Alpha");
    EXPECT_EQ(Alpha.Record.PluginType, 2);
    EXPECT_EQ(Alpha.Record.Flags, 0);
    EXPECT_TRUE(Alpha.WrapperChunks.empty());

    // A VST3 plugin through the wrapper, as an effect and as a generator.
    for (const bool Generator : {false, true}) {
        // The two presets must agree in all that is checked here except the generator flag of
        // their record, since an unverified plugin could be either kind.
        const TStoredPreset Pad =
            ReadPreset(T.Path(Installed + (Generator ? "Generators" : "Effects") + "/VST3/Pad [64bit].bst"));
        EXPECT_EQ(Pad.DefName, u"Brivo Wrapper");
        EXPECT_EQ(Pad.Name, u"Pad");
        EXPECT_EQ(Pad.Record.PluginType, 2);
        EXPECT_EQ(Pad.Record.Flags, Generator ? prfGenerator : 0);
        EXPECT_EQ(Pad.ChunkInt(ChunkClass), 8);
        EXPECT_EQ(Pad.WrapperChunks.at(ChunkFileName), "Pad");
        // The wrapper is given the bundle folder, not the library inside it.
        EXPECT_EQ(Pad.WrapperChunks.at(ChunkFilePath), T.Path("VST3/Pad.vst3"));
        // The chunk is present with its 16 bytes zero, because a fast scan does not open the
        // module and so learns no class ID.
        EXPECT_EQ(Pad.WrapperChunks.at(ChunkClassID), std::string(16, '\0'));
        EXPECT_EQ(Pad.ChunkInt(ChunkSettings, 9) & (Setting64Bit | SettingVerified), Setting64Bit);
        // An unknown vendor leaves the chunk out altogether rather than storing an empty one, so
        // this counts the chunk instead of reading it.
        EXPECT_EQ(Pad.WrapperChunks.count(ChunkVendor), 0u);
    }
    // A combined plugin's wrapper state names no single file.
    const TStoredPreset Duo = ReadPreset(T.Path(Installed + "Effects/VST/Duo_x64.bst"));
    EXPECT_EQ(Duo.DefName, u"Brivo Wrapper");
    EXPECT_EQ(Duo.ChunkInt(ChunkClass), 0);
    // 0 and not -1: the chunk has to be stored even though the ID is not known without loading the
    // plugin.
    EXPECT_EQ(Duo.ChunkInt(ChunkUniqueID), 0);
    EXPECT_EQ(Duo.WrapperChunks.at(ChunkFileName), "Duo_x64");
    EXPECT_EQ(Duo.WrapperChunks.count(ChunkFilePath), 0u);
}

TEST(PluginPresetStore, APresetThatCannotBeWrittenLeavesTheOthersStored)
{
    TScanTree T;
    LayPluginTrees(T);
    auto S = T.MakeScanner();
    std::vector<std::u16string> Errors;
    // The log line is used as a signal from inside the scan, just before Pad is stored. A folder
    // laid before the scan would not do, since the installed tree is built anew. If the wording of
    // the log line changed, no folder would be made and the error count below would be 0.
    S->OnAddToLog = [&](TPluginScanner&, const std::u16string& Text, bool, int32_t) {
        // A folder where the effect preset of Pad would go: no file can take its name.
        if (Text == u"Store preset - class=VST3 name=\"Pad\"")
            fs::create_directories(T.Path(Installed + "Effects/VST3/Pad [64bit].bst"));
        // Collects each line that starts this way, so a second failure caused by the first one
        // would show as well.
        if (Text.starts_with(u"EXCEPTION"))
            Errors.push_back(Text);
    };
    S->Scan(0x184);
    // Stops the test here when the count is wrong, because Errors[0] is read next.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].starts_with(u"EXCEPTION: could not write " + T.Path16(Installed + "Effects/VST3/Pad [64bit].bst")))
        << Utf16ToUtf8(Errors[0]);
    // The obstacle must still be a folder: a failed write does not clear the way by deleting it.
    EXPECT_TRUE(fs::is_directory(T.Path(Installed + "Effects/VST3/Pad [64bit].bst")));
    // Its description is still written; nothing of it reaches "New/".
    EXPECT_TRUE(fs::exists(T.Path(Installed + "Effects/VST3/Pad [64bit].nfo")));
    EXPECT_FALSE(fs::exists(T.Path(Installed + "Effects/New/Pad [64bit].nfo")));
    // Covers Pad's own generator preset, stored after the failure, as well as presets of the other
    // plugins.
    for (const char* Stored : {"Generators/VST3/Pad [64bit].bst", "Effects/VST/Duo_x64.bst", "Generators/VST/Duo_x64.bst",
                               "Effects/Brivo/Alpha.bst", "Generators/VST/Reverb [64bit].bst"})
        EXPECT_TRUE(fs::is_regular_file(T.Path(Installed + Stored))) << Stored;
}

TEST(PluginPresetStore, NothingIsStoredWithoutTheOptionOrForAStoppedScan)
{
    TScanTree T;
    LayPluginTrees(T);
    auto S = T.MakeScanner();
    // Takes the one option out and keeps the others, so the scan itself runs as in the other
    // tests.
    S->Scan(0x184 & ~soStorePresets);
    // Both old presets stay, even the one without a plugin, and the Legacy files are not copied
    // in: without the option the old tree is neither cleared nor filled.
    EXPECT_EQ(InstalledFiles(T), (std::vector<std::string>{"Effects/VST/Gone.bst", "Effects/VST/Reverb [64bit].bst"}));
    // Alpha, the combined Duo, Pad and Reverb are still found, so it was the storing that was left
    // out and not the search.
    EXPECT_EQ(S->ResultList.size(), 4u);
}

// The probe program behind a script that counts its starts.
void LayCountedProbe(const TScanTree& T)
{
    const std::string Probe = Utf16ToUtf8(ProbeProgramPath(Utf8ToUtf16(VN_PROGRAM_FOLDER)));
    const std::string Script = "System/Tools/Bridge/64bit/PluginProbe";
    // Each start appends one empty line to probes.txt. exec then replaces the shell with the real
    // probe in the same process, so a crash or a kill at the time limit concerns the probe itself
    // and not a shell waiting for it; "$@" hands its arguments on unchanged.
    T.File(Script, "#!/bin/sh\necho >> \"" + T.Path("probes.txt") + "\"\nexec \"" + Probe + "\" \"$@\"\n");
    fs::permissions(T.Path(Script), fs::perms::owner_all);
}

int CountedProbes(const TScanTree& T)
{
    const std::string Lines = ReadText(T.Path("probes.txt"));
    return int(std::count(Lines.begin(), Lines.end(), '\n'));
}

TEST(PluginPresetStore, AFailedPluginIsRememberedAndNotLoadedAgain)
{
    TScanTree T;
    LayCountedProbe(T);
    for (const char* Name : {"Effect", "CrashOnLoad", "HangOnLoad"})
        T.Link(std::string("Plugins/VST/Fakes/") + Name + ".so", std::string(VN_TEST_VST_PLUGINS) + Name + ".so");
    auto S = T.MakeScanner();
    // Keeps the wait for the hanging plugin down to one second. The limit holds for the whole
    // process, so it is set back to 10 right after the scan.
    SetProbeTimeLimit(1);
    S->Scan(soNoLoadScannerExe | soVerify | soStorePresets | soCombinePlugins);
    SetProbeTimeLimit(10);
    // One start for each of the three files: a plugin that crashes or hangs is not tried a second
    // time within the scan.
    EXPECT_EQ(CountedProbes(T), 3);
    for (const char* Name : {"CrashOnLoad", "HangOnLoad"}) {
        SCOPED_TRACE(Name);
        // Not known as effect or generator: a description in each, and no preset.
        for (const char* Category : {"Effects", "Generators"}) {
            const std::string Base = T.Path(Installed + Category + "/VST/" + Name + " [64bit]");
            EXPECT_FALSE(fs::exists(Base + ".bst"));
            TPluginScanResult R;
            ReadScanResultFromFile(Utf8ToUtf16(Base + ".nfo"), R, false);
            EXPECT_TRUE(R.Has(srfError));
            EXPECT_EQ(R.PlugClass, 0);
        }
        EXPECT_FALSE(fs::exists(T.Path(Installed + "Effects/New/" + Name + " [64bit].nfo")));
    }
    EXPECT_TRUE(fs::is_regular_file(T.Path(Installed + "Effects/VST/Effect [64bit].bst")));

    // The same options as before, now over the tree that the first scan stored. Its descriptions
    // are what lets this scan know the outcome without loading a plugin.
    S->Scan(soNoLoadScannerExe | soVerify | soStorePresets | soCombinePlugins);
    // The counter file is not cleared between the scans, so 3 is the total of both.
    EXPECT_EQ(CountedProbes(T), 3); // nothing loaded again
    // Each once, though a failed plugin has a description among effects and among generators.
    std::vector<std::string> Names;
    for (const TPluginScanResult& R : S->ResultList)
        Names.push_back(Utf16ToUtf8(R.Name) + (R.Has(srfError) ? " failed" : ""));
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"CrashOnLoad failed", "Effect", "HangOnLoad failed"}));
    // The rebuilt tree must hold the failed plugins' descriptions again, or a third scan would
    // know nothing of them and load them once more.
    for (const char* Name : {"CrashOnLoad", "HangOnLoad"})
        EXPECT_TRUE(fs::exists(T.Path(Installed + "Effects/VST/" + Name + " [64bit].nfo"))) << Name;
}

TEST(PluginPresetStore, AVerifyingScanStoresDebiansPlugins)
{
    VN_REQUIRE_FILES("/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/Nekobi-vst.so");
    TScanTree T;
    scan_tree::LayVerifyingTree(T, {});
    auto S = T.MakeScanner();
    // Slots 0 and 7 are emptied so that the single folder added below is the whole search; results
    // from other folders would fail the path checks further down.
    S->SearchPaths.Clear(0);
    S->SearchPaths.Clear(7);
    S->SearchPaths.Add(TPluginSearchPath::Create(u"/usr/lib/vst", 0));
    S->Scan(0x187);
    ASSERT_FALSE(S->ResultList.empty());
    std::map<std::string, std::string> Stored; // file -> preset below the installed folder
    for (const TPluginScanResult& R : S->ResultList) {
        // The slot is chosen by the plugin's own class, because this package holds both effects
        // and synths.
        const std::string File = Utf16ToUtf8(R.ReadPluginFilename(R.PlugClass, true));
        SCOPED_TRACE(File);
        ASSERT_TRUE(R.Has(srfWasVerified));
        const std::string Preset = T.Relative(R.PresetFilename);
        ASSERT_TRUE(Preset.starts_with(Installed));
        Stored[File] = Preset.substr(Installed.size());
        EXPECT_TRUE(fs::is_regular_file(T.Path(Preset)));
        TPluginScanResult Back;
        // Swaps the last four characters, ".bst" for ".nfo", to reach the description stored
        // beside the preset.
        ReadScanResultFromFile(R.PresetFilename.substr(0, R.PresetFilename.size() - 4) + u".nfo", Back, false);
        EXPECT_TRUE(Back.Has(srfWasVerified));
        EXPECT_FALSE(Back.VendorName.empty());
        EXPECT_EQ(Back.VendorName, R.VendorName);
        EXPECT_EQ(Back.Magic, R.Magic);
    }
    for (const auto& [File, Preset] : Stored) {
        // The slash in front makes the whole file name match, not just the end of a longer one.
        // Verified plugins are known to be one kind or the other, so each has a single right
        // category here.
        const bool Synth = File.ends_with("/Kars-vst.so") || File.ends_with("/Nekobi-vst.so");
        EXPECT_TRUE(Preset.starts_with(Synth ? "Generators/VST/" : "Effects/VST/")) << File << " " << Preset;
    }
    // Every plugin file of the package has its preset.
    for (const auto& Entry : fs::recursive_directory_iterator("/usr/lib/vst")) {
        if (Entry.path().extension() == ".so") {
            EXPECT_EQ(Stored.count(Entry.path().string()), 1u) << Entry.path();
        }
    }

    const TStoredPreset EQ = ReadPreset(T.Path(Installed + Stored.at("/usr/lib/vst/3BandEQ-vst.so")));
    EXPECT_EQ(EQ.DefName, u"Brivo Wrapper");
    EXPECT_EQ(EQ.WrapperChunks.at(ChunkFilePath), "/usr/lib/vst/3BandEQ-vst.so");
    EXPECT_EQ(EQ.WrapperChunks.at(ChunkFileName), "3BandEQ-vst");
    // Both bits are set here, where Pad from the fast scan had the 64-bit one alone.
    EXPECT_EQ(EQ.ChunkInt(ChunkSettings, 9) & (Setting64Bit | SettingVerified), Setting64Bit | SettingVerified);
    EXPECT_FALSE(EQ.WrapperChunks.at(ChunkVendor).empty());
}

} // namespace plugin_preset_store_test
