/*
 * Checks that typed settings, lists and record lists survive the trip through the registry and
 * fall back properly when values are missing or of another type. A test declares settings with
 * their defaults on a TRegSettings, then fills or reads them, and compares the getters with what
 * is stored. TRegistry plants values the class did not write, and RawValue looks at the result
 * without going through the class. Tests that touch the registry create a temporary home first, so
 * that the keys under one root path do not mix between tests.
 */
#include "Units/base/RegSettings.h"

#include <cstring>

#include <gtest/gtest.h>

#include "testing/TempVelvonaHome.h"
#include "platform/vcl/Registry.h"

namespace {

const std::string Root = "Software\\Quorvane\\Velvona 12\\Plugins";
const std::u16string Root16 = u"Software\\Quorvane\\Velvona 12\\Plugins";

// The plugin search-path list as the engine declares it, with a few single settings beside it.
void Declare(TRegSettings& S)
{
    // Most defaults differ from a zeroed value, so an item filled from its default can be told
    // from one merely cleared: Ints[0] must come back as -1 after only item 2 was set.
    S.AddString("Dir\\Name", "none");
    S.AddInt("Count", 3);
    S.AddBool("Scan", true);
    S.AddFloat("Gain", 0.1f);
    S.AddStringList("Names", "?");
    S.AddIntList("Ints", -1);
    S.AddBoolList("Bools", false);
    S.AddFloatList("Floats", 2.0f);
    S.AddRecordList("List");
    S.AddRecordFieldString("List", "path", "");
    S.AddRecordFieldInt("List", "plugclass", -1);
    S.AddRecordFieldBool("List", "selected", true);
    S.AddRecordFieldBool("List", "custom", false);
}

// Found is false both when the key cannot be opened and when the value is missing from it, so it
// cannot tell these two cases apart.
struct TRaw {
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    bool Found = false;
};

// Opens for reading only and creates nothing, so looking for a missing value leaves the registry
// as it was.
TRaw RawValue(const std::u16string& Key, const std::u16string& Name, HKEY RootKey = HKEY_CURRENT_USER)
{
    TRaw R;
    HKEY K = nullptr;
    if (RegOpenKeyEx(RootKey, Key, KEY_READ, &K) == ERROR_SUCCESS) {
        R.Found = RegQueryValueEx(K, Name, &R.Type, &R.Data) == ERROR_SUCCESS;
        RegCloseKey(K);
    }
    return R;
}

// Lowest byte first, as a REG_DWORD is stored: -9 becomes F7 FF FF FF.
std::vector<uint8_t> Dword(uint32_t V) { return {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)}; }

// Creates the key if it is missing and returns the same object so that a write can be chained. A
// path without a leading backslash is taken from the key already open, so a second Open on the
// same TRegistry needs the backslash to start from the root again.
TRegistry& Open(TRegistry& R, const std::u16string& Key)
{
    EXPECT_TRUE(R.OpenKey(Key, true));
    return R;
}

} // namespace

