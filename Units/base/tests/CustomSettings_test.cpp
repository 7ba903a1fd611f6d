/*
 * Exercises a settings store that is addressed by path: settings are first declared with a kind
 * and a default, then read and written through typed accessors. Declaring does not apply the
 * default, so ResetAll has to run before single settings show theirs, while list items take theirs
 * when the list grows. The tests also pin what happens on wrong kinds, missing paths, indexes
 * outside a list, repeated declarations and names that differ in case.
 */
#include "Units/base/CustomSettings.h"

#include <gtest/gtest.h>

TEST(CustomSettings, DeclaredSettingsHoldZeroUntilResetThenDefaults)
{
    TCustomSettings S;
    ASSERT_TRUE(S.AddString("Name", "dflt"));
    ASSERT_TRUE(S.AddInt("Dir\\Count", 7));
    ASSERT_TRUE(S.AddBool("On", true));
    ASSERT_TRUE(S.AddFloat("Level", 0.5f));
    ASSERT_TRUE(S.AddIntList("Ints", 3));
    ASSERT_TRUE(S.AddRecordList("Recs"));
    ASSERT_TRUE(S.AddRecordFieldInt("Recs", "n", 9));
    EXPECT_EQ(S.GetAsString("Name"), "");
    EXPECT_EQ(S.GetAsInt("Dir\\Count"), 0);
    EXPECT_FALSE(S.GetAsBool("On"));
    EXPECT_EQ(S.GetAsFloat("Level"), 0.0f);
    // Both lists are given items and the count a value other than its default, so that ResetAll
    // has something to undo.
    S.SetListCount("Ints", 2);
    S.SetListCount("Recs", 2);
    S.SetAsInt("Dir\\Count", 1);
    S.ResetAll();
    EXPECT_EQ(S.GetAsString("Name"), "dflt");
    EXPECT_EQ(S.GetAsInt("Dir\\Count"), 7);
    EXPECT_TRUE(S.GetAsBool("On"));
    EXPECT_EQ(S.GetAsFloat("Level"), 0.5f);
    EXPECT_EQ(S.GetListCount("Ints"), 0);
    EXPECT_EQ(S.GetListCount("Recs"), 0);
    // A single setting counts as one item and an unknown path as none.
    EXPECT_EQ(S.GetListCount("Name"), 1);
    EXPECT_EQ(S.GetListCount("Missing"), 0);
    S.SetAsInt("Missing", 5); // ignored
    EXPECT_EQ(S.GetAsInt("Missing"), 0);
    EXPECT_FALSE(S.AddString("", "x")); // an empty path names no setting
}

TEST(CustomSettings, AddingAnExistingPathAgain)
{
    TCustomSettings S;
    ASSERT_TRUE(S.AddInt("P", 1, "Old"));
    S.SetAsInt("P", 42);
    // Another kind under a used path is refused and leaves the setting as it was; the same kind,
    // below, replaces the default and backup path but keeps the value 42.
    EXPECT_FALSE(S.AddString("P", "x"));
    EXPECT_EQ(S.FindSetting("P")->Kind(), skInt);
    EXPECT_EQ(S.GetAsInt("P"), 42);
    EXPECT_TRUE(S.AddInt("P", 2, "New"));
    EXPECT_EQ(S.GetAsInt("P"), 42);
    EXPECT_EQ(S.FindSetting("P")->GetDefaultAsInt({}), 2);
    EXPECT_EQ(S.FindSetting("P")->BackupPath(), "New");
    EXPECT_EQ(S.SettingCount(), 1);
    // Accessors do not check kinds: another type gives the base behaviour.
    EXPECT_EQ(S.GetAsString("P"), "");
    // Writing through the wrong type is dropped rather than converted: P stays 42 and does not
    // become 1.
    S.SetAsFloat("P", 1.0f);
    EXPECT_EQ(S.GetAsInt("P"), 42);
}

TEST(CustomSettings, ListCountsIndexesAndDeletion)
{
    TCustomSettings S;
    S.AddIntList("L", 7);
    // Counts are clamped at both ends: -5 becomes 0, and 70000 becomes MaxSettingItems.
    S.SetListCount("L", -5);
    EXPECT_EQ(S.GetListCount("L"), 0);
    S.SetListCount("L", 70000);
    EXPECT_EQ(S.GetListCount("L"), MaxSettingItems);
    EXPECT_EQ(S.GetAsIntList("L", 65535), 7);
    S.SetListCount("L", 3);
    EXPECT_EQ(S.GetAsIntList("L", 3), 7); // outside: the default
    S.SetAsIntList("L", 3, 99);           // ignored
    EXPECT_EQ(S.GetListCount("L"), 3);
    // Fills the list with 10, 20, 30. Deleting index 1 moves 30 down to it, and the delete at
    // index 5, outside the list, changes nothing.
    for (int32_t I = 0; I < 3; ++I)
        S.SetAsIntList("L", I, (I + 1) * 10);
    S.DeleteListItem("L", 1);
    S.DeleteListItem("L", 5);
    ASSERT_EQ(S.GetListCount("L"), 2);
    EXPECT_EQ(S.GetAsIntList("L", 0), 10);
    EXPECT_EQ(S.GetAsIntList("L", 1), 30);
    EXPECT_EQ(S.GetAsIntField("L", "anything", 1), 30); // a field accessor reads the list item

    S.AddStringList("T", "none");
    S.AddBoolList("B", true);
    S.AddFloatList("F", 1.5f);
    S.SetListCount("T", 1);
    S.SetListCount("B", 1);
    S.SetListCount("F", 1);
    EXPECT_EQ(S.GetAsStringList("T", 0), "none");
    EXPECT_TRUE(S.GetAsBoolList("B", 0));
    EXPECT_EQ(S.GetAsFloatList("F", 0), 1.5f);
    S.ClearList("T");
    EXPECT_EQ(S.GetListCount("T"), 0);
}

