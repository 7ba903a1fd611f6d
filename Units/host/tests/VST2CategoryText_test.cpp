/*
 * Checks that VST2CategoryText has a fixed name for categories 1 to 11, whatever its second
 * argument, and for other numbers goes by that argument: synth if true, effect if false.
 */
#include "Units/host/VST2CategoryText.h"

#include <gtest/gtest.h>

TEST(VST2CategoryText, NamesTheElevenCategoriesAndTheRestByWhatThePluginIs)
{
    const char16_t* Named[] = {u"effect",      u"synth",       u"analysis", u"mastering", u"spacializer", u"room fx",
                               u"surround fx", u"restoration", u"offline",  u"shell",     u"generator"};
    for (int32_t Category = 1; Category <= 11; ++Category) {
        EXPECT_EQ(VST2CategoryText(Category, false), Named[Category - 1]) << Category;
        EXPECT_EQ(VST2CategoryText(Category, true), Named[Category - 1]) << Category;
    }
    EXPECT_EQ(VST2CategoryText(2, false), u"synth");
    // Both neighbours of the valid range and the integer extremes.
    for (int32_t Category : {0, 12, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(VST2CategoryText(Category, true), u"synth") << Category;
        EXPECT_EQ(VST2CategoryText(Category, false), u"effect") << Category;
    }
}
