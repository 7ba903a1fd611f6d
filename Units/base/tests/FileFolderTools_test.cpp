/*
 * Tests the file and folder helpers against real files in temporary trees: unique and cleaned
 * names, GUID text, listing and searching, deleting, recycling, associations, shortcuts and file
 * sizes. Most tests build a TTree, call a helper with its UTF-16 paths and then look at the disk
 * through std::filesystem, so the result is not judged by the helpers themselves. Symbolic links
 * that loop or lead elsewhere are planted on purpose, since following them would hang a search or
 * delete the wrong files. Tests that touch process-wide state, such as the environment or the
 * shown message boxes, set it up first.
 */
#include "Units/base/FileFolderTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "Units/base/MessageBoxHook.h"
#include "Units/base/tests/ElfImages.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"

namespace fs = std::filesystem;

namespace {

// A private folder tree for one test, removed afterwards.
struct TTree {
    // Must stay declared before Root, which is initialised from it.
    vntest::TTempFolder Temp;
    fs::path Root = Temp.Folder;
    // Makes the parent folders as needed, so a test can name a deep path directly.
    void File(const std::string& Rel, const std::string& Bytes = "x")
    {
        fs::create_directories((Root / Rel).parent_path());
        std::ofstream(Root / Rel, std::ios::binary) << Bytes;
    }
    std::u16string U(const std::string& Rel = "") const { return Utf8ToUtf16((Root / Rel).string()); }
    // Gives the path with one trailing slash. The root is handled apart because joining a path
    // with an empty name already adds a slash, and a second would follow.
    std::u16string Folder(const std::string& Rel = "") const
    {
        return Utf8ToUtf16(Rel.empty() ? Root.string() + "/" : (Root / Rel).string() + "/");
    }
};

// A set makes the comparison independent of the order in which the folder was read.
std::set<std::string> Names(const TStringList& L)
{
    std::set<std::string> S;
    for (int32_t I = 0; I < L.Count(); ++I)
        S.insert(Utf16ToUtf8(L.Strings(I)));
    return S;
}

// The headers IsPEFile64Bit reads: the MZ stub pointing at the PE signature and machine type.
std::string PEImage(bool Is64)
{
    std::string B(0x100, '\0');
    B[0] = 'M';
    B[1] = 'Z';
    // The word at 0x3C holds the offset of the PE signature, placed here at 0x40.
    B[0x3C] = 0x40;
    // The length is given because the signature ends in two zero bytes, which a plain literal
    // would drop.
    B.replace(0x40, 4, std::string("PE\0\0", 4));
    // The machine type follows the signature, low byte first: 0x8664 for x64, 0x014C for 32-bit
    // x86.
    B[0x44] = Is64 ? char(0x64) : char(0x4C);
    B[0x45] = Is64 ? char(0x86) : char(0x01);
    return B;
}

} // namespace