TEST(CustomSettings, RecordFieldsTypesAndLateFields)
{
    TCustomSettings S;
    S.AddRecordList("List");
    S.AddRecordFieldString("List", "path", "");
    S.AddRecordFieldInt("List", "plugclass", -1);
    S.AddRecordFieldBool("List", "selected", true);
    EXPECT_FALSE(S.AddRecordFieldString("List", "plugclass", "")); // another kind
    EXPECT_FALSE(S.AddRecordFieldInt("NoList", "x", 0));
    S.SetListCount("List", 3);
    EXPECT_EQ(S.GetAsIntField("List", "plugclass", 2), -1);
    EXPECT_TRUE(S.GetAsBoolField("List", "selected", 0));
    EXPECT_FALSE(S.GetAsBoolField("List", "SELECTED", 0)); // names keep their case unless UppercaseNames
    S.SetAsStringField("List", "path", 1, "/plugins");
    EXPECT_EQ(S.GetAsStringField("List", "path", 1), "/plugins");
    EXPECT_EQ(S.GetAsIntField("List", "path", 1), 0);       // not the field's type
    EXPECT_EQ(S.GetAsStringField("List", "plugclass", 1), ""); // nor its default
    EXPECT_EQ(S.GetAsIntField("List", "plugclass", 3), 0);     // outside the list

    // A record gets its items when it is made, so later changes to the fields reach new records
    // only: record 0 keeps plugclass -1 and has no custom item, while record 3, added afterwards,
    // has 4 and true.
    S.AddRecordFieldBool("List", "custom", true);
    S.FindSetting("List")->SetDefaultAsInt("plugclass", 4);
    S.SetAsBoolField("List", "custom", 0, true); // ignored: record 0 has no such item
    EXPECT_FALSE(S.GetAsBoolField("List", "custom", 0));
    EXPECT_EQ(S.GetAsIntField("List", "plugclass", 0), -1);
    S.SetListCount("List", 4);
    EXPECT_TRUE(S.GetAsBoolField("List", "custom", 3));
    EXPECT_EQ(S.GetAsIntField("List", "plugclass", 3), 4);
    // Record 1 held "/plugins"; after the deletion the former record 2, whose path is empty, takes
    // its place.
    S.DeleteListItem("List", 1);
    EXPECT_EQ(S.GetListCount("List"), 3);
    EXPECT_EQ(S.GetAsStringField("List", "path", 1), "");
}

TEST(CustomSettings, UppercaseNames)
{
    TCustomSettings Off;
    EXPECT_TRUE(Off.AddInt("Dir\\Name", 1));
    EXPECT_TRUE(Off.AddInt("DIR\\name", 2));
    EXPECT_EQ(Off.SettingCount(), 2);

    // Derives from the settings to reach their Items list, because the accessors ignore case once
    // UppercaseNames is on and would not show how a path is really stored.
    struct TPeek : TCustomSettings {
        std::u16string Stored(int32_t I) const { return Items.Strings(I); }
    } On;
    On.AddInt("Dir\\Name", 1);
    On.AddRecordList("Recs");
    On.AddRecordFieldInt("Recs", "Field", 5);
    On.SetListCount("Recs", 1);
    // Switching this on also converts the paths and field names already stored. The next AddInt
    // therefore meets the existing setting and the count stays at 2.
    On.SetUppercaseNames(true);
    EXPECT_TRUE(On.AddInt("DIR\\name", 3));
    EXPECT_EQ(On.SettingCount(), 2);
    On.SetAsInt("dir\\NAME", 8);
    EXPECT_EQ(On.GetAsInt("Dir\\Name"), 8);
    const auto* Recs = static_cast<TRecordListSetting*>(On.FindSetting("recs"));
    ASSERT_NE(Recs, nullptr);
    EXPECT_EQ(Recs->FieldName(0), "FIELD");
    EXPECT_EQ(On.GetAsIntField("RECS", "field", 0), 5);
    EXPECT_EQ(On.Stored(0), u"DIR\\NAME");
    EXPECT_EQ(On.Stored(1), u"RECS");
}
