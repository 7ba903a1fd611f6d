/*
 * Tests the registry at three levels: the Reg functions, the TRegistry class above them, and the
 * text form of the hive file. TTempVelvonaHome gives a test its own storage, either a folder
 * holding user.registry or memory alone. Calling RegistryUseFiles again makes the next access read
 * the file afresh, which is how the tests tell saved data from data still held. A damaged file is
 * moved aside under a .broken- name and reported through the function given to
 * SetRegistryReporter.
 */
#include "platform/win/Registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/TempVelvonaHome.h"
#include "platform/vcl/Registry.h"
#include "platform/win/RegistryHive.h"

namespace fs = std::filesystem;
using vntest::TTempVelvonaHome;

namespace {

std::string ReadAll(const std::string& File)
{
    std::ifstream In(File, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

void WriteAll(const std::string& File, const std::string& Text)
{
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the caller goes on. Earlier contents are replaced.
    std::ofstream(File, std::ios::binary) << Text;
}

// The folder is listed in no particular order, so callers go by the count or take the single
// entry.
std::vector<std::string> BrokenFiles(const std::string& Folder)
{
    std::vector<std::string> Found;
    for (const auto& E : fs::directory_iterator(Folder))
        if (E.path().filename().string().find(".broken-") != std::string::npos)
            Found.push_back(E.path().string());
    return Found;
}

HKEY Create(HKEY Root, const std::u16string& Path)
{
    HKEY K = nullptr;
    // EXPECT and not ASSERT, because ASSERT can only stand in a function that returns void.
    EXPECT_EQ(RegCreateKeyEx(Root, Path, KEY_ALL_ACCESS, &K), ERROR_SUCCESS);
    return K;
}

} // namespace

TEST(Registry, TypedValuesSurviveTheFileAndNamesIgnoreCase)
{
    TTempVelvonaHome Home;
    {
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(u"Software\\Quorvane\\Velvona 12\\Mixer", true));
        R.WriteString(u"Title", u"Звук \"1\" \\ 100%\n");
        R.WriteExpandString(u"Path", u"%HOME%\\x");
        R.WriteInteger(u"Count", -7);
        R.WriteInt64(u"Big", -5000000000LL);
        R.WriteFloat(u"Level", 0.25);
        const uint8_t Blob[] = {0, 1, 0xFF};
        R.WriteBinaryData(u"Blob", Blob, sizeof Blob);
        R.WriteString(u"", u"unnamed");
        R.WriteString(u"a=b", u"");
        // Text stored without its terminator keeps its 4 bytes, though ReadString still gives
        // "hi". The file writes it as hex(1), because the sz form would bring it back with a
        // terminator.
        const uint8_t NoTerminator[] = {'h', 0, 'i', 0};
        ASSERT_EQ(RegSetValueEx(R.GetCurrentKey(), u"Raw", REG_SZ, NoTerminator, 4), ERROR_SUCCESS);
        // sizeof counts the zero that the compiler adds: 9 units, 18 bytes, and that last zero is
        // the one that ends the list.
        const char16_t Multi[] = u"one\0two\0";
        ASSERT_EQ(RegSetValueEx(R.GetCurrentKey(), u"Multi", REG_MULTI_SZ, Multi, sizeof Multi), ERROR_SUCCESS);
        // The leading backslash starts from the root again and not from the Mixer key that is
        // open.
        ASSERT_TRUE(R.OpenKey(u"\\Software\\Quorvane\\Empty Key", true));
    }
    RegistryUseFiles(Home.Folder); // a fresh start reads everything from the file
    TRegistry R;
    // The path is spelled in another case than the one it was created with.
    ASSERT_TRUE(R.OpenKeyReadOnly(u"SOFTWARE\\quorvane\\VELVONA 12\\mixer"));
    EXPECT_EQ(R.ReadString(u"TITLE"), u"Звук \"1\" \\ 100%\n");
    EXPECT_EQ(R.GetDataType(u"path"), TRegDataType::rdExpandString);
    EXPECT_EQ(R.ReadString(u"Path"), u"%HOME%\\x");
    EXPECT_EQ(R.ReadInteger(u"count"), -7);
    EXPECT_EQ(R.ReadInt64(u"Big"), -5000000000LL);
    EXPECT_EQ(R.ReadFloat(u"Level"), 0.25);
    EXPECT_EQ(R.ReadBinaryData(u"Blob"), (std::vector<uint8_t>{0, 1, 0xFF}));
    EXPECT_EQ(R.ReadString(u""), u"unnamed");
    EXPECT_TRUE(R.ValueExists(u"A=B"));
    EXPECT_EQ(R.GetDataSize(u"Raw"), 4);
    EXPECT_EQ(R.ReadString(u"Raw"), u"hi");
    EXPECT_EQ(R.GetDataSize(u"Multi"), int32_t(sizeof(u"one\0two\0")));
    // Enumeration gives the names as they were created.
    const auto Names = R.GetValueNames();
    EXPECT_NE(std::find(Names.begin(), Names.end(), u"Title"), Names.end());
    ASSERT_TRUE(R.OpenKeyReadOnly(u"\\Software\\Quorvane"));
    // Velvona 12 was created first, so the names come sorted and not in order of creation.
    EXPECT_EQ(R.GetKeyNames(), (std::vector<std::u16string>{u"Empty Key", u"Velvona 12"}));

    const std::string File = ReadAll(Home.Folder + "user.registry");
    EXPECT_NE(File.find("[Software\\Quorvane\\Velvona 12\\Mixer]\n"), std::string::npos);
    // Negative numbers are written as their 32-bit two's complement: 2^32 - 7 is fffffff9.
    EXPECT_NE(File.find("\"Count\"=dword:fffffff9\n"), std::string::npos);
    EXPECT_NE(File.find("\"Title\"=sz:\"Звук \\\"1\\\" \\\\ 100%\\n\"\n"), std::string::npos);
    EXPECT_NE(File.find("\"Multi\"=multi:\"one\",\"two\"\n"), std::string::npos);
    EXPECT_NE(File.find("\"Raw\"=hex(1):68006900\n"), std::string::npos);
}

TEST(Registry, ErrorsOfMissingKeysValuesRightsAndTypes)
{
    TTempVelvonaHome Home(TTempVelvonaHome::Memory);
    HKEY K = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Nothing", KEY_READ, &K), ERROR_FILE_NOT_FOUND);
    HKEY Parent = Create(HKEY_CURRENT_USER, u"Software\\T");
    HKEY Child = Create(Parent, u"Child");
    EXPECT_EQ(RegQueryValueEx(Child, u"Missing", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u"Software\\T"), ERROR_ACCESS_DENIED); // has a subkey
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\T"), ERROR_SUCCESS);
    // Child is still open although its key went with the tree. The handle stays valid for closing,
    // but a write through it must report the deletion and not bring the key back.
    EXPECT_EQ(RegSetValueEx(Child, u"V", REG_DWORD, "\1\0\0\0", 4), ERROR_KEY_DELETED);
    RegCloseKey(Child);
    RegCloseKey(Parent);

    HKEY ReadOnly = nullptr;
    Create(HKEY_CURRENT_USER, u"Software\\R");
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\R", KEY_READ, &ReadOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(ReadOnly, u"V", REG_DWORD, "\1\0\0\0", 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(ReadOnly, u"Sub", KEY_ALL_ACCESS, &K), ERROR_ACCESS_DENIED);
    RegCloseKey(ReadOnly);
    // The first close ends the handle, so a second one is an error and not a silent success.
    EXPECT_EQ(RegCloseKey(ReadOnly), ERROR_INVALID_HANDLE);

    EXPECT_EQ(RegQueryValueEx(HKEY_CLASSES_ROOT, u"", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    HKEY Classes = Create(HKEY_CLASSES_ROOT, u".vnp"); // its key is made on the way
    RegCloseKey(Classes);
    // HKEY_CLASSES_ROOT leads to Software\Classes of the current user, so the key made there is
    // found by this path too, in another case.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Classes\\.VNP", KEY_READ, &K), ERROR_SUCCESS);
    RegCloseKey(K);

    TRegistry R;
    ASSERT_TRUE(R.OpenKey(u"Software\\R", false));
    R.WriteInteger(u"N", 5);
    R.WriteString(u"S", u"5");
    R.WriteString(u"Empty", u"");
    // Typed reads do not convert: the text "5" is no integer. A missing integer throws as well,
    // while missing text reads as empty.
    EXPECT_THROW(R.ReadInteger(u"S"), ERegistryException);
    EXPECT_THROW(R.ReadInteger(u"Missing"), ERegistryException);
    EXPECT_THROW(R.ReadString(u"N"), ERegistryException);
    EXPECT_THROW(R.ReadFloat(u"N"), ERegistryException);
    EXPECT_EQ(R.ReadString(u"Missing"), u"");
    RegSetValueEx(R.GetCurrentKey(), u"NoData", REG_DWORD, nullptr, 0);
    EXPECT_EQ(R.ReadString(u"NoData"), u""); // no data reads as empty text whatever its type
    // N holds 5, so a value other than 1 also counts as true.
    EXPECT_TRUE(R.ReadBool(u"N"));
}

TEST(Registry, ThirtyTwoBitViewOfTheMachineSoftwareKey)
{
    TTempVelvonaHome Home(TTempVelvonaHome::Memory);
    // The 32-bit flag travels with the access rights and sends Software paths of the machine root
    // to WOW6432Node. The native view below sees the key there and not under its plain path.
    TRegistry R(KEY_READ | KEY_WRITE | KEY_WOW64_32KEY);
    R.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(R.OpenKey(u"Software\\Quorvane\\Shared\\Paths", true));
    R.WriteString(u"Shared DLLs", u"C:\\Shared\\");
    R.CloseKey();
    TRegistry Native;
    Native.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Native.KeyExists(u"Software\\Quorvane"));
    EXPECT_TRUE(Native.KeyExists(u"Software\\WOW6432Node\\Quorvane\\Shared\\Paths"));
    EXPECT_TRUE(R.OpenKeyReadOnly(u"Software\\Quorvane\\Shared\\Paths"));
    EXPECT_EQ(R.ReadString(u"Shared DLLs"), u"C:\\Shared\\");
}

TEST(Registry, DamagedHiveIsSetAsideReportedOnceAndNotOverwritten)
{
    TTempVelvonaHome Home;
    const std::string File = Home.Folder + "user.registry";
    // The digits zz are not hexadecimal. One bad line rejects the file as a whole, so even the key
    // X above it is not taken over.
    const std::string Damaged = "Velvona registry 1\n[Software\\X]\n\"A\"=dword:zz\nend\n";
    WriteAll(File, Damaged);
    std::vector<std::u16string> Reports;
    SetRegistryReporter([&](const std::u16string& M) { Reports.push_back(M); });
    RegistryUseFiles(Home.Folder);

    TRegistry R;
    EXPECT_FALSE(R.KeyExists(u"Software\\X"));
    // Writing starts a new hive under the old name, which is why the damaged one must have been
    // moved away by then.
    ASSERT_TRUE(R.OpenKey(u"Software\\Y", true));
    R.WriteInteger(u"B", 1);
    R.CloseKey();
    EXPECT_FALSE(R.KeyExists(u"Software\\X"));
    // The registry was used several times after the damage was found, and still there is a single
    // report.
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_NE(Reports[0].find(u"is damaged"), std::u16string::npos);
    const auto Aside = BrokenFiles(Home.Folder);
    ASSERT_EQ(Aside.size(), 1u);
    EXPECT_EQ(ReadAll(Aside[0]), Damaged);
    EXPECT_NE(ReadAll(File).find("\"B\"=dword:00000001"), std::string::npos);
}

TEST(Registry, HiveCutShortAtAnyLengthIsReadOrSetAside)
{
    TTempVelvonaHome Home;
    {
        // The block closes the key and ends the batch before the file is read below.
        TRegistryWriteBatch Batch;
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(u"Software\\Quorvane\\Velvona 12", true));
        R.WriteString(u"Name", u"Ünïcode \"x\"");
        R.WriteInteger(u"N", 42);
        R.WriteFloat(u"F", 1.5);
        ASSERT_TRUE(R.OpenKey(u"\\Software\\Quorvane\\Shared", true));
        R.WriteString(u"", u"x");
    }
    const std::string File = Home.Folder + "user.registry";
    const std::string Full = ReadAll(File);
    // Nearly each length gives a report; they are dropped here, as the files set aside are what
    // counts.
    SetRegistryReporter([](const std::u16string&) {});
    // The last round has the whole file. One byte less already lacks the line break after the end
    // line and must be taken as cut short.
    for (size_t Length = 0; Length <= Full.size(); ++Length) {
        SCOPED_TRACE(Length);
        // Files set aside in the round before are removed, so that the count below belongs to this
        // length alone.
        for (const auto& F : BrokenFiles(Home.Folder))
            fs::remove(F);
        WriteAll(File, Full.substr(0, Length));
        RegistryUseFiles(Home.Folder);
        TRegistry R;
        const bool Read = R.OpenKeyReadOnly(u"Software\\Quorvane\\Velvona 12");
        const auto Aside = BrokenFiles(Home.Folder);
        if (Length == Full.size()) {
            ASSERT_TRUE(Read);
            EXPECT_EQ(R.ReadInteger(u"N"), 42);
            EXPECT_TRUE(Aside.empty());
        } else if (Length == 0) {
            EXPECT_FALSE(Read); // nothing in it to keep
            EXPECT_TRUE(Aside.empty());
        } else {
            EXPECT_FALSE(Read);
            ASSERT_EQ(Aside.size(), 1u);
            // What was set aside must be the cut file byte for byte, so that nothing of it is
            // lost.
            EXPECT_EQ(ReadAll(Aside[0]), Full.substr(0, Length));
        }
    }
}

TEST(Registry, TwoProcessesWritingOneHiveLoseNothing)
{
    TTempVelvonaHome Home;
    constexpr int Rounds = 40;
    const auto Writer = [](const std::u16string& Prefix) {
        for (int I = 0; I < Rounds; ++I) {
            // A new TRegistry in each round opens and closes the key again, so the two processes
            // take turns on the file and do not each write once at the end.
            TRegistry R;
            if (!R.OpenKey(u"Software\\Shared", true))
                return false;
            // A digit and a letter make the names distinct: 37 gives 7 and D, so the child writes
            // child7D. The 40 rounds use the letters A to D.
            R.WriteInteger(Prefix + std::u16string(u"0123456789"[I % 10], 1) + char16_t(u'A' + I / 10), I);
        }
        return true;
    };
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    // _exit ends the child right here; returning would run the rest of the test and its
    // destructors a second time.
    if (Child == 0)
        _exit(Writer(u"child") ? 0 : 1);
    EXPECT_TRUE(Writer(u"parent"));
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);