TEST(RegSettings, EverythingWrittenThroughTheFileReadsBackInTheFixedLayout)
{
    vntest::TTempVelvonaHome Home;
    {
        // The writing object lives only in this block; the reader below can get its values from
        // the registry alone.
        TRegSettings S(HKEY_CURRENT_USER, Root);
        Declare(S);
        // Gives every declared setting its default before a few are changed, so that untouched
        // ones such as Gain have a value to write.
        S.ResetAll();
        S.SetAsString("Dir\\Name", "Звук");
        S.SetAsInt("Count", -9);
        S.SetAsBool("Scan", false);
        // The count must grow before an index is set. Item 0 is left alone on purpose and has to
        // read back as the list's default "?".
        S.SetListCount("Names", 2);
        S.SetAsStringList("Names", 1, "b");
        S.SetListCount("Ints", 3);
        S.SetAsIntList("Ints", 2, 12);
        S.SetListCount("Bools", 1);
        S.SetAsBoolList("Bools", 0, true);
        S.SetListCount("Floats", 1);
        S.SetListCount("List", 2);
        // Record 0 gets only its path and record 1 only plugclass and custom, so the remaining
        // fields test the defaults within each record.
        S.SetAsStringField("List", "path", 0, "/usr/lib/vst");
        S.SetAsIntField("List", "plugclass", 1, 2);
        S.SetAsBoolField("List", "custom", 1, true);
        S.WriteSettings();
    }
    RegistryUseFiles(Home.Folder); // a fresh start: only what reached the file
    TRegSettings S(HKEY_CURRENT_USER, Root);
    Declare(S);
    S.ReadSettings();
    EXPECT_EQ(S.GetAsString("Dir\\Name"), "Звук");
    EXPECT_EQ(S.GetAsInt("Count"), -9);
    EXPECT_FALSE(S.GetAsBool("Scan"));
    EXPECT_EQ(S.GetAsFloat("Gain"), 0.1f);
    ASSERT_EQ(S.GetListCount("Names"), 2);
    EXPECT_EQ(S.GetAsStringList("Names", 0), "?");
    EXPECT_EQ(S.GetAsStringList("Names", 1), "b");
    ASSERT_EQ(S.GetListCount("Ints"), 3);
    EXPECT_EQ(S.GetAsIntList("Ints", 0), -1);
    EXPECT_EQ(S.GetAsIntList("Ints", 2), 12);
    EXPECT_TRUE(S.GetAsBoolList("Bools", 0));
    EXPECT_EQ(S.GetAsFloatList("Floats", 0), 2.0f);
    ASSERT_EQ(S.GetListCount("List"), 2);
    EXPECT_EQ(S.GetAsStringField("List", "path", 0), "/usr/lib/vst");
    EXPECT_EQ(S.GetAsIntField("List", "plugclass", 0), -1);
    EXPECT_TRUE(S.GetAsBoolField("List", "selected", 0));
    EXPECT_EQ(S.GetAsIntField("List", "plugclass", 1), 2);
    EXPECT_TRUE(S.GetAsBoolField("List", "custom", 1));

    // The layout, as another program reads it.
    const TRaw Text = RawValue(Root16 + u"\\Dir", u"Name");
    // The last backslash of a setting's name divides subkey from value: "Dir\\Name" is the value
    // Name in the subkey Dir.
    EXPECT_EQ(Text.Type, REG_SZ);
    EXPECT_EQ(RawValue(Root16, u"Count").Data, Dword(uint32_t(-9)));
    EXPECT_EQ(RawValue(Root16, u"Scan").Data, Dword(0));
    const TRaw Gain = RawValue(Root16, u"Gain");
    ASSERT_EQ(Gain.Type, REG_BINARY);
    // This stops the test before the copy below could read past a shorter value.
    ASSERT_EQ(Gain.Data.size(), 8u);
    double Stored;
    std::memcpy(&Stored, Gain.Data.data(), 8);
    EXPECT_EQ(Stored, double(0.1f)); // the float widened, not 0.1
    // A list is a subkey of its own, with the length under Count and the items under their decimal
    // index. A record list has one further subkey per record, named by the index, with the fields
    // as values.
    EXPECT_EQ(RawValue(Root16 + u"\\Ints", u"Count").Data, Dword(3));
    EXPECT_EQ(RawValue(Root16 + u"\\Ints", u"2").Data, Dword(12));
    EXPECT_EQ(RawValue(Root16 + u"\\List", u"Count").Data, Dword(2));
    EXPECT_EQ(RawValue(Root16 + u"\\List\\0", u"path").Type, REG_SZ);
    EXPECT_EQ(RawValue(Root16 + u"\\List\\1", u"plugclass").Data, Dword(2));
    // Never set by the test: fields that still hold their default are written out too.
    EXPECT_EQ(RawValue(Root16 + u"\\List\\1", u"selected").Data, Dword(1));
}

TEST(RegSettings, DefaultsAndBackupPathsWhenNothingIsStored)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    {
        TRegistry R;
        Open(R, u"Software\\Old").WriteInteger(u"Count", 77);
        Open(R, u"\\Software\\Old\\Names").WriteInteger(u"Count", 1);
        R.WriteString(u"0", u"old name");
    }
    TRegSettings S(HKEY_CURRENT_USER, Root);
    // The third argument is a backup path. For a single setting it ends in the value name, for a
    // list it names the key that holds Count and the items.
    S.AddInt("Count", 3, "\\Software\\Old\\Count");
    S.AddStringList("Names", "", "\\Software\\Old\\Names");
    S.AddBool("Missing", true);
    S.ReadSettings();
    // Nothing is stored under Root yet, so 77 comes from the backup and not from the default 3.
    EXPECT_EQ(S.GetAsInt("Count"), 77);
    EXPECT_EQ(S.GetAsStringList("Names", 0), "old name");
    EXPECT_TRUE(S.GetAsBool("Missing"));
    S.WriteSettings();
    {
        TRegistry R;
        // Backup and primary now differ, 78 against 77, so the next read shows which of them wins.
        Open(R, u"Software\\Old").WriteInteger(u"Count", 78);
    }
    S.ReadSettings();
    EXPECT_EQ(S.GetAsInt("Count"), 77); // the primary location exists now
}

