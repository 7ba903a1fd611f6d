#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Units/base/AllTools_Arith.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/RecordingAgg2D.h"

namespace {

constexpr TQuickScrollerStyle AllStyles[] = {ssDefault, ssSimple,    ssSimpleOpaque, ssSimpleTransparent,
                                             ssSober,   ssSoberOpaque, ssArrowEnds,  ssRoundedEnds};

enum class TLook { Rest, Hovered, Pressed, Pages, Selecting };
constexpr TLook AllLooks[] = {TLook::Rest, TLook::Hovered, TLook::Pressed, TLook::Pages, TLook::Selecting};

// The host's own background, so that what shows through transparent bars is the same whatever
// ran before.
void PaintHostBackground(TControlKit& Kit)
{
    TCustomWPForm& Form = Kit.Host();
    Form.OnPaint = [&Form](TObject&) {
        if (TDIB* D = Form.QuickCanvas().FDIB)
            D->FillRect(D->GetRect(), 0xFFE0E0E0, 256);
    };
    Form.Invalidate();
    TControlKit::Pump();
}

// A scroller of Style in Look, set up before it is first shown.
class TStyledScroller : public TScrollerProbe {
public:
    TStyledScroller(TQuickScrollerStyle Style, TTrackBarOrientation Orientation, TLook Look)
        : TScrollerProbe(nbSlideKnob | (Look == TLook::Pages ? TNumBarOptions(nbPages) : 0) |
                             (Look == TLook::Selecting ? TNumBarOptions(nbCanSelect) : 0),
                         Orientation)
    {
        SetColor(TColor(0x00A08070));
        SetStyle(Style);
        SetBtnStyle(Style == ssDefault ? FS_RuvFlat2 : FS_Sober);
        if (Look == TLook::Pages) {
            SetMinMax(0, 40);
            SetPosition(20);
        } else if (Look == TLook::Selecting) {
            SetMinMax(0, 100, 5);
            SetSel(30, 60, false, 0);
        } else {
            SetPosition(40);
        }
    }
};

// Shown on the host at its own place (nothing shown before lies beneath it) and taken from the
// window, hovered or pressed over the knob's middle.
std::unique_ptr<TDIB> ShowLook(TControlKit& Kit, TQuickScrollerStyle Style, TTrackBarOrientation Orientation,
                               TLook Look)
{
    const int32_t i = int32_t(Look);
    const int32_t X = 10 + (i % 2) * 130, Y = 10 + (i / 2) * 24;
    const TRect Bounds =
        Orientation == trVertical ? TRect{280 + i * 22, 10, 298 + i * 22, 130} : TRect{X, Y, X + 120, Y + 18};
    auto& S = Kit.Place<TStyledScroller>(Bounds, Style, Orientation, Look);
    const TRect K = S.Knob->BoundsRect();
    const TPoint Middle{(K.Right - K.Left) / 2, (K.Bottom - K.Top) / 2};
    if (Look == TLook::Hovered)
        Kit.MouseMove(*S.Knob, Middle);
    if (Look == TLook::Pressed)
        Kit.MouseDown(*S.Knob, Middle);
    Kit.Step(400);
    auto Shown = Kit.Shown(S);
    if (Look == TLook::Pressed)
        Kit.MouseUp(*S.Knob, Middle);
    Kit.MouseMove(Kit.Host(), {390, 290});
    Kit.Step(400);
    return Shown;
}

} // namespace

// Every style, both ways round, at rest, hovered, pressed, in page mode and selecting.
TEST(QuickScrollerLook, GalleryLooksAsReviewed)
{
    TDIB Picture(880, 330, 32, true);
    Picture.FillRect({0, 0, 880, 330}, 0xFF303030, 256);
    int32_t Row = 0;
    for (TQuickScrollerStyle Style : AllStyles) {
        TControlKit Kit;
        PaintHostBackground(Kit);
        int32_t Column = 0;
        for (TLook Look : AllLooks) {
            auto H = ShowLook(Kit, Style, trHorizontal, Look);
            H->DrawPart(Picture, 4 + Column * 126, 4 + Row * 24, {0, 0, H->Width(), H->Height()});
            auto V = ShowLook(Kit, Style, trVertical, Look);
            V->DrawPart(Picture, 4 + (Row * 5 + Column) * 22, 200, {0, 0, V->Width(), V->Height()});
            ++Column;
        }
        ++Row;
    }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/ScrollerGallery.png", 1);
}

