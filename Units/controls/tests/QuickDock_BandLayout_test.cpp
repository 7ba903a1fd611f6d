#include "Units/controls/QuickDock_BandLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A band as a case writes it; Lower: the band (index) below it in its chain.
struct TBandWish {
    int32_t Width;
    int32_t X;
    bool Break = false;
    bool Visible = true;
    int32_t Lower = -1;
    int32_t Height = 26;
};

// Records (and a control each) made from the wishes, in the bar's order.
struct TBandSet {
    explicit TBandSet(const std::vector<TBandWish>& Wishes)
    {
        for (size_t i = 0; i < Wishes.size(); ++i) {
            Controls.push_back(std::make_unique<TControl>(nullptr));
            Records.push_back(std::make_unique<TBandRecord>());
            TBandRecord& B = *Records.back();
            B.Control = Controls.back().get();
            B.Width = B.WorkWidth = Wishes[i].Width;
            B.RequestedPos = {Wishes[i].X, 0};
            B.Break = Wishes[i].Break;
            B.Visible = Wishes[i].Visible;
            B.Height = Wishes[i].Height;
        }
        for (size_t i = 0; i < Wishes.size(); ++i)
            if (Wishes[i].Lower >= 0) {
                TBandRecord& L = *Records[size_t(Wishes[i].Lower)];
                Records[i]->Lower = &L;
                L.Upper = Records[i].get();
                L.Control = Records[i]->Control;
            }
    }
    std::vector<TBandRecord*> Items() const
    {
        std::vector<TBandRecord*> List;
        for (const auto& R : Records)
            List.push_back(R.get());
        return List;
    }
    std::vector<std::unique_ptr<TControl>> Controls;
    std::vector<std::unique_ptr<TBandRecord>> Records;
};

struct TPlace {
    int32_t Row, X, Y;
    bool operator==(const TPlace&) const = default;
};

std::string Show(const std::vector<TPlace>& P)
{
    std::string S;
    for (const TPlace& Q : P)
        S += "(" + std::to_string(Q.Row) + " " + std::to_string(Q.X) + " " + std::to_string(Q.Y) + ")";
    return S;
}

} // namespace

TEST(BandLayout, BandSetsToPlaces)
{
    const TRect Bar{0, 0, 300, 26};
    struct TCase {
        const char* What;
        std::vector<TBandWish> Bands;
        int32_t Aligned; // the band whose control is being aligned, -1 none
        std::vector<TPlace> Want;
    } Cases[] = {
        {"over the right edge: moved left", {{100, 0, true}, {100, 250}}, -1, {{0, 0, 0}, {0, 200, 0}}},
        {"left of 0 would be needed: at 0, the next pushed right",
         {{200, 0, true}, {300, 100}}, -1, {{0, 0, 0}, {0, 200, 0}}},
        {"narrower than the bar but overflowing: the next row", {{200, 0, true}, {150, 100}}, -1,
         {{0, 0, 0}, {1, 100, 26}}},
        {"wider than the bar: at 0, cut off", {{400, 50, true}}, -1, {{0, 0, 0}}},
        {"two at one place keep their order", {{50, 100, true}, {50, 100}}, -1, {{0, 50, 0}, {0, 100, 0}}},
        {"the aligned band keeps its place, the next makes room", {{100, 100, true}, {100, 150}}, 0,
         {{0, 100, 0}, {0, 200, 0}}},
        {"unaligned, the first gives way instead", {{100, 100, true}, {100, 150}}, -1, {{0, 50, 0}, {0, 150, 0}}},
        {"a break on a hidden bar starts the row at the next shown one",
         {{50, 0, true}, {50, 0, true, false}, {50, 100}}, -1, {{0, 0, 0}, {0, 0, 0}, {1, 100, 26}}},
        {"a control over two rows: one x, both rows", {{100, 150, true, true, 2}, {100, 0}, {100, 150, true}}, -1,
         {{0, 150, 0}, {0, 0, 0}, {1, 150, 26}}},
        {"all rows as high as the highest band", {{50, 0, true, true, -1, 40}, {50, 0, true}}, -1,
         {{0, 0, 0}, {1, 0, 40}}},
        {"pushed by a wrapped band's chain: back where it was put once the room is there",
         {{100, 0, true}, {100, 150}, {150, 200}}, -1, {{0, 0, 0}, {0, 150, 0}, {1, 150, 26}}},
    };
    for (const TCase& C : Cases) {
        TBandSet Set(C.Bands);
        const TControl* Aligned = C.Aligned >= 0 ? Set.Records[size_t(C.Aligned)]->Control : nullptr;
        LayoutBandRows(Set.Items(), Aligned, Bar, false);
        std::vector<TPlace> Got;
        for (const auto& B : Set.Records)
            Got.push_back({B->Row, B->WorkPos.X, B->WorkPos.Y});
        EXPECT_EQ(Got, C.Want) << C.What << ": " << Show(Got);
    }
}

// Random sets of bands: widths, places, breaks, hidden bands, and in every other set controls
// over two rows. The layout ends; no band starts left of 0; a chain's bands share their x and
// stand in consecutive rows; without chains, shown bands of a row do not overlap unless one is
// at least as wide as the bar (a chain moved left in its lower row may pass over a band that
// wrapped into that row before it).
TEST(BandLayout, RandomSetsSettleWithoutOverlaps)
{
    std::mt19937 Random(125);
    const TRect Bar{0, 0, 320, 26};
    for (int32_t Run = 0; Run < 2000; ++Run) {
        std::uniform_int_distribution<int32_t> Count(1, 9), Width(10, 380), X(0, 400), Coin(0, 5);
        std::vector<TBandWish> Wishes;
        const int32_t N = Count(Random);
        for (int32_t i = 0; i < N; ++i)
            Wishes.push_back({Width(Random), X(Random), i == 0 || Coin(Random) == 0, Coin(Random) != 0});
        // Some bands go on in the row below: a band of the same control after the row's end.
        const size_t Firsts = Wishes.size();
        for (size_t i = 0; i < Firsts; ++i)
            if (Run % 2 && Coin(Random) == 0 && Wishes[i].Visible) {
                Wishes[i].Lower = int32_t(Wishes.size());
                Wishes.push_back({Wishes[i].Width, Wishes[i].X, true, true});
            }
        TBandSet Set(Wishes);
        LayoutBandRows(Set.Items(), nullptr, Bar, false);
        const std::string Trace = "run " + std::to_string(Run);
        std::vector<TBandRecord*> Shown;
        for (const auto& B : Set.Records) {
            EXPECT_GE(B->WorkPos.X, 0) << Trace;
            if (B->Lower) {
                EXPECT_EQ(B->Lower->WorkPos.X, B->WorkPos.X) << Trace;
                EXPECT_EQ(B->Lower->Row, B->Row + 1) << Trace;
            }
            if (B->Visible)
                Shown.push_back(B.get());
        }
        std::sort(Shown.begin(), Shown.end(), [](const TBandRecord* A, const TBandRecord* B) {
            return A->Row != B->Row ? A->Row < B->Row : A->WorkPos.X < B->WorkPos.X;
        });
        for (size_t i = 1; i < Shown.size(); ++i) {
            const TBandRecord& A = *Shown[i - 1];
            const TBandRecord& B = *Shown[i];
            if (Run % 2 == 0 && A.Row == B.Row && A.Width < Bar.Right && B.Width < Bar.Right) {
                EXPECT_LE(A.WorkPos.X + A.Width, B.WorkPos.X) << Trace;
            }
        }
    }
}
