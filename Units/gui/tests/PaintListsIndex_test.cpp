#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/tests/QuickPaintFixture.h"

namespace {

// What painting needs of a query: every entry whose visible part meets R, each once, back to
// front, and none whose box misses R.
void ExpectIndexFindsWhatMeets(const TQuickPaintList& List, const TRect& R)
{
    std::vector<uint32_t> Found;
    List.EntriesMeeting(R, Found);
    EXPECT_TRUE(std::is_sorted(Found.begin(), Found.end(), std::greater<>()));
    EXPECT_EQ(std::adjacent_find(Found.begin(), Found.end()), Found.end());
    for (uint32_t I = 0; I < List.Entries.size(); ++I) {
        const TQuickPaintEntry& E = List.Entries[I];
        const bool Listed = std::find(Found.begin(), Found.end(), I) != Found.end();
        const bool Meets = !IsEmpty(Intersection(E.R, R)) && (!E.Rgn || RectInRegion(E.Rgn, R));
        if (Meets) {
            EXPECT_TRUE(Listed) << "entry " << I;
        }
        if (Listed) {
            EXPECT_FALSE(IsEmpty(Intersection(E.R, R))) << "entry " << I;
        }
    }
}

} // namespace

TEST_F(QuickPaintTest, PaintListIndexFindsEveryEntryMeetingAnArea)
{
    // Strips with boxes on them (the strips' visible parts are regions), one translucent box,
    // a box across cell edges and one sticking out of the host.
    delete Host;
    Host = new TPaintCountWindow(nullptr, {0, 0, 640, 200}, 0xFF204060, true);
    Host->Show();
    for (int32_t X = 0; X < 600; X += 50) {
        new TPaintCountBox(*Host, {X, 0, X + 45, 200}, 0xFF303030);
        new TPaintCountBox(*Host, {X + 5, 10, X + 40, 40}, 0xFF6080A0);
        new TPaintCountBox(*Host, {X + 5, 60, X + 40, 90}, 0xFF6080A0);
    }
    SetControlPaintAlpha(*new TPaintCountBox(*Host, {20, 20, 80, 70}, 0xFFFFFFFF), 128);
    new TPaintCountBox(*Host, {60, 60, 70, 70}, 0xFF00FF00);
    new TPaintCountBox(*Host, {620, 190, 660, 230}, 0xFFFF0000);
    Paint();
    const TRect Areas[] = {
        {10, 15, 20, 25},     // inside one box, inside one cell
        {40, 5, 50, 95},      // a gap between strips
        {60, 60, 70, 70},     // across the cell corner at (64, 64)
        {63, 0, 65, 200},     // along a cell edge
        {625, 195, 700, 300}, // past the host's corner
        {-50, -50, 5, 5},
        {700, 300, 710, 310}, // outside everything
        {0, 0, 640, 200},     // the whole host
    };
    for (const TRect& R : Areas) {
        SCOPED_TRACE(testing::Message() << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom);
        ExpectIndexFindsWhatMeets(List(), R);
    }
    // A strip's visible part leaves out its boxes: repainting a box does not reach the strip.
    std::vector<uint32_t> Found;
    List().EntriesMeeting({10, 15, 20, 25}, Found);
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(List().Entries[Found[0]].R, (TRect{5, 10, 40, 40}));
}

TEST_F(QuickPaintTest, PaintListIndexFollowsMovedShownAndHiddenControls)
{
    auto* Box = new TPaintCountBox(*Host, {10, 10, 30, 30}, 0xFFFF0000);
    Paint();
    auto Finds = [this](TControl& C, const TRect& R) {
        std::vector<uint32_t> Found;
        List().EntriesMeeting(R, Found);
        return std::any_of(Found.begin(), Found.end(), [&](uint32_t I) { return List().Entries[I].Control == &C; });
    };
    EXPECT_TRUE(Finds(*Box, {15, 15, 20, 20}));
    Box->SetBoundsRect({150, 60, 170, 80});
    Paint();
    EXPECT_FALSE(Finds(*Box, {15, 15, 20, 20}));
    EXPECT_TRUE(Finds(*Box, {155, 65, 160, 70}));
    EXPECT_EQ(Shown(155, 65), 0xFFFF0000u);
    EXPECT_EQ(Shown(15, 15), 0xFF204060u);
    Box->Hide();
    Paint();
    EXPECT_FALSE(Finds(*Box, {155, 65, 160, 70}));
    EXPECT_EQ(Shown(155, 65), 0xFF204060u);
    Box->Show();
    Paint();
    EXPECT_TRUE(Finds(*Box, {155, 65, 160, 70}));
    TRect R{0, 0, 200, 100};
    EXPECT_EQ(List().MergeInvalidateRect(*Box, R).Kind, TInvalidateMerge::imRect);
    EXPECT_EQ(R, (TRect{150, 60, 170, 80}));
}