TEST(QuickScrollerLook, StylesSetTransparencyAndStyleTheButtons)
{
    TControlKit Kit;
    auto& S = Kit.Place<TScrollerProbe>({10, 10, 210, 30});
    S.SetColor(TColor(0x00A08070));
    for (TQuickScrollerStyle Style : AllStyles) {
        S.SetStyle(Style);
        const bool Opaque = Style == ssDefault || Style == ssSimpleOpaque || Style == ssSoberOpaque;
        EXPECT_EQ(S.Transparent(), !Opaque) << int(Style);
        EXPECT_EQ(S.GetBackColor(), Style == ssSoberOpaque ? S.Color() : S.TQuickBorderedControl::GetBackColor())
            << int(Style);
        const TColor Face = Style == ssDefault ? S.Color() : TColor(GetColorShade(S.FBevelCol, 1.35f));
        for (TQuickBtn* B : {static_cast<TQuickBtn*>(S.Knob), static_cast<TQuickBtn*>(S.LeftBtn())})
            EXPECT_EQ(B->Color(), Face) << int(Style);
    }

    // Border, effect and the pressed look by frame style and the bar's transparency.
    struct TCase {
        TBtnFrameStyle Style;
        bool Transparent;
        TQuickBorderStyle Border;
        bool ShowPressed;
        TFXType FX;
    };
    const TCase Cases[] = {
        {FS_RuvFlat2, false, bsBlack, true, FX_None},       {FS_Sober, false, bsRoomSingle, true, FX_Color},
        {FS_Sober, true, bsMiterSingle, false, FX_Color},   {FS_SoberLight, false, bsRoomSingle, false, FX_Color},
        {FS_SoberGlass, true, bsRoomSingle, false, FX_Color}, {FS_Transparent, false, bsNone, false, FX_Color},
    };
    for (const TCase& C : Cases) {
        TControlKit Fresh;
        auto& B = Fresh.Place<TScrollerProbe>({10, 10, 210, 30});
        B.SetStyle(C.Transparent ? ssSober : ssSoberOpaque);
        B.SetBtnStyle(C.Style);
        const TBtnFrameStyle Stored = C.Style == FS_Transparent ? FS_VectorTransparent : C.Style;
        EXPECT_EQ(B.BtnStyle(), Stored);
        for (TQuickBtn* Btn : {static_cast<TQuickBtn*>(B.Knob), static_cast<TQuickBtn*>(B.RightBtn())}) {
            EXPECT_EQ(Btn->Style(), Stored) << int(C.Style);
            EXPECT_EQ(Btn->BorderStyle(), C.Border) << int(C.Style) << " " << C.Transparent;
            EXPECT_EQ(bool(Btn->Options() & tbShowPressed), C.ShowPressed) << int(C.Style) << " " << C.Transparent;
            EXPECT_EQ(Btn->FXType(), C.FX) << int(C.Style);
            if (C.FX == FX_Color) {
                EXPECT_EQ(Btn->FXWhen(), FX_OnOver);
            }
            EXPECT_EQ(Btn->Transparent(), Stored >= FS_VectorTransparent) << int(C.Style);
        }
    }

    // Arrow-shaped outer ends on a vertical bar; the knob's corners stay as they were.
    auto& V = Kit.Place<TScrollerProbe>({220, 10, 240, 210}, nbSlideKnob, trVertical);
    const TBtnCorners KnobCorners = V.Knob->Corners();
    V.SetStyle(ssArrowEnds);
    const auto& Top = V.LeftBtn()->Corners().Styles;
    const auto& Bottom = V.RightBtn()->Corners().Styles;
    EXPECT_EQ(Top[0], BC_Arrow_Out_V);
    EXPECT_EQ(Top[1], BC_Arrow_Out_V);
    EXPECT_EQ(Top[2], BC_Square);
    EXPECT_EQ(Top[3], BC_Square);
    EXPECT_EQ(Bottom[0], BC_Square);
    EXPECT_EQ(Bottom[1], BC_Square);
    EXPECT_EQ(Bottom[2], BC_Arrow_Out_V);
    EXPECT_EQ(Bottom[3], BC_Arrow_Out_V);
    EXPECT_EQ(V.Knob->Corners().Word(), KnobCorners.Word());
}

