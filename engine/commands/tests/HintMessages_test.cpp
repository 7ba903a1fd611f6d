#include "engine/commands/HintMessages.h"

#include <gtest/gtest.h>

#include "engine/channels/tests/SongStateFixture.h"

namespace {

TEST(HintMessages, LeadingCodesAreRemovedAndReported)
{
    const struct {
        const char16_t* Hint;
        const char16_t* Visible;
        int32_t Flags;
    } Cases[] = {
        {u"^.kLoading", u"Loading", hpGauge},
        {u"^.k", u"", hpGauge},
        {u"^.", u"", hpGauge},
        {u"^^F5^Playlist", u"Playlist", 0},
        {u"^^no closing", u"no closing", 0},  // only the code's two characters go
        {u"^?172^^d^^+- ^Pattern 1", u"Pattern 1", 0},
        {u"^_second line^Text", u"Text", hpPopup},
        {u"^`popup\rtext^Text", u"Text", hpPopup},
        {u"^hFailed autosaving", u"Failed autosaving", 0},
        {u"^a^1^ZC", u"C", 0},
        {u"^aA^1", u"A^1", 0},
        {u"^", u"^", 0},
        {u"Plain ^h", u"Plain ^h", 0},
        {u"", u"", 0},
    };
    for (const auto& C : Cases) {
        int32_t Flags = -1;
        EXPECT_EQ(ParseHintPrefix(C.Hint, Flags), C.Visible) << std::u16string(C.Hint).size();
        EXPECT_EQ(Flags, C.Flags) << std::u16string(C.Visible).size();
        EXPECT_EQ(StripHintPrefix(C.Hint), C.Visible);
    }
}

TEST(HintMessages, GaugeLevelsAndSongPositions)
{
    const struct {
        int64_t Value, Max;
        const char16_t* Text;
    } Gauges[] = {{0, 100, u"^.aSaving"}, {100, 100, u"^.uSaving"}, {50, 100, u"^.kSaving"},
                  {1, 0, u"^.uSaving"},  // Max 0 counts as 1: 21, capped at 20
                  {3000000000LL, 3000000000LL, u"^.uSaving"}};
    for (const auto& G : Gauges)
        EXPECT_EQ(HintValueGaugeText(u"Saving", G.Value, G.Max), G.Text) << G.Value << "/" << G.Max;

    TSongFixture F;
    EXPECT_EQ(GetHintValue_SongPos(F.Song, 0), u"1:01:00");
    EXPECT_EQ(GetHintValue_SongPos(F.Song, 384 * 2 + 24 * 3 + 7), u"3:04:07");
}

} // namespace