TEST(FileFolderTools, NamesAreMadeUniqueAndClean)
{
    TStringList L;
    L.Add(u"Take_9");
    L.Add(u"Take_10");
    L.Add(u"Take");
    L.Add(u"Take_");
    // A number at the end is counted up until it is free: 9 and 10 are taken, so 11. A name
    // without one starts at _2, and a bare trailing underscore gets 1.
    EXPECT_EQ(MakeUniqueNameInList(u"Take_9", L), u"Take_11");
    EXPECT_EQ(MakeUniqueNameInList(u"Take", L), u"Take_2");
    EXPECT_EQ(MakeUniqueNameInList(u"Take_", L), u"Take_1");
    EXPECT_EQ(MakeUniqueNameInList(u"Other", L), u"Other");

    TTree T;
    T.File("Song.wav");
    T.File("Song_2.wav");
    T.File("a.b/Take");
    // The number goes before the extension, and Song_2.wav exists, so 3 is next.
    EXPECT_EQ(MakeUniqueFileName(T.U("Song.wav")), T.U("Song_3.wav"));
    EXPECT_EQ(MakeUniqueFileName(T.U("Song_2.wav")), T.U("Song_3.wav"));
    EXPECT_EQ(MakeUniqueFileName(T.U("New.wav")), T.U("New.wav"));
    // The dot belongs to the folder, not to the file, so the number goes at the very end. For the
    // folder itself, below, the dot does split the name.
    EXPECT_EQ(MakeUniqueFileName(T.U("a.b/Take")), T.U("a.b/Take_2"));
    EXPECT_EQ(MakeUniqueDirName(T.U("a.b")), T.U("a_2.b"));

    EXPECT_EQ(SanitizeFileName(u"con"), u"Forbidden filename");
    EXPECT_EQ(SanitizeFileName(u"LPT9"), u"Forbidden filename");
    // A device name is refused only when it is the whole name; with an extension it passes.
    EXPECT_EQ(SanitizeFileName(u"con.wav"), u"con.wav");
    // Each forbidden character becomes one underscore, so the six after "e", control character
    // included, give six.
    EXPECT_EQ(SanitizeFileName(u"a/b\\c:d*e?\"<>|\x01.wav"), u"a_b_c_d_e______.wav");
    EXPECT_EQ(SanitizeFileName(std::u16string(200, u'x')).size(), 130u);
    EXPECT_EQ(SanitizeFileName(u".."), u"_");

    std::u16string P = u"a";
    AddTrailingBackslash(P);
    AddTrailingBackslash(P);
    EXPECT_EQ(P, u"a/");
    RemoveTrailingBackslash(P);
    EXPECT_EQ(P, u"a");
    // A backslash already counts as a trailing separator, so no slash is added to it.
    std::string A = "b\\";
    AddTrailingBackslashA(A);
    EXPECT_EQ(A, "b\\");

    const std::u16string G = NewGUIDString();
    // 38 is 32 digits, 4 hyphens and 2 braces. Index 15 is the first digit of the third group, the
    // version, which is 4 for random GUIDs.
    ASSERT_EQ(G.size(), 38u);
    EXPECT_EQ(G[0], u'{');
    EXPECT_EQ(G[9], u'-');
    EXPECT_EQ(G[15], u'4');
    EXPECT_NE(G, NewGUIDString());
}

TEST(FileFolderTools, GUIDTextMatchesPythonsUUIDFields)
{
    VN_REQUIRE_TOOLS("python3");
    // Each line: the text form, then the fields as the registry form orders them.
    const std::string Lines = vntest::ToolOutput(
        "/usr/bin/python3 -c 'import uuid\n"
        "for i in range(40):\n"
        " u = uuid.uuid4() if i % 2 else uuid.uuid1()\n"
        " print(str(u), u.time_low, u.time_mid, u.time_hi_version, *u.bytes[8:])'");
    std::istringstream In(Lines);
    std::string Text;
    int Count = 0;
    while (In >> Text) {
        SCOPED_TRACE(Text);
        TGUID Want;
        uint32_t D2, D3;
        In >> Want.D1 >> D2 >> D3;
        Want.D2 = uint16_t(D2);
        Want.D3 = uint16_t(D3);
        for (uint8_t& B : Want.D4) {
            // Reading straight into a uint8_t would take a single character instead of a number.
            uint32_t V;
            In >> V;
            B = uint8_t(V);
        }
        std::string Upper = Text;
        for (char& C : Upper)
            C = char(toupper(C));
        for (const std::string& Form : {Text, Upper}) {
            TGUID Read;
            ASSERT_TRUE(TryStringToGUID(Utf8ToUtf16("{" + Form + "}"), Read));
            EXPECT_EQ(Read, Want);
        }
        EXPECT_EQ(GUIDToString(Want), Utf8ToUtf16("{" + Upper + "}"));
        ++Count;
    }
    // Without this, empty output from Python would skip the loop and let the test pass.
    EXPECT_EQ(Count, 40);
}