TEST(RegSettings, PathsResolveToRootKeyAndValueName)
{
    TRegSettings S(HKEY_CURRENT_USER, "P");
    // Relative paths go below the prefix "P", while one leading backslash drops the prefix and
    // stays in the key. Two backslashes select the root by the next part in either case, and an
    // unknown one gives HKEY_CURRENT_USER, which is also this object's own root. The name starts
    // after the last backslash or colon, and the separator stays with the key: "Dir\\a:b" gives
    // "P\\Dir\\a:" and "b". An empty path leaves the prefix without a closing backslash.
    const struct { std::string Path; HKEY Root; std::string Key, Name; } Cases[] = {
        {"Dir\\Name", HKEY_CURRENT_USER, "P\\Dir\\", "Name"},
        {"Name", HKEY_CURRENT_USER, "P\\", "Name"},
        {"", HKEY_CURRENT_USER, "P", ""},
        {"\\\\HKLM\\Software\\X\\Name", HKEY_LOCAL_MACHINE, "Software\\X\\", "Name"},
        {"\\\\hklm\\Software\\X\\Name", HKEY_LOCAL_MACHINE, "Software\\X\\", "Name"},
        {"\\\\HKCU\\Software\\X\\Name", HKEY_CURRENT_USER, "Software\\X\\", "Name"},
        {"\\\\Other\\Software\\X\\Name", HKEY_CURRENT_USER, "Software\\X\\", "Name"},
        {"\\Software\\X\\Name", HKEY_CURRENT_USER, "\\Software\\X\\", "Name"},
        {"Dir\\a:b", HKEY_CURRENT_USER, "P\\Dir\\a:", "b"},
    };
    for (const auto& C : Cases) {
        HKEY Root = nullptr;
        std::string Key, Name;
        EXPECT_TRUE(S.ResolvePath(C.Path, Root, Key, Name));
        EXPECT_EQ(Root, C.Root) << C.Path;
        EXPECT_EQ(Key, C.Key) << C.Path;
        EXPECT_EQ(Name, C.Name) << C.Path;
    }
}

TEST(RegSettings, StoredTypesOtherThanExpected)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    {
        TRegistry R;
        Open(R, Root16);
        // As a bool, an integer other than 0 or 1 still counts as true, but the text "1" below is
        // ignored in favour of the default.
        R.WriteInteger(u"Flag", 5);
        R.WriteString(u"TextFlag", u"1");
        R.WriteInteger(u"Text", 4);
        Open(R, u"\\Software\\Backup").WriteString(u"Text", u"from backup");
        Open(R, u"\\" + Root16 + u"\\Ints");
        R.WriteInteger(u"Count", 3);
        R.WriteInteger(u"0", 1);
        // Item 1 is left out although Count says 3. The gap takes the default 9 in this integer
        // list, whereas in Texts below it becomes an empty string and not "?".
        R.WriteInteger(u"2", 3);
        Open(R, u"\\" + Root16 + u"\\Texts");
        R.WriteInteger(u"Count", 3);
        R.WriteString(u"0", u"a");
        R.WriteString(u"2", u"c");
        Open(R, u"\\" + Root16 + u"\\Negative");
        // A negative count is read as an empty list.
        R.WriteInteger(u"Count", -4);
        Open(R, u"\\" + Root16 + u"\\NoCount");
        // The key exists but has no Count. That is enough to keep the backup out, whose Count of 1
        // would otherwise give one record.
        R.WriteInteger(u"0", 1);
        Open(R, u"\\Software\\Backup\\NoCount");
        R.WriteInteger(u"Count", 1);
    }
    TRegSettings S(HKEY_CURRENT_USER, Root);
    S.AddBool("Flag", false);
    S.AddBool("TextFlag", false);
    S.AddString("Text", "dflt", "\\Software\\Backup\\Text");
    S.AddIntList("Ints", 9);
    S.AddStringList("Texts", "?");
    S.AddIntList("Negative", 0);
    S.AddRecordList("NoCount", "\\Software\\Backup\\NoCount");
    S.ReadSettings();
    EXPECT_TRUE(S.GetAsBool("Flag"));
    EXPECT_FALSE(S.GetAsBool("TextFlag"));
    EXPECT_EQ(S.GetAsString("Text"), "dflt"); // the value exists: no backup
    ASSERT_EQ(S.GetListCount("Ints"), 3);
    EXPECT_EQ(S.GetAsIntList("Ints", 1), 9);
    ASSERT_EQ(S.GetListCount("Texts"), 3);
    EXPECT_EQ(S.GetAsStringList("Texts", 1), "");
    EXPECT_EQ(S.GetListCount("Negative"), 0);
    EXPECT_EQ(S.GetListCount("NoCount"), 0);

    // A list item that is no text stops the reading; the settings after it keep their defaults.
    {
        TRegistry R;
        // Fills the gap at index 1 with an integer where the list expects text.
        Open(R, Root16 + u"\\Texts").WriteInteger(u"1", 2);
    }
    TRegSettings T(HKEY_CURRENT_USER, Root);
    // The names sort in the same order as they are declared, so the expectations hold whether
    // settings are read by name or by declaration.
    T.AddInt("A Before", 5);
    T.AddStringList("Texts", "?");
    T.AddString("Z After", "later");
    {
        TRegistry R;
        Open(R, Root16).WriteInteger(u"A Before", 6);
        R.WriteString(u"Z After", u"stored");
    }
    EXPECT_THROW(T.ReadSettings(), ERegistryException);
    // What was read before the exception stays in place; the read is not undone as a whole.
    EXPECT_EQ(T.GetAsInt("A Before"), 6);
    EXPECT_EQ(T.GetAsString("Z After"), "later");
}

