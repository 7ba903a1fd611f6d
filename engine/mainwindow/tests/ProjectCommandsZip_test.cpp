// Zipped projects in the started program: the round trip with the samples, archives from
// elsewhere (damaged, unsafe, without a project) and saving over a zip that fails part way.
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/ProjectCommandsAutoSave.h"

#include "Units/base/ProgramPaths.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/ProjectState.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/ProjectBackup.h"
#include "engine/files/MobileImportTexts.h"
#include "engine/files/StateModel.h"
#include "engine/files/tests/VNMobileBuilder.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommandsZip.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/PluginID.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Stands in for the file dialogs: a save is confirmed at once with Name, an open is cancelled. The
// tests here therefore hand their paths straight to OpenProject, and Name has to be set before a
// save.
struct TZipSaveDialogs final : TProjectFileDialogs {
    std::u16string Name;
    bool ExecuteOpen(TProjectFileDialog&) override { return false; }
    bool ExecuteSave(TProjectFileDialog& D) override
    {
        D.FileName = Name;
        return true;
    }
};

// Reads in binary, so two archives can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string ZipReadBytes(const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

// Starts the program in a temporary folder with the scripted dialogs in place. Members are built
// in this order and destroyed in reverse, so the program goes down before the environment it runs
// in.
struct TZipProjectRig {
    TStartEnvironment Env;
    TMainWindowStart Start;
    TZipSaveDialogs Dialogs;
    TZipProjectRig()
    {
        InstallProjectFileDialogs(&Dialogs);
        // Only reminders: an autosave falling due on the test clock would mark the project saved.
        Commands().AutoSave.SetAutoSaveInterval(AutoSaveNever);
    }
    // Runs before the members are destroyed, so the program does not keep a pointer to Dialogs
    // once that is gone.
    ~TZipProjectRig() { InstallProjectFileDialogs(nullptr); }
    TProjectCommands& Commands() { return *Start.Main().ProjectCommands; }
    TProjectState& Project() { return EngineObjects->Project(); }
    TChannelRack& Rack() { return EngineObjects->Rack(); }
    // Path is relative to the temporary folder. The ASSERT leaves only this helper; the calling
    // test goes on after the failure.
    void AddSample(const std::string& Path, int32_t Frames)
    {
        fs::create_directories(fs::path(Env.Temp.Path(Path)).parent_path());
        WriteTestWAV(Env.Temp.Path(Path), 44100, Frames, TestTone);
        ASSERT_NE(AddSampleChannel(EngineObjects->SampleWork(), -1, Env.Temp.Path16(Path)), nullptr);
    }
    // Genre serves as a marker: a later look at it tells which project is loaded. Writing the
    // field alone does not report an edit, hence the second call.
    void Edit(const std::u16string& Genre)
    {
        EngineObjects->Model().Settings.Info.Genre = Genre;
        EngineObjects->Posts().SetProjectChanged();
    }
    // Name stays in Dialogs afterwards, so a later bare SaveAsAny(2) goes to the same archive.
    bool SaveZip(const std::string& Name)
    {
        Dialogs.Name = Env.Temp.Path16(Name);
        return Commands().SaveAsAny(2);
    }
    // Python's zipfile writes the archive: Entries are its statements on z.
    std::u16string PythonZip(const std::string& Name, const std::string& Entries)
    {
        const std::string Zip = Env.Temp.Path(Name);
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before Python runs it.
        std::ofstream(Zip + ".py") << "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n" << Entries
                                   << "z.close()\n";
        // A failed script is reported here, but the path is still returned and the test goes on
        // with it.
        EXPECT_EQ(std::system(("python3 " + Zip + ".py " + Zip).c_str()), 0);
        return Utf8ToUtf16(Zip);
    }
};

} // namespace

