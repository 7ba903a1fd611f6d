#include "engine/channels/TypingLayout.h"
#include "Units/base/ProgramPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(TypingLayout, Items)
{
    struct TCase {
        const char16_t* Item;
        int32_t Value;
    };
    const TCase Cases[] = {
        {u"FREE", -2}, {u"free", -2}, {u"LOCK", -1}, {u"Lock", -1},
        {u"C5", 60}, {u"C#5", 61}, {u"B5", 71}, {u"A#0", 10}, {u"A#10", 127},  // limited to the keys
        {u"C10", -1}, {u"G10", -1},  // only two characters name the note: bad numbers
        {u"D#10", 123}, {u"64", 64}, {u"0", 0}, {u"-2", -2},
        {u"128", -1}, {u"-3", -1}, {u"254", -1},  // a signed byte cannot hold them as a note
        {u"X5", -1}, {u"5x", -1},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ParseTypingLayoutItem(C.Item), C.Value) << std::string(C.Item, C.Item + std::char_traits<char16_t>::length(C.Item));
}

TEST(TypingLayout, LinesAreScanCodesFrom2)
{
    const TTypingKeyMap Map = ParseTypingLayout("C5\r\n\r\nC5,E5,G5,C6,E6\nLOCK,,C5\n64,");
    EXPECT_EQ(Map[0], (TTypingKeyEntries{60, -2, -2, -2}));
    EXPECT_EQ(Map[1], (TTypingKeyEntries{-2, -2, -2, -2}));  // an empty line
    EXPECT_EQ(Map[2], (TTypingKeyEntries{60, 64, 67, 72}));  // at most four
    EXPECT_EQ(Map[3], (TTypingKeyEntries{-1, -2, -2, -2}));  // an empty item ends the line
    EXPECT_EQ(Map[4], (TTypingKeyEntries{64, -2, -2, -2}));
    EXPECT_EQ(Map[5], (TTypingKeyEntries{-2, -2, -2, -2}));
    // Lines beyond the 52 keys are ignored.
    std::string Long;
    for (int32_t I = 0; I < 60; ++I)
        Long += "70\n";
    EXPECT_EQ(ParseTypingLayout(Long)[51][0], 70);
}

TEST(TypingLayout, MissingFileLeavesEveryKeyFree)
{
    const std::u16string Saved = ProgramFolder;
    ProgramFolder = u"/nonexistent/";
    EXPECT_EQ(TypingLayoutFileName(u"Layout Piano"), u"/nonexistent/System/Config/Typing to piano/Layout Piano.scr");
    EXPECT_EQ(LoadTypingKeyboardLayout(u"Layout Piano"), FreeTypingKeyMap());
    ProgramFolder = u"" VN_TEST_DATA "/";
    EXPECT_EQ(LoadTypingKeyboardLayout(u"Scenario")[14], (TTypingKeyEntries{60, 64, 67, -2}));
    ProgramFolder = Saved;
}

} // namespace