TEST(QuickScrollerLook, TracksAsTheirStylesDrawThem)
{
    TControlKit Kit;
    PaintHostBackground(Kit);
    // 200 x 20: the zone from x 22 to 178, the knob at position 0 from x 22 to 44.
    auto& S = Kit.Place<TScrollerProbe>({10, 10, 210, 30});
    S.SetColor(TColor(0x00A08070));
    const TBevelCol& B = S.FBevelCol;
    {
        const auto Shown = Kit.Shown(S);
        EXPECT_EQ(Shown->ReadPixel(100, 0), 0xFF000000u); // the outline round the zone
        EXPECT_EQ(Shown->ReadPixel(100, 19), 0xFF000000u);
        EXPECT_EQ(Shown->ReadPixel(100, 1), OpaqueFromTColor(ScaleColor(B.TLColor, 220))); // the part's frame
        EXPECT_EQ(Shown->ReadPixel(100, 10), OpaqueFromTColor(B.TLColor));
    }
    S.SetStyle(ssSimpleOpaque);
    EXPECT_EQ(Kit.Shown(S)->ReadPixel(100, 10), OpaqueFromTColor(B.Color));
    // ssSimple at 224 of 256 over what lies behind, which ssSimpleTransparent shows.
    auto& Simple = Kit.Place<TStyledScroller>(TRect{10, 70, 210, 90}, ssSimple, trHorizontal, TLook::Rest);
    auto& Behind = Kit.Place<TStyledScroller>(TRect{10, 100, 210, 120}, ssSimpleTransparent, trHorizontal, TLook::Rest);
    const uint32_t Over = Kit.Shown(Simple)->ReadPixel(100, 10), Under = Kit.Shown(Behind)->ReadPixel(100, 10);
    const uint32_t Face = OpaqueFromTColor(Simple.FBevelCol.Color);
    for (int32_t k = 0; k < 24; k += 8) {
        const int32_t Mixed = (int32_t((Face >> k) & 0xFF) * 224 + int32_t((Under >> k) & 0xFF) * 32) / 256;
        EXPECT_NEAR(int32_t((Over >> k) & 0xFF), Mixed, 1) << k;
    }

    // Page mode: one ring a page, centred on each page's dot.
    auto& P = Kit.Place<TScrollerProbe>({10, 40, 210, 60}, nbPages);
    P.SetStyle(ssSimpleOpaque);
    P.SetMinMax(0, 40);
    P.SetArrowsWidth(P.ArrowsWidth()); // lays the dots out for the new range
    ASSERT_EQ(P.KnobZoneLeft, 50);
    P.Knob->SetVisible(false); // it would cover one dot
    const auto Rings = Kit.Shown(P);
    const uint32_t Fill = OpaqueFromTColor(P.FBevelCol.Color);
    // Dot i is centred at x 59.5 + 20 i, y 9.5, with its ring from radius 5.5 to 7.2.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NE(Rings->ReadPixel(59 + 20 * i - 6, 9), Fill) << i;
        EXPECT_EQ(Rings->ReadPixel(59 + 20 * i, 9), Fill) << i;
        EXPECT_EQ(Rings->ReadPixel(59 + 20 * i - 9, 9), Fill) << i;
    }
}

TEST(QuickScrollerLook, OwnersPaintThePartsTheyAskFor)
{
    TControlKit Kit;
    auto& S = Kit.Place<TScrollerProbe>({10, 10, 210, 30});
    const auto Plain = Kit.Shown(S);
    std::vector<std::pair<int32_t, int32_t>> Asked;
    S.OnPaintKnob = [&](TObject&, TCanvas&, const TRect&, int32_t DrawWhat, int32_t State) {
        Asked.emplace_back(DrawWhat, State);
        S.DefaultPaint(DrawWhat);
    };
    S.SetOptions(S.Options() | nbPaint_Background);
    S.Knob->SetChecked(true);
    Asked.clear();
    S.Invalidate();
    const auto Hooked = Kit.Shown(S);
    std::sort(Asked.begin(), Asked.end());
    Asked.erase(std::unique(Asked.begin(), Asked.end()), Asked.end());
    EXPECT_EQ(Asked, (std::vector<std::pair<int32_t, int32_t>>{{-2, 1}, {-1, 0}, {0, 0}, {1, 0}}));
    S.Knob->SetChecked(false);
    S.Invalidate();
    const auto Again = Kit.Shown(S);
    for (int32_t y = 0; y < Plain->Height(); ++y)
        for (int32_t x = 0; x < Plain->Width(); ++x)
            ASSERT_EQ(Again->ReadPixel(x, y), Plain->ReadPixel(x, y)) << x << " " << y;
}