TEST(ProjectCommandsZip, AProjectWithItsSamplesGoesIntoOneZipAndComesBackWhole)
{
    VN_REQUIRE_TOOLS("unzip", "zipinfo");
    TZipProjectRig Rig;
    Rig.AddSample("kit/kick.wav", 441);
    Rig.AddSample("kit/snare.wav", 882);
    Rig.AddSample("other/kick.wav", 100);  // the same bare name: the first one goes in
    Rig.Edit(u"zipped");
    ASSERT_TRUE(Rig.SaveZip("Song.zip"));
    // After a zip save the two names part: ProjectZipName is the archive that was chosen,
    // ProjectFileName the project file inside RunZipFolder.
    EXPECT_EQ(Rig.Project().ProjectZipName, Rig.Env.Temp.Path16("Song.zip"));
    EXPECT_EQ(Rig.Project().ProjectFileName, RunZipFolder + u"untitled.vnp");
    EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
    const std::string Zip = Rig.Env.Temp.Path("Song.zip");
    EXPECT_NE(vntest::ToolOutput("unzip -t " + Zip).find("No errors detected"), std::string::npos);
    // The project comes first, then the samples in channel order. Of kit/kick.wav, kit/snare.wav
    // and other/kick.wav the last finds its bare name taken, which leaves two.
    EXPECT_EQ(vntest::ToolOutput("zipinfo -1 " + Zip), "untitled.vnp\nkick.wav\nsnare.wav\n");
    // The started project may bring channels of its own, so the samples are counted from the end
    // below.
    const int32_t Channels = Rig.Rack().ChanList.Count();

    // On another machine the samples are where the zip put them.
    fs::remove_all(Rig.Env.Temp.Path("kit"));
    fs::remove_all(Rig.Env.Temp.Path("other"));
    // Changes only the project in memory, so finding "zipped" again later proves that the archive
    // was read.
    Rig.Edit(u"changed");
    Rig.Commands().OpenProject(Utf8ToUtf16(Zip));
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
    EXPECT_EQ(EngineObjects->Model().Settings.Info.Genre, u"zipped");
    ASSERT_EQ(Rig.Rack().ChanList.Count(), Channels);
    // The three samples were added last, as kick, snare, kick, at Channels - 3 to Channels - 1, so
    // the snare is at Channels - 2.
    const TPublicChannel& Snare = *Rig.Rack().ChanList.GetChannel(Channels - 2);
    // The three files have 441, 882 and 100 frames, so the length alone tells which one was
    // loaded.
    EXPECT_EQ(Snare.WAVSample->Length, 882);
    EXPECT_EQ(Snare.WAVSample->SampleFileName, RunZipFolder + u"snare.wav");
    EXPECT_EQ(Rig.Project().ProjectZipName, Utf8ToUtf16(Zip));
    // The title takes the archive's name, not that of the untitled.vnp inside it.
    EXPECT_EQ(Rig.Start.Main().Caption(), u"Song.zip - Velvona 12");
}

// A plugin's own files go in beside the samples by the same rule: one per bare name, the first
// kept. The plugin names a file, an empty name, one named like a sample, then another.
TEST(ProjectCommandsZip, TheFilesAPluginUsesGoIntoTheZipToo)
{
    VN_REQUIRE_TOOLS("zipinfo");
    // Opening a plugin makes the program folder current; the tests after this one find their
    // binary from the folder they started in.
    struct TStartFolder {
        // Taken before the rig exists. StartFolder is also declared before Rig and so destroyed
        // after it, which puts the folder back once the program is down.
        fs::path Path = fs::current_path();
        ~TStartFolder()
        {
            // With the error code the call reports a failure instead of throwing, which a
            // destructor must not do.
            std::error_code Ignored;
            fs::current_path(Path, Ignored);
        }
    } StartFolder;
    TZipProjectRig Rig;
    Rig.AddSample("kit/kick.wav", 441);
    TPublicChannel& Channel = InsertChannel(Rig.Rack(), InsertAtEnd, false);
    Channel.SetType(ChanType_Generator, false);
    TPluginID Keeper;
    Keeper.Name = "KeeperGen";
    Keeper.FileName = std::string(VN_TEST_PLUGINS) + "Generators/KeeperGen/KeeperGen.dll";
    Keeper.PlugClass = PlugClass_NativeGenerator;
    // The plugin has to be open before the loop below can talk to it, so a failure ends the test
    // here.
    ASSERT_EQ(Channel.OpenPlugin(Keeper), 0);
    for (const std::string Name : {"bank/pads.txt", "", "other/kick.wav", "bank/lead.txt"}) {
        // The empty name is passed on as it is; joined to the temporary folder it would become a
        // real path and the case would be lost.
        const std::string Path = Name.empty() ? Name : Rig.Env.Temp.Path(Name);
        if (!Path.empty()) {
            fs::create_directories(fs::path(Path).parent_path());
            std::ofstream(Path) << Name;
        }
        // Path lives only until the end of this pass, so the pointer is good for the duration of
        // the call.
        Channel.BrivoPlug->Dispatcher(18, 0, reinterpret_cast<intptr_t>(Path.c_str()));
    }
    Rig.Edit(u"plugged");
    ASSERT_TRUE(Rig.SaveZip("Plugged.zip"));
    // Traced through: the sample gives kick.wav, then pads.txt goes in, the empty name adds
    // nothing, other/kick.wav meets the sample's name and is left out, and lead.txt goes in.
    EXPECT_EQ(vntest::ToolOutput("zipinfo -1 " + Rig.Env.Temp.Path("Plugged.zip")),
              "untitled.vnp\nkick.wav\npads.txt\nlead.txt\n");
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}