    TRegistry R;
    ASSERT_TRUE(R.OpenKeyReadOnly(u"Software\\Shared")); // sees the child's writes
    EXPECT_EQ(R.GetValueNames().size(), size_t(2 * Rounds));
    for (int I = 0; I < Rounds; ++I) {
        const std::u16string Suffix = std::u16string(u"0123456789"[I % 10], 1) + char16_t(u'A' + I / 10);
        EXPECT_EQ(R.ReadInteger(u"child" + Suffix), I);
        EXPECT_EQ(R.ReadInteger(u"parent" + Suffix), I);
    }
    R.CloseKey();
    // The same count has to come from the file alone, not just from what this process holds.
    RegistryUseFiles(Home.Folder);
    ASSERT_TRUE(R.OpenKeyReadOnly(u"Software\\Shared"));
    EXPECT_EQ(R.GetValueNames().size(), size_t(2 * Rounds));
}

TEST(Registry, WriteThatCannotBeSavedIsReportedAndKept)
{
    TTempVelvonaHome Home;
    // A plain file stands where a folder would be needed, so creating the path below it fails.
    WriteAll(Home.Folder + "blocker", "");
    RegistryUseFiles(Home.Folder + "blocker/velvona"); // its folder cannot be made
    std::vector<std::u16string> Reports;
    SetRegistryReporter([&](const std::u16string& M) { Reports.push_back(M); });
    HKEY K = Create(HKEY_CURRENT_USER, u"Software\\X");
    // Setting the value changes memory and succeeds. The failure to save shows on closing and
    // flushing, and those two errors give one report.
    EXPECT_EQ(RegSetValueEx(K, u"V", REG_DWORD, "\1\0\0\0", 4), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(K), ERROR_CANTWRITE);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_CANTWRITE);
    EXPECT_EQ(Reports.size(), 1u);
    K = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\X", KEY_READ, &K), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(K, u"V", nullptr, nullptr), ERROR_SUCCESS); // still held in memory
    RegCloseKey(K);
}