TEST(QuickScrollerLook, KnobGrips)
{
    TControlKit Kit;
    // The three-pixel lines of the flat knob, a pixel down and right while pressed, then dark only.
    auto& Flat = Kit.Place<TScrollerProbe>({10, 10, 210, 30});
    Flat.SetPosition(50);
    const TBevelCol& B = Flat.FBevelCol;
    {
        const auto Up = TControlKit::Render(*Flat.Knob);
        EXPECT_EQ(Up->ReadPixel(4, 8), OpaqueFromTColor(B.TLColor));
        EXPECT_EQ(Up->ReadPixel(5, 8), OpaqueFromTColor(B.BRColor));
        EXPECT_EQ(Up->ReadPixel(7, 8), OpaqueFromTColor(B.TLColor));
    }
    Flat.Knob->SetChecked(true);
    {
        const auto Down = TControlKit::Render(*Flat.Knob);
        EXPECT_EQ(Down->ReadPixel(5, 9), OpaqueFromTColor(B.TLColor));
        EXPECT_EQ(Down->ReadPixel(8, 9), OpaqueFromTColor(B.TLColor));
        for (int32_t x = 0; x < Down->Width(); ++x)
            EXPECT_NE(Down->ReadPixel(x, 9), OpaqueFromTColor(B.BRColor)) << x;
    }
    Flat.Knob->SetChecked(false);

    // The bars of the other styles fade in with the hover, from knobs 14 scaled pixels long inside
    // their half-pixel margin, fully from 18.
    auto& S = Kit.Place<TScrollerProbe>({10, 40, 210, 60});
    S.SetStyle(ssSober);
    S.SetBtnStyle(FS_Sober);
    auto BarStrength = [&](int32_t KnobW) {
        S.OnSetKnobWidth = [KnobW](TObject&, int32_t& W) { W = KnobW; };
        S.SetOptions(nbSlideKnob);
        S.SetPosition(50);
        Kit.MouseMove(*S.Knob, {S.Knob->Width() / 2, 10});
        Kit.Step(400);
        const int32_t Len = KnobW - 2, X = 1 + Len / 2 - 3;
        const uint32_t With = TControlKit::Render(*S.Knob)->ReadPixel(X, 10);
        S.SetOptions(nbSlideKnob | nbNoGrip);
        const uint32_t Without = TControlKit::Render(*S.Knob)->ReadPixel(X, 10);
        Kit.MouseMove(Kit.Host(), {390, 290});
        Kit.Step(400);
        int32_t D = 0;
        for (int32_t k = 0; k < 24; k += 8)
            D = std::max(D, std::abs(int32_t((With >> k) & 0xFF) - int32_t((Without >> k) & 0xFF)));
        return D;
    };
    EXPECT_EQ(BarStrength(15), 0);
    EXPECT_EQ(BarStrength(16), 0);
    const int32_t Half = BarStrength(18), Full = BarStrength(20);
    EXPECT_GT(Full, 8);
    EXPECT_NEAR(Half, Full / 2, 2);
    EXPECT_EQ(BarStrength(26), Full);
}

TEST(QuickScrollerLook, SoberOpaquePatternKeepsToItsTrack)
{
    TControlKit Kit;
    // 3 pixels right and 30 down: x - y moves by an odd amount, so a pattern whose phase
    // followed the window would show shifted.
    auto& A = Kit.Place<TStyledScroller>(TRect{10, 10, 210, 30}, ssSoberOpaque, trHorizontal, TLook::Rest);
    auto& B = Kit.Place<TStyledScroller>(TRect{13, 40, 213, 60}, ssSoberOpaque, trHorizontal, TLook::Rest);
    const auto ShownA = Kit.Shown(A), ShownB = Kit.Shown(B);
    bool Patterned = false;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            ASSERT_EQ(ShownA->ReadPixel(x, y), ShownB->ReadPixel(x, y)) << x << " " << y;
            Patterned |= x > 30 && x < 170 && ShownA->ReadPixel(x, y) != ShownA->ReadPixel(x + 1, y);
        }
    EXPECT_TRUE(Patterned);
}

namespace {

// The knob shape's pixel colour at rest on a bar of colour 0x00A08070: darkened by half its
// luminance.
uint32_t RestingKnobShape()
{
    const uint32_t L = 0x70 * 19595 + 0x80 * 38470 + 0xA0 * 7471;
    return OpaqueFromTColor(BrightenColor(0x00A08070, int32_t(MulDiv64(L, -128, 16777216))));
}

} // namespace