TEST(ProjectCommandsZip, ArchivesFromElsewhereOpenOrSayWhyNot)
{
    TZipProjectRig Rig;
    // Gives the program a named, saved project first, so that each refused archive below can be
    // seen to leave it in place.
    Rig.Edit(u"kept");
    ASSERT_TRUE(Rig.SaveZip("Kept.zip"));
    // Clears what the save may have shown, so each case counts only its own boxes.
    TakePresentedMsgBoxes();
    const std::u16string ReadError = u"An error occurred while reading the VNP file.\r\rIt may be corrupted, or "
                                     u"some plugin caused an error while opening.";
    // The first archive holds no project. The next two name paths outside the folder they are
    // unpacked to, one by "..", one by a leading slash. The last stores its entry with Unix mode
    // 0o120777, a symbolic link, whose content is the target path.
    const struct {
        const char* Name;
        std::string Entries;
        std::u16string Box;  // empty: none
    } Cases[] = {
        {"nothing.zip", "z.writestr('notes.txt','x')\n", u"Could not find any VNP project file in this zipped archive."},
        {"climb.zip", "z.writestr('../evil.txt','x')\n", ReadError},
        {"absolute.zip", "z.writestr(zipfile.ZipInfo('/tmp/velvona-evil.txt'),'x')\n", ReadError},
        {"link.zip", "i=zipfile.ZipInfo('a.vnp')\ni.create_system=3\ni.external_attr=(0o120777<<16)\nz.writestr(i,'/etc/passwd')\n",
         ReadError},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Rig.Commands().OpenProject(Rig.PythonZip(Case.Name, Case.Entries));
        const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
        if (Case.Box.empty()) {
            EXPECT_TRUE(Boxes.empty());
        } else {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Body, Case.Box);
            // 16 is MB_ICONERROR with a lone OK button.
            EXPECT_EQ(Boxes[0].Flags, 16u);
        }
        EXPECT_EQ(Rig.Project().ProjectZipName, Rig.Env.Temp.Path16("Kept.zip"));
        // The flag has to be cleared on the failing paths too, because OpenProject refuses to
        // start while it is set.
        EXPECT_FALSE(Rig.Project().OpeningProject);
    }
    // From a folder directly inside RunTempFolder, "../evil.txt" would have landed here.
    EXPECT_FALSE(fs::exists(Utf16ToUtf8(RunTempFolder) + "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/velvona-evil.txt"));

    // A cut archive is a read error, and the next open still works.
    const std::string Whole = ZipReadBytes(Rig.Env.Temp.Path("Kept.zip"));
    // A zip keeps its directory and end record at the end of the file, so the first half lacks
    // what a reader looks for first.
    std::ofstream(Rig.Env.Temp.Path("Cut.zip"), std::ios::binary) << Whole.substr(0, Whole.size() / 2);
    // Moves the marker away from "kept", so the last check can pass only if Kept.zip was really
    // loaded again.
    Rig.Edit(u"other");
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Cut.zip"));
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Body, ReadError);
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Kept.zip"));
    EXPECT_EQ(EngineObjects->Model().Settings.Info.Genre, u"kept");
}

TEST(ProjectCommandsZip, SavingOverAZipThatFailsKeepsTheOldOne)
{
    TZipProjectRig Rig;
    // The names of backup copies carry the time of day; holding it at 14:05 makes the "14h05"
    // below predictable.
    vntest::TScopedOverride<std::function<std::tm()>> Clock{BackupLocalTime, [] {
                                                                std::tm T{};
                                                                T.tm_hour = 14;
                                                                T.tm_min = 5;
                                                                return T;
                                                            }};
    Rig.Edit(u"first");
    ASSERT_TRUE(Rig.SaveZip("Song.zip"));
    const std::string Zip = Rig.Env.Temp.Path("Song.zip");
    // The bytes of the first archive are the yardstick for the rest of the test: each failure must
    // leave them in place, and each backup must equal them.
    const std::string Old = ZipReadBytes(Zip);
    TakePresentedMsgBoxes();

    // The archive step fails: a folder stands where its temporary file goes.
    fs::create_directories(Zip + "~/blocked");
    Rig.Edit(u"second");
    // The dialog still answers with Song.zip, so this save aims at the existing archive.
    EXPECT_FALSE(Rig.Commands().SaveAsAny(2));
    std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    // rfind with position 0 tests for a prefix; the error message that follows is left open.
    EXPECT_EQ(Boxes[0].Body.rfind(u"An error occurred while archiving the project files.\r\rError message: ", 0), 0u);
    EXPECT_EQ(Rig.Project().ProjectZipName, Utf8ToUtf16(Zip)) << "the old name stays";
    // A failed save must not clear the changed mark, or the edit could later be dropped without a
    // question.
    EXPECT_EQ(Rig.Project().ProjectChanged(), 1);
    EXPECT_TRUE(ZipReadBytes(Zip) == Old);

    // The rename fails: the old file stays, and so does its copy in the backup folder.
    fs::remove_all(Zip + "~");
    // The temporary file is gone, so the rename has no source. The copy to the backup folder is
    // made before that and remains, as the next checks show.
    EXPECT_FALSE(ReplaceWithTemp(Utf8ToUtf16(Zip), Utf8ToUtf16(Zip + "~")));
    EXPECT_TRUE(ZipReadBytes(Zip) == Old);
    // Kept to be compared with the first entry after the next save.
    const std::u16string Copy = BackupList().Strings(0);
    EXPECT_EQ(Copy.rfind(BackupFolder() + u"Song (overwritten at 14h05)", 0), 0u) << Utf16ToUtf8(Copy);
    EXPECT_TRUE(ZipReadBytes(Utf16ToUtf8(Copy)) == Old);

    // A save that stands marks the project saved and leaves the old zip in the backup folder.
    Rig.Dialogs.Name = Utf8ToUtf16(Zip);
    // Nothing stands in the way of the temporary file any more, so the same call that failed above
    // succeeds.
    ASSERT_TRUE(Rig.Commands().SaveAsAny(2));
    EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
    EXPECT_FALSE(ZipReadBytes(Zip) == Old);
    // Both copies fall in the same minute, yet the second has a name of its own and does not
    // replace the first.
    EXPECT_NE(BackupList().Strings(0), Copy);
    EXPECT_TRUE(ZipReadBytes(Utf16ToUtf8(BackupList().Strings(0))) == Old);
}

