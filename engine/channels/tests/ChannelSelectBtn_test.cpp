#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "engine/channels/ChannelSelectBtn.h"
#include "engine/channels/tests/RackRowFixture.h"

namespace {

// Four rows' select buttons, 8 x 26, one under the other.
class ChannelSelectBtn : public TRackRowFixture {
protected:
    ChannelSelectBtn()
    {
        F.Add();
        F.Add();
        F.Rack.RebuildFilteredChanList();
        for (int32_t I = 0; I < 4; ++I)
            Btn.push_back(&Kit.Place<TChannelSelectBtn>({10, 10 + 26 * I, 18, 36 + 26 * I}, nullptr, F.Chan(I),
                                                        Hooks, SelectButtons));
    }
    std::string Selection() const
    {
        std::string S;
        for (int32_t I = 0; I < 4; ++I)
            S += F.Rack.ChanList.GetChannel(I)->Selected ? '1' : '0';
        return S;
    }
    TPoint RowPoint(int32_t Row) const { return {4, 13 + 26 * Row}; } // in the first button

    std::vector<TChannelSelectBtn*> Btn;
};

TEST_F(ChannelSelectBtn, MadeWithItsHintAndInTheRacksList)
{
    EXPECT_EQ(Btn[0]->Hint, u"|^^Up/Down^Выбор ");
    EXPECT_EQ(SelectButtons.size(), 4u);
}

// A right-button drag gives every row passed the state the first row took; so does Shift with
// the left button.
TEST_F(ChannelSelectBtn, RightButtonDragSetsEveryRowPassedToTheFirstState)
{
    Kit.Drag(*Btn[0], RowPoint(0), RowPoint(3), 6, VK_RBUTTON);
    EXPECT_EQ(Selection(), "1111");
    EXPECT_EQ(Btn[0]->DragValue, -1);
    Kit.Drag(*Btn[0], RowPoint(0), RowPoint(2), 6, VK_RBUTTON);
    EXPECT_EQ(Selection(), "0001");
    Kit.Drag(*Btn[2], {4, 13}, {4, 13 - 26}, 3, VK_RBUTTON); // upwards from row 2
    EXPECT_EQ(Selection(), "0111");
    EXPECT_TRUE(Btn[1]->Down());
    EXPECT_TRUE(Hooks.Calls.empty());
}

// A left click selects the channel alone, unless it is selected while some row of the group is
// not: then the whole group.
TEST_F(ChannelSelectBtn, LeftClickSelectsAloneOrTheGroup)
{
    const struct {
        const char* Before;
        bool Folded3;
        const char* Call;
    } Cases[] = {{"0000", false, "SelectOnly 0"},
                 {"1000", false, "SelectFilterGroup"},
                 {"1110", true, "SelectOnly 0"}, // the unselected row is folded
                 {"1111", false, "SelectOnly 0"}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Before);
        for (int32_t I = 0; I < 4; ++I)
            F.Chan(I).Select(K.Before[I] == '1');
        F.Chan(3).Zipped = K.Folded3;
        Hooks.Calls.clear();
        Kit.Click(*Btn[0], {4, 13});
        EXPECT_EQ(Hooks.Calls, std::vector<std::string>{K.Call});
    }
}

// The light: below half level a blend from the frame towards the activity colour, above it the
// colour brightened; the frame around it.
TEST_F(ChannelSelectBtn, LightFollowsTheActivityLevel)
{
    TChannelSelectBtn& B = *Btn[1];
    B.Channel().ActivityColor = int32_t(0xFF4080C0);
    const uint32_t Light = 0xFF4080C0, Frame = 0xFF2D363B, Dim = AddColors(Frame, 0x202020) | 0xFF000000;
    const struct {
        float Level;
        uint32_t Centre;
    } Cases[] = {{0.25f, MixColors(Light, Dim, 128)}, {0.75f, BrightenColor(Light, 384)}, {0.0f, Dim}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Level);
        B.Channel().Activity.Level_Vis = K.Level;
        const auto D = Kit.Render(B);
        EXPECT_EQ(D->ReadPixel(4, 13), K.Centre);
        EXPECT_EQ(D->ReadPixel(1, 13), Frame);
    }
}

} // namespace