TEST(QuickScrollerLook, TransparentButtonsMakeAPillOrADisc)
{
    TControlKit Kit;
    for (bool Pages : {false, true}) {
        auto& S = Kit.Place<TScrollerProbe>({10, 10 + 30 * Pages, 210, 30 + 30 * Pages},
                                            Pages ? TNumBarOptions(nbPages) : TNumBarOptions(nbSlideKnob));
        S.SetColor(TColor(0x00A08070));
        S.SetBtnStyle(FS_Transparent);
        S.SetPosition(0);
        ASSERT_EQ(S.Knob->Height(), 20);
        const uint32_t Shape = RestingKnobShape();
        const auto K = TControlKit::Render(*S.Knob);
        const int32_t Mid = K->Width() / 2;
        EXPECT_EQ(K->ReadPixel(Mid, 10), Shape) << Pages;
        EXPECT_EQ(K->ReadPixel(Mid, 0), 0u) << Pages;
        // The pill keeps 8.2 pixels off each long side; the disc 6.3 off every side.
        const int32_t Off = Pages ? 5 : 7;
        EXPECT_EQ(K->ReadPixel(Mid, Off), 0u) << Pages;
        EXPECT_EQ(K->ReadPixel(Mid, 19 - Off), 0u) << Pages;
        if (Pages) {
            EXPECT_EQ(K->ReadPixel(Off, 10), 0u);
            EXPECT_EQ(K->ReadPixel(Mid, 7), Shape);
        } else {
            EXPECT_EQ(K->ReadPixel(Mid + 4, 10), Shape);
        }
    }
}

// The transparent knob's pill by the recording canvas: its inset across is 2 scaled pixels on
// a thin knob, else 0.41 of the thickness up to half of what 2.5 pixels leave; filled only, in
// the knob colour.
TEST(QuickScrollerLook, ThePillsInsetFollowsTheKnobsThickness)
{
    TControlKit Kit;
    for (auto [Thick, Inset] : {std::pair{4, 2.0}, std::pair{8, 2.75}, std::pair{16, 0.41 * 16}}) {
        auto& S = Kit.Place<TScrollerProbe>({10, 10, 210, 10 + Thick});
        S.SetColor(TColor(0x00A08070));
        S.SetBtnStyle(FS_Transparent);
        ASSERT_EQ(S.Knob->Height(), Thick);
        TRecordingAggFactory Recording;
        const auto Rendered = TControlKit::Render(*S.Knob);
        const std::vector<TAggCall>& C = TRecordingAgg2D::Last->Calls;
        const auto Draw = std::find(C.begin(), C.end(), TAggCall{"drawPath", {0}});
        ASSERT_NE(Draw, C.end()) << Thick;
        const auto Path = std::find(std::make_reverse_iterator(Draw), C.rend(), TAggCall{"resetPath", {}}).base();
        double Top = 1e9, Bottom = -1e9;
        for (auto I = Path; I != Draw; ++I)
            for (size_t k = 1; I->Op != "fillColor" && k < I->Args.size(); k += 2) {
                Top = std::min(Top, I->Args[k]);
                Bottom = std::max(Bottom, I->Args[k]);
            }
        EXPECT_NEAR(Top, Inset, 1e-5) << Thick;
        EXPECT_NEAR(Bottom, Thick - Inset, 1e-5) << Thick;
        EXPECT_EQ(std::count(Path, Draw, TAggCall{"fillColor", {double(RestingKnobShape())}}), 1)
            << Thick;
    }
}

namespace {

struct TArrowPath {
    double TipX = 0, TipY = 0;
    std::vector<TAggCall> Paint; // from the path's end to the next path
};

// The arrow paths a render of Btn recorded, in order: their tips and what painted them.
std::vector<TArrowPath> RecordedArrows(TQuickScrollerBtn& Btn)
{
    TRecordingAggFactory Recording;
    const auto DIB = TControlKit::Render(Btn);
    std::vector<TArrowPath> Arrows;
    const std::vector<TAggCall>& C = TRecordingAgg2D::Last->Calls;
    for (size_t i = 0; i + 4 < C.size(); ++i) {
        if (C[i].Op != "moveTo" || C[i + 1].Op != "cubicCurveTo" || C[i + 2].Op != "cubicCurveTo" ||
            C[i + 3].Op != "quadricCurveTo" || C[i + 4].Op != "closePolygon")
            continue;
        TArrowPath A{C[i + 1].Args[4], C[i + 1].Args[5], {}};
        for (size_t k = i + 5; k < C.size() && C[k].Op != "resetPath"; ++k)
            A.Paint.push_back(C[k]);
        Arrows.push_back(std::move(A));
    }
    return Arrows;
}

// The display's hairline for one scope, one pixel again at its end.
struct THairline {
    THairline(TDispMetrics& AM, int32_t Px) : M(AM) { M.SetPixelSize(float(Px)); }
    ~THairline() { M.SetPixelSize(1); }
    TDispMetrics& M;
};

bool Has(const std::vector<TAggCall>& Calls, const std::string& Op, double Arg)
{
    return std::any_of(Calls.begin(), Calls.end(),
                       [&](const TAggCall& C) { return C.Op == Op && !C.Args.empty() && C.Args[0] == Arg; });
}

} // namespace

