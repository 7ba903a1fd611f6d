/*
 * Packs files with TZipMaster, has unzip and zipinfo judge the archive, then unpacks it and
 * compares the bytes. The other tests drive the failures: Add reports them through ErrCode and
 * ErrMessage, while Extract throws EZipMaster. Bad archives come from short python3 scripts, since
 * the entries they need are ones Add's bare names would not give. Every test works in a temporary
 * folder of its own.
 */
#include "platform/zip/ZipMaster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next step reads it.
void WriteText(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string ReadText(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// An archive written by python's zipfile with the entries of Script's list.
void MakeArchive(const std::string& Zip, const std::string& Entries)
{
    // Entries are whole Python statements and the last must end in a newline, because z.close()
    // follows directly.
    const std::string Script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n" + Entries + "z.close()\n";
    WriteText(Zip + ".py", Script);
    ASSERT_EQ(std::system(("python3 " + Zip + ".py " + Zip).c_str()), 0);
}

} // namespace

TEST(ZipMaster, PacksByBareNamesAndUnpacksWhatItPacked)
{
    VN_REQUIRE_TOOLS("unzip", "zipinfo");
    vntest::TTempFolder T;
    fs::create_directories(T.Path("a"));
    WriteText(T.Path("a/song.vnp"), "project");
    WriteText(T.Path("a/.hidden"), "hidden");
    WriteText(T.Path("kick.wav"), std::string(100000, 'k'));
    TZipMaster Zip;
    Zip.ZipFileName = T.Path16("out.zip");
    Zip.FSpecArgs = {T.Path16("a/song.vnp"), T.Path16("kick.wav"), T.Path16("a/.hidden")};
    int64_t Done = 0, Total = 0;
    // Item sizes are summed while Total keeps the last value: 7 bytes of "project" and 100000 of
    // kick.wav make 100007, with .hidden left out.
    Zip.OnItemProgress = [&](int64_t Item, int64_t All) { Done += Item, Total = All; };
    Zip.Add();
    ASSERT_EQ(Zip.ErrCode, 0) << Utf16ToUtf8(Zip.ErrMessage);
    EXPECT_EQ(Total, 100007);
    EXPECT_EQ(Done, Total);
    EXPECT_NE(vntest::ToolOutput("unzip -t " + T.Path("out.zip")).find("No errors detected"), std::string::npos);
    EXPECT_EQ(vntest::ToolOutput("zipinfo -1 " + T.Path("out.zip")), "song.vnp\nkick.wav\n");

    Zip.AddOptions = Zip.AddOptions | TZipAddOption::AddHiddenFiles;
    // The same object packs again; a listing of exactly three names shows the archive was
    // replaced, not appended to.
    Zip.Add();
    EXPECT_EQ(vntest::ToolOutput("zipinfo -1 " + T.Path("out.zip")), "song.vnp\nkick.wav\n.hidden\n");

    Zip.ExtrBaseDir = T.Path16("unpacked/");
    Zip.Extract();
    EXPECT_EQ(ReadText(T.Path("unpacked/song.vnp")), "project");
    EXPECT_EQ(ReadText(T.Path("unpacked/kick.wav")), std::string(100000, 'k'));
}

TEST(ZipMaster, AddReportsAMissingFileOrFolder)
{
    vntest::TTempFolder T;
    TZipMaster Zip;
    Zip.ZipFileName = T.Path16("out.zip");
    Zip.FSpecArgs = {T.Path16("gone.wav")};
    Zip.Add();
    EXPECT_NE(Zip.ErrCode, 0);
    EXPECT_NE(Utf16ToUtf8(Zip.ErrMessage).find("gone.wav"), std::string::npos);
    EXPECT_FALSE(fs::exists(T.Path("out.zip")));

    WriteText(T.Path("s.wav"), "s");
    Zip.ZipFileName = T.Path16("no/such/folder/out.zip");
    Zip.FSpecArgs = {T.Path16("s.wav")};
    Zip.Add();
    EXPECT_NE(Zip.ErrCode, 0);
}

TEST(ZipMaster, RefusesEntriesThatLeaveTheFolderAndDamagedArchives)
{
    vntest::TTempFolder T;
    // "climbs" puts a harmless entry first: finding no ok.txt afterwards shows that nothing is
    // written before all names are checked. In "symlink" the upper 16 bits of external_attr carry
    // the Unix mode, 0o120777 being a link.
    const struct {
        const char* Name;
        std::string Entries;
    } Cases[] = {
        {"climbs", "z.writestr('ok.txt','x')\nz.writestr('../evil.txt','x')\n"},
        {"deep-climb", "z.writestr('a/../../evil.txt','x')\n"},
        {"absolute", "z.writestr(zipfile.ZipInfo('/tmp/evil.txt'),'x')\n"},
        {"symlink", "i=zipfile.ZipInfo('link')\ni.create_system=3\ni.external_attr=(0o120777<<16)\n"
                    "z.writestr(i,'/etc/passwd')\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Zip = T.Path(std::string(Case.Name) + ".zip");
        MakeArchive(Zip, Case.Entries);
        TZipMaster Unzip;
        Unzip.ZipFileName = Utf8ToUtf16(Zip);
        // Two levels deep, so that "../evil.txt" would land in box/evil.txt, still inside the
        // temporary folder where the check can see it.
        Unzip.ExtrBaseDir = T.Path16("box/in/");
        EXPECT_THROW(Unzip.Extract(), EZipMaster);
        EXPECT_FALSE(fs::exists(T.Path("box/in/ok.txt")));
        EXPECT_FALSE(fs::exists(T.Path("box/evil.txt")));
        EXPECT_FALSE(fs::exists(T.Path("evil.txt")));
        EXPECT_FALSE(fs::exists(T.Path("box/in/link")));
    }

    // zipfile stores without compression by default, so half the file ends within the 5000 bytes
    // of data and the directory at the archive's end is lost.
    MakeArchive(T.Path("whole.zip"), "z.writestr('p.vnp','x'*5000)\n");
    const std::string Whole = ReadText(T.Path("whole.zip"));
    WriteText(T.Path("cut.zip"), Whole.substr(0, Whole.size() / 2));
    TZipMaster Unzip;
    Unzip.ZipFileName = T.Path16("cut.zip");
    Unzip.ExtrBaseDir = T.Path16("cut/");
    EXPECT_THROW(Unzip.Extract(), EZipMaster);
    Unzip.ZipFileName = T.Path16("missing.zip");
    EXPECT_THROW(Unzip.Extract(), EZipMaster);
}