TEST(RegSettings, ShrunkListsRecordBackupFieldsAndUpperCaseNames)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TRegSettings S(HKEY_CURRENT_USER, Root);
    S.AddIntList("Ints", 0);
    S.AddRecordList("List");
    // The backup of a record field is another value name in the same record key, not a full path.
    S.AddRecordFieldString("List", "path", "", "folder");
    S.ResetAll();
    S.SetListCount("Ints", 5);
    S.WriteSettings();
    // Shortens the list in memory only. The registry still says 5, and reading brings that length
    // back.
    S.SetListCount("Ints", 3);
    {
        TRegistry R;
        // A record as it would look with only the backup name filled: folder is there, path is
        // not.
        Open(R, Root16 + u"\\List").WriteInteger(u"Count", 1);
        Open(R, u"\\" + Root16 + u"\\List\\0").WriteString(u"folder", u"/old");
    }
    S.ReadSettings();
    EXPECT_EQ(S.GetListCount("Ints"), 5);
    EXPECT_EQ(S.GetAsStringField("List", "path", 0), "/old");
    S.SetListCount("Ints", 3);
    S.WriteSettings();
    EXPECT_TRUE(RawValue(Root16 + u"\\Ints", u"4").Found); // a longer list's values stay
    // Writing stores the field under its main name, and the backup name is gone from the record's
    // key afterwards, unlike the surplus values of the plain list above.
    EXPECT_EQ(RawValue(Root16 + u"\\List\\0", u"path").Type, REG_SZ);
    EXPECT_FALSE(RawValue(Root16 + u"\\List\\0", u"folder").Found);
    S.ReadSettings();
    // Count alone sets the length, so the values left at "3" and "4" are not read.
    EXPECT_EQ(S.GetListCount("Ints"), 3);

    TRegSettings U(HKEY_CURRENT_USER, "Software\\Upper");
    // Switched on before anything is declared. Field is then stored as FIELD, while the getter
    // below still finds it as "field".
    U.SetUppercaseNames(true);
    U.AddRecordList("Recs");
    U.AddRecordFieldInt("Recs", "Field", 4);
    U.ResetAll();
    U.SetListCount("Recs", 1);
    U.WriteSettings();
    TRegistry R;
    ASSERT_TRUE(R.OpenKeyReadOnly(u"Software\\Upper\\Recs\\0"));
    EXPECT_EQ(R.GetValueNames(), std::vector<std::u16string>{u"FIELD"});
    // Empties the list in memory so that the record checked below must have come from the
    // registry.
    U.SetListCount("Recs", 0);
    U.ReadSettings();
    EXPECT_EQ(U.GetAsIntField("Recs", "field", 0), 4);
}

TEST(RegSettings, SettingsUnderTheMachineKey)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TRegSettings S(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Shared");
    S.AddString("Paths\\Shared DLLs", "");
    // The \\HKCU prefix overrides the machine root the object was made with, so one object writes
    // under both roots.
    S.AddInt("\\\\HKCU\\Software\\Quorvane\\Shared\\Flag", 0);
    S.ResetAll();
    S.SetAsString("Paths\\Shared DLLs", "/opt/quorvane/");
    S.SetAsInt("\\\\HKCU\\Software\\Quorvane\\Shared\\Flag", 1);
    S.WriteSettings();
    EXPECT_EQ(RawValue(u"Software\\Quorvane\\Shared\\Paths", u"Shared DLLs", HKEY_LOCAL_MACHINE).Type, REG_SZ);
    EXPECT_EQ(RawValue(u"Software\\Quorvane\\Shared", u"Flag").Data, Dword(1));
}