// The arrows by the recording canvas: filled for FS_RuvFlat2, outlined otherwise, a quarter
// thicker at full hover; the glyph goes outward with the hover by one hairline; the white
// shadow a pixel below only with hairlines of two pixels or more and FS_Sober.
TEST(QuickScrollerLook, ArrowsFillOrOutlineAndMoveOutwardWithTheHover)
{
    TControlKit Kit;
    for (int32_t Px : {1, 2}) {
        for (TBtnFrameStyle Style : {FS_RuvFlat2, FS_Sober}) {
            SCOPED_TRACE(testing::Message() << "hairline " << Px << ", style " << int32_t(Style));
            auto& S = Kit.Place<TScrollerProbe>({10, 10, 210, 30});
            const THairline Hairline(const_cast<TDispMetrics&>(*GetDispMetrics(S)), Px);
            S.SetBtnStyle(Style);
            Kit.Step(400);
            const bool Shadow = Px > 1 && Style == FS_Sober;
            for (TQuickScrollerBtn* B : {S.LeftBtn(), S.RightBtn()}) {
                const auto Rest = RecordedArrows(*B);
                Kit.MouseMove(*B, {B->Width() / 2, B->Height() / 2});
                Kit.Step(400);
                // FS_RuvFlat2 buttons have no hover effect.
                const double Fx = B->GetFXStep();
                ASSERT_EQ(Fx, Style == FS_RuvFlat2 ? 0 : 1);
                const auto Hover = RecordedArrows(*B);
                Kit.MouseMove(Kit.Host(), {390, 290});
                Kit.Step(400);
                ASSERT_EQ(Rest.size(), Shadow ? 2u : 1u);
                ASSERT_EQ(Hover.size(), Rest.size());
                const double Outward = B == S.RightBtn() ? 1 : -1;
                // The tip points outward and goes further out with the hover.
                EXPECT_EQ(Outward * (Rest.back().TipX - (B->Width() - 1) / 2.0) > 0, true);
                EXPECT_NEAR(Hover.back().TipX - Rest.back().TipX, Outward * Px * Fx, 1e-4);
                EXPECT_EQ(Hover.back().TipY, Rest.back().TipY);
                if (Shadow) {
                    EXPECT_EQ(Rest[0].TipY, Rest[1].TipY + 1);
                    EXPECT_EQ(Rest[0].TipX, Rest[1].TipX);
                }
                const double Size = std::max(double(std::min(B->Width(), B->Height())) / 3, 6.0);
                if (Style == FS_RuvFlat2) {
                    EXPECT_TRUE(Has(Rest.back().Paint, "drawPath", 0)); // fill only
                } else {
                    const double Line = std::max(0.15 * Size, 1.1);
                    EXPECT_TRUE(Has(Rest.back().Paint, "drawPath", 1)); // stroke only
                    EXPECT_TRUE(Has(Rest.back().Paint, "lineWidth", float(Line))) << Line;
                    EXPECT_TRUE(Has(Hover.back().Paint, "lineWidth", float(float(Line) * 1.25f))) << Line;
                }
            }
        }
    }
}

// A Sober track draws no frame on a zone of two pixels or less across: what lies behind shows.
TEST(QuickScrollerLook, NoSoberFrameOnAZoneOfTwoPixels)
{
    TControlKit Kit;
    PaintHostBackground(Kit);
    for (int32_t H : {2, 3}) {
        auto& S = Kit.Place<TScrollerProbe>({10, 10 + 10 * H, 210, 10 + 11 * H}, nbSlideKnob | nbHideArrows);
        S.SetStyle(ssSober);
        S.SetBtnStyle(FS_Sober);
        const auto Shown = Kit.Shown(S);
        EXPECT_EQ(Shown->ReadPixel(150, 0) == 0xFFE0E0E0u, H == 2) << H; // away from the knob
    }
}