TEST(FileFolderTools, MalformedGUIDTextIsRefused)
{
    // Starts as a recognisable value, so the loop can also prove that a refused text leaves the
    // result untouched.
    const TGUID Kept{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Some of these would slip past a looser check: one has the right length of 38 but lacks a
    // hyphen, and one has a plus sign that strtoul would accept.
    for (const char16_t* Text :
         {u"", u"{}", u"6B29FC40-CA47-1067-B31D-00DD010662DA", u"{6B29FC40-CA47-1067-B31D-00DD010662DA",
          u"{6B29FC40-CA47-1067-B31D-00DD010662DA}x", u"{6B29FC40CA47-1067-B31D-00DD010662DA0}",
          u"{6B29FC40-CA47-1067-B31D00DD010662DA}", u"{6B29FC4G-CA47-1067-B31D-00DD010662DA}",
          u"{6B29FC40-CA47-1067-B31D-00DD010662D }", u"(6B29FC40-CA47-1067-B31D-00DD010662DA)",
          u"{+B29FC40-CA47-1067-B31D-00DD010662DA}"}) {
        TGUID G = Kept;
        EXPECT_FALSE(TryStringToGUID(Text, G)) << Utf16ToUtf8(Text);
        EXPECT_EQ(G, Kept);
    }
    TGUID G;
    // Digits may be in either case on reading; writing gives upper case.
    EXPECT_TRUE(TryStringToGUID(u"{6b29fc40-CA47-1067-b31d-00dd010662DA}", G));
    EXPECT_EQ(GUIDToString(G), u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
}

TEST(FileFolderTools, FilesAreToldFromFolders)
{
    TTree T;
    T.File("f.bin", std::string(1234, 'z'));
    fs::create_directory(T.Root / "d");
    EXPECT_TRUE(SafeFileExists(T.U("f.bin")));
    EXPECT_FALSE(SafeFileExists(T.U("d")));
    EXPECT_FALSE(SafeFileExists(T.U("none")));
    EXPECT_FALSE(SafeFileExists(u""));
    EXPECT_FALSE(IsRealDirName(u".."));
    // Three dots are an ordinary name on Linux, so a test for leading dots would be wrong here.
    EXPECT_TRUE(IsRealDirName(u"..."));
}

TEST(FileFolderTools, ListsPicksAndFindsFilesWithoutFollowingFolderLinks)
{
    TTree T;
    T.File("a.wav");
    T.File("b.WAV");
    T.File("c.txt");
    T.File(".hidden.wav");
    T.File("sub/d.wav");
    T.File("sub/deeper/e.ogg");
    // Points back to the root, so a listing that followed links would go round in circles.
    fs::create_directory_symlink(T.Root, T.Root / "sub" / "loop");

    TStringList L;
    // The extensions are given in upper case and match either case. The text file, the hidden file
    // and whatever lies behind the link stay out.
    EXPECT_TRUE(ListFilesInFolder(T.Folder(), {u".WAV", u".OGG"}, L, lfRecursive | lfRelativeNames | lfNoExtension));
    EXPECT_EQ(Names(L), (std::set<std::string>{"a", "b", "sub/d", "sub/deeper/e"}));
    L.Clear();
    EXPECT_TRUE(ListFilesInFolder(T.Folder(), {u".WAV"}, L, lfIncludeHidden));
    EXPECT_EQ(Names(L), (std::set<std::string>{T.Root.string() + "/a.wav", T.Root.string() + "/b.WAV",
                                               T.Root.string() + "/.hidden.wav"}));
    TStringList Untouched;
    // With lfTestOnly the answer is only whether something matches; the list is not filled.
    EXPECT_TRUE(ListFilesInFolder(T.Folder(), {}, Untouched, lfTestOnly | lfRecursive));
    EXPECT_EQ(Untouched.Count(), 0);
    EXPECT_FALSE(ListFilesInFolder(T.Folder("none"), {}, Untouched, lfRecursive));

    for (int I = 1; I <= 4; ++I)
        T.File("pick/" + std::to_string(I) + ".wav");
    TStringList All;
    ListFilesInFolder(T.Folder("pick"), {}, All, 0);
    // The last argument picks by fraction: among four files 1.0 gives index 3, not one past the
    // end, and 0.49 gives index 1. The check relies on the pick and the listing reading the folder
    // in the same order.
    EXPECT_EQ(PickFileInFolder(T.Folder("pick"), {}, 0, 1.0), All.Strings(3));
    EXPECT_EQ(PickFileInFolder(T.Folder("pick"), {}, 0, 0.49), All.Strings(1));
    // With -1 the choice is not fixed, so only membership is checked.
    EXPECT_EQ(Names(All).count(Utf16ToUtf8(PickFileInFolder(T.Folder("pick"), {}, 0, -1))), 1u);
    EXPECT_EQ(PickFileInFolder(T.Folder("none"), {}, 0, 0.5), u"");

    EXPECT_EQ(FindFirstMatchingFile(T.U("*.TXT")), T.U("c.txt"));
    EXPECT_EQ(FindFirstMatchingFile(T.U("*.mp3")), u"");

    // A 32-bit copy higher up is skipped for a 64-bit one further down; the link loop ends.
    T.File("plug/x.dll", PEImage(false));
    T.File("plug/a/b/x.dll", PEImage(true));
    fs::create_directory_symlink(T.Root / "plug", T.Root / "plug" / "a" / "up");
    // The last argument selects the kind of library: 2 for 64-bit, 1 for 32-bit, and 0, used
    // further down, for no check at all.
    EXPECT_EQ(FindFileRecursive(u"x.dll", T.Folder("plug"), nullptr, 2), T.U("plug/a/b/x.dll"));
    EXPECT_EQ(FindFileRecursive(u"x.dll", T.Folder("plug"), nullptr, 1), T.U("plug/x.dll"));
    // The same over Linux libraries, and a VST3 bundle folder as one file of its library's kind.
    const auto Elf = [](bool Is64) {
        // ELF machine 62 is x86-64 and 3 is 32-bit x86.
        const std::vector<uint8_t> B = vntest::ElfImage(Is64, Is64 ? 62 : 3, {});
        return std::string(B.begin(), B.end());
    };
    T.File("lib/x.so", Elf(false));
    T.File("lib/a/x.so", Elf(true));
    T.File("lib/b/y.vst3/Contents/x86_64-linux/y.so", Elf(true));
    EXPECT_EQ(FindFileRecursive(u"x.so", T.Folder("lib"), nullptr, 2), T.U("lib/a/x.so"));
    EXPECT_EQ(FindFileRecursive(u"x.so", T.Folder("lib"), nullptr, 1), T.U("lib/x.so"));
    EXPECT_EQ(FindFileRecursive(u"y.vst3", T.Folder("lib"), nullptr, 2), T.U("lib/b/y.vst3"));
    // The bundle holds only a 64-bit library, so a 32-bit search passes it by.
    EXPECT_EQ(FindFileRecursive(u"y.vst3", T.Folder("lib"), nullptr, 1), u"");
    EXPECT_EQ(FindFileRecursive(u"e.ogg", T.Folder(), nullptr, 0), T.U("sub/deeper/e.ogg"));
    int Asked = 0;
    // The callback returning true ends the search at once: it is asked a single time and the
    // existing file is not reported.
    EXPECT_EQ(FindFileRecursive(u"e.ogg", T.Folder(), [&] { return ++Asked >= 1; }, 0), u"");
    EXPECT_EQ(Asked, 1);
}

TEST(FileFolderTools, DeletesTreesButNotWhatLinksPointTo)
{
    TTree T;
    T.File("keep/precious.wav");
    T.File("tree/a.wav");
    T.File("tree/sub/b.wav");
    fs::create_directory_symlink(T.Root / "keep", T.Root / "tree" / "sub" / "link");
    fs::create_directory_symlink(T.Root / "tree", T.Root / "tree" / "loop");
    // Deleting must still work on a file without any permissions; on Linux the folder's
    // permissions decide that.
    fs::permissions(T.Root / "tree" / "a.wav", fs::perms::none);

    // With false only the files directly in the folder go, and the sub-folders keep their
    // contents.
    DeleteDirContents(T.Folder("tree"), false);
    EXPECT_FALSE(fs::exists(T.Root / "tree" / "a.wav"));
    EXPECT_TRUE(fs::exists(T.Root / "tree" / "sub" / "b.wav"));
    DeleteDirTree(T.U("tree"));
    EXPECT_FALSE(fs::exists(T.Root / "tree"));
    EXPECT_TRUE(fs::exists(T.Root / "keep" / "precious.wav"));
    // A tree that is a link: the link goes, what it points to stays.
    fs::create_directory_symlink(T.Root / "keep", T.Root / "linked");
    // With a trailing slash the system resolves the link to its target, so the slash must not
    // decide what gets deleted.
    DeleteDirTree(T.U("linked/"));
    EXPECT_FALSE(fs::is_symlink(T.Root / "linked"));
    EXPECT_TRUE(fs::exists(T.Root / "keep" / "precious.wav"));

    // No expectation follows for network paths and the empty path: the calls only have to return.
    DeleteDirContents(u"\\\\server\\share\\", true);
    DeleteDirContents(u"//server/share", true);
    DeleteDirContents(u"", true);
}

TEST(FileFolderTools, RecyclesIntoTheDesktopTrash)
{
    TTree T;
    // The variable belongs to the whole process, so it is kept here and put back at the end for
    // later tests; unset and empty are treated alike.
    const std::string OldData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    // Moves the trash into the test's own tree, away from the user's real one.
    setenv("XDG_DATA_HOME", (T.Root / "data").c_str(), 1);
    T.File("work/take 1.wav", "one");
    T.File("work/dir/x");
    EXPECT_TRUE(RecycleFile(T.U("work/take 1.wav")));
    // The same name is recycled twice to force a clash in the trash; the second copy is stored as
    // "take 1.wav.2".
    T.File("work/take 1.wav", "two");
    EXPECT_TRUE(RecycleFile(T.U("work/take 1.wav")));
    EXPECT_TRUE(RecycleFile(T.U("work/dir")));
    EXPECT_FALSE(RecycleFile(T.U("work/none")));
    const fs::path Trash = T.Root / "data" / "Trash";
    EXPECT_FALSE(fs::exists(T.Root / "work" / "take 1.wav"));
    EXPECT_TRUE(fs::exists(Trash / "files" / "take 1.wav"));
    EXPECT_TRUE(fs::exists(Trash / "files" / "take 1.wav.2"));
    EXPECT_TRUE(fs::is_directory(Trash / "files" / "dir"));
    std::ifstream Info(Trash / "info" / "take 1.wav.trashinfo");
    std::string Header, Path;
    std::getline(Info, Header);
    std::getline(Info, Path);
    EXPECT_EQ(Header, "[Trash Info]");
    // The original path is stored percent-encoded, hence %20. The root is compared as it stands,
    // which needs a temporary path without characters to encode.
    EXPECT_EQ(Path, "Path=" + T.Root.string() + "/work/take%201.wav");
    if (OldData.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", OldData.c_str(), 1);
}

TEST(FileFolderTools, AssociationsVerbsAndShortcuts)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    RegisterFileAssociation(u".vnp", u"C:\\P\\prog.exe", u"Velvona.Project", u"Velvona project", true);
    EXPECT_EQ(GetAssociationCommand(u".vnp"), u"\"C:\\P\\prog.exe\" \"%1\"");
    // The program's path is compared without regard to case.
    EXPECT_TRUE(IsAssociatedWith(u".vnp", u"c:\\p\\PROG.exe"));
    EXPECT_FALSE(IsAssociatedWith(u".vnp", u"C:\\P\\other.exe"));
    UnregisterFileAssociation(u".vnp");
    EXPECT_EQ(GetAssociationCommand(u".vnp"), u"");

    RegisterShellVerb(u".wav", u"", u"Open in Velvona", u"velvona \"%1\"");
    TRegistry R(KEY_READ);
    R.SetRootKey(HKEY_CLASSES_ROOT);
    // The verb lands under a class name made from the extension, and the command is that key's
    // default value, read with an empty name.
    ASSERT_TRUE(R.OpenKeyReadOnly(u"\\wav_auto_file\\shell\\Open in Velvona\\command"));
    EXPECT_EQ(R.ReadString(u""), u"velvona \"%1\"");

    TTree T;
    TRegistry W;
    W.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(W.OpenKey(u"\\Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true));
    // Sends the Programs folder into the test's tree, so that the shortcuts are written there.
    // This has to come before the first shortcut is made.
    W.WriteString(u"Programs", T.U("menu"));
    CreateShortcutForFile(u"/opt/velvona/velvona", u"--safe", u"Programs", u"Velvona");
    std::ifstream Link(T.Root / "menu" / "Velvona" / "velvona.desktop");
    std::string Text((std::istreambuf_iterator<char>(Link)), {});
    // The program is quoted and its parameters are appended as given; the working folder is the
    // program's own.
    EXPECT_NE(Text.find("Exec=\"/opt/velvona/velvona\" --safe\n"), std::string::npos);
    EXPECT_NE(Text.find("Path=/opt/velvona/\n"), std::string::npos);
    CreateShortcut(u"/opt/velvona/Help/VN.chm", u"Help", u"", u"Programs", u"Velvona");
    std::ifstream Help(T.Root / "menu" / "Velvona" / "Help.desktop");
    const std::string HelpText((std::istreambuf_iterator<char>(Help)), {});
    // A document cannot be run itself, so its shortcut hands it to xdg-open.
    EXPECT_NE(HelpText.find("Exec=xdg-open \"/opt/velvona/Help/VN.chm\"\n"), std::string::npos);
    ClearShellSubFolder(u"Programs", u"Velvona");
    // Clearing empties the sub-folder but keeps the folder.
    EXPECT_TRUE(fs::exists(T.Root / "menu" / "Velvona"));
    EXPECT_TRUE(fs::is_empty(T.Root / "menu" / "Velvona"));
    EXPECT_EQ(GetShellFolderFromRegistry(u"Nothing"), u"");
}

TEST(FileFolderTools, CreateErrorNamesTheFile)
{
    // Drops boxes left by earlier tests, so that the count of one below covers this call alone.
    TakeShownMessageBoxes();
    ShowCreateFileError(u"/songs/My song.vnp");
    const auto Shown = TakeShownMessageBoxes();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, u"Error");
    EXPECT_EQ(Shown[0].Message,
              u"Couldn't create the My song.vnp file.\rPlease check that no other application is currently using it.");
    EXPECT_EQ(Shown[0].Flags, MB_ICONERROR);
}

TEST(FileFolderTools, FileSizeHoldsLargeFiles)
{
    // The process id keeps test runs at the same time apart.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("vn_size_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    const std::filesystem::path Big = Dir / "big.wav";
    // A sparse file of 5 GiB: no disk space is used.
    const int Fd = ::open(Big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    // The cast comes before the shift because 5 << 30 overflows an int. The size, 5368709120, does
    // not fit 32 bits either: cut to them it would read as 1 GiB.
    const int64_t Size = int64_t(5) << 30;
    ASSERT_EQ(::ftruncate(Fd, Size), 0);
    ::close(Fd);

    EXPECT_EQ(GetFileSizeByName(Utf8ToUtf16(Big.string())), Size);
    // A backslash before the file name must work as a separator too.
    std::u16string Windowsish = Utf8ToUtf16(Dir.string()) + u"\\big.wav";
    EXPECT_EQ(GetFileSizeByName(Windowsish), Size);
    EXPECT_EQ(GetFileSizeByName(Utf8ToUtf16((Dir / "missing").string())), 0);
    EXPECT_EQ(GetFileSizeByName(Utf8ToUtf16(Dir.string())), 0); // a folder is no file
    std::filesystem::remove_all(Dir);
}