// A song of the mobile edition opens as a new project, on its own and from a zip: its track
// becomes a channel named by its instrument and its tempo reaches the main window's control. A
// damaged song says so.
TEST(ProjectCommandsZip, AMobileEditionSongOpensAsANewProject)
{
    TZipProjectRig Rig;
    fs::create_directories(Rig.Env.Temp.Path("Phone"));
    MobileSong::Head Head;
    // 100 beats per minute; the tempo control counts in thousandths, so 100000 is expected below.
    Head.Tempo = 100;
    MobileSong Song;
    Song.HEAD(Head);
    MobileSong::Info Track;
    Song.Chunk("TINF", MobileSong::InfoData(Track, 4));
    // The notes carry the number of the track described just above, which ties the two chunks
    // together.
    Song.Chunk("TNOT", MobileSong::NotesData(Track.Number, {{0, 24, 60, 100, {}}}));
    const std::string SongFile = Rig.Env.Temp.Path("Phone/song.vnm");
    std::ofstream(SongFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(Song.Bytes.data()), std::streamsize(Song.Bytes.size()));
    // Lies beside the song. The channel is expected to be called Piano, and that name is written
    // nowhere but in this file.
    const std::string Instrument = Rig.Env.Temp.Path("Phone/Instrument 7.ini");
    std::ofstream(Instrument) << "[HEADER]\r\nid=7\r\nname=Piano\r\n";
    // Both entries are at the top level, so the instrument file is beside the song in the archive
    // as well.
    const std::u16string Zipped = Rig.PythonZip(
        "phone.zip", "z.write('" + SongFile + "','song.vnm')\nz.write('" + Instrument + "','Instrument 7.ini')\n");

    for (const std::u16string& File : {Utf8ToUtf16(SongFile), Zipped}) {
        SCOPED_TRACE(Utf16ToUtf8(File));
        // A marker that must be gone afterwards, since the song has to replace this project and
        // not be added to it.
        Rig.Edit(u"old");
        ScriptMsgBoxAnswers({{IDNO}});
        Rig.Commands().OpenProject(File);
        TakePresentedMsgBoxes();
        ASSERT_EQ(EngineObjects->Rack().ChanList.Count(), 1);
        EXPECT_EQ(EngineObjects->Rack().ChanList.GetChannel(0)->GetValidName(0), u"Piano");
        EXPECT_EQ(Rig.Start.Main().TempoSelect->Value(), 100000);
        EXPECT_EQ(EngineObjects->Model().Settings.Info.Genre, u"") << "a new project";
        // The project is untitled and does not take the name of the song or the zip, so a plain
        // save has no source file to write over.
        EXPECT_TRUE(Rig.Project().ProjectZipName.ends_with(u"untitled.vnp"));
        EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
        EXPECT_FALSE(Rig.Project().OpeningProject);
    }

    std::ofstream(Rig.Env.Temp.Path("Phone/damaged.vnm"), std::ios::binary) << "x";
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Phone/damaged.vnm"));
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    // The expected text carries its heading in front, parted by a bar; the box holds the body
    // alone, so the heading is put back for the comparison.
    EXPECT_EQ(u"Error|" + Boxes[0].Body, MobileImportErrorText());
}