TEST(RegistryHive, TextFormRoundTripsAndRejectsMalformedLines)
{
    vnreg::TNode Root;
    // %25 stands for a percent sign and %0a for a line break, so the first section is key a%b with
    // a subkey of two lines. The carriage return, the note and the empty line are accepted, and
    // the empty section name is the root.
    ASSERT_TRUE(vnreg::ParseHive("Velvona registry 1\r\n# note\n\n[a%25b\\c%0ad]\n@=sz:\"\\x01\"\n"
                                 "\"q\\\"\"=hex(99):00\n\"e\"=binary:\n[A%25B]\n\"x\"=qword:0000000000000001\n"
                                 "[]\n\"root\"=multi:\nend\n",
                                 Root));
    const std::string Formatted = vnreg::FormatHive(Root);
    vnreg::TNode Again;
    ASSERT_TRUE(vnreg::ParseHive(Formatted, Again));
    EXPECT_EQ(vnreg::FormatHive(Again), Formatted);
    // Maps are indexed by the folded, upper-case name, while the node keeps the spelling in Name.
    const auto& Key = Root.Keys.at(u"A%B");
    EXPECT_EQ(Key.Name, u"a%b"); // the first spelling is kept
    // Both spellings lead to one node. Its single value is x from the second section; the values
    // before it belong to the subkey.
    EXPECT_EQ(Key.Values.size(), 1u);
    // The one character \x01 is stored as two bytes, low byte first, followed by a two-byte
    // terminator.
    EXPECT_EQ(Key.Keys.at(u"C\nD").Values.at(u"").Data, (std::vector<uint8_t>{1, 0, 0, 0}));

    // Every character a name or text may hold comes back from the file as it went in.
    const std::u16string Names[] = {u"\\", u"a\\b", u"%", u"%5c", u"a=b", u"[x]", u"]", u"[", u"line\nbreak",
                                    u"cr\r", u"tab\t", u"\"q\"", u"\u00e9t\u00e9 \u65e5\u672c", u"#", u"@", u"\x7f"};
    for (const std::u16string& Name : Names) {
        vnreg::TNode Hive;
        vnreg::TNode& Key = Hive.Keys[vnreg::FoldName(Name)];
        Key.Name = Name;
        vnreg::TValue V{Name, 1, {}};
        // The added zero is the terminator, and each unit goes in low byte first: U+00E9 becomes
        // E9 00.
        for (char16_t C : Name + u'\0') {
            V.Data.push_back(uint8_t(C & 0xFF));
            V.Data.push_back(uint8_t(C >> 8));
        }
        Key.Values[vnreg::FoldName(Name)] = V;
        const std::string Text = vnreg::FormatHive(Hive);
        vnreg::TNode Read;
        ASSERT_TRUE(vnreg::ParseHive(Text, Read)) << Text;
        ASSERT_EQ(Read.Keys.size(), 1u) << Text;
        const vnreg::TNode& Back = Read.Keys.begin()->second;
        EXPECT_EQ(Back.Name, Name) << Text;
        ASSERT_EQ(Back.Values.size(), 1u) << Text;
        EXPECT_EQ(Back.Values.begin()->second.Name, Name) << Text;
        EXPECT_EQ(Back.Values.begin()->second.Data, V.Data) << Text;
    }
    vnreg::TNode Backslash;
    // A key whose name is a backslash has to stay escaped, or it would read as the separator
    // between two keys.
    ASSERT_TRUE(vnreg::ParseHive("Velvona registry 1\n[%5c]\nend\n", Backslash));
    EXPECT_EQ(vnreg::FormatHive(Backslash), "Velvona registry 1\n[%5c]\nend\n");

    // Each text breaks one rule. An empty string within multi would look like the end of the list,
    // 4294967296 is 2^32 and one too many for a 32-bit type, and the last text lacks the line
    // break that shows the file is complete.
    const char* const Bad[] = {
        "",                                              // nothing
        "Velvona registry 2\nend\n",                     // unknown version
        "Velvona registry 1\n\"a\"=dword:00000001\nend\n", // value before any key
        "Velvona registry 1\n[a\\\\b]\nend\n",           // empty key name
        "Velvona registry 1\n[a\\]\nend\n",              // trailing backslash
        "Velvona registry 1\n[a%2]\nend\n",              // short escape
        "Velvona registry 1\n[a]\n\"x\"=dword:1\nend\n", // short number
        "Velvona registry 1\n[a]\n\"x\"=sz:\"\\q\"\nend\n",
        "Velvona registry 1\n[a]\n\"x\"=sz:\"\xC3\"\nend\n", // not UTF-8
        "Velvona registry 1\n[a]\n\"x\"=multi:\"\"\nend\n",
        "Velvona registry 1\n[a]\n\"x\"=hex(4294967296):\nend\n",
        "Velvona registry 1\n[a]\nend\nextra\n",
        "Velvona registry 1\n[a]\nend",
    };
    for (const char* Text : Bad) {
        SCOPED_TRACE(Text);
        EXPECT_FALSE(vnreg::ParseHive(Text, Root));
    }
}
