// Laying out a windowed control's children: the aligned ones side by side from the edges
// inwards (top, bottom, left, right, then the client and the custom ones), then the anchored
// ones kept at their distances from the edges they are anchored to.
#include "platform/vcl/WinControl.h"

#include <algorithm>

namespace {

// Whether C1 comes before C2 among the children of one alignment, by their position.
bool AlignsBefore(TAlign Kind, const TControl& C1, const TControl& C2)
{
    switch (Kind) {
    case alTop: return C1.Top() < C2.Top();
    case alBottom: return C1.Top() + C1.Height() > C2.Top() + C2.Height();
    case alLeft: return C1.Left() < C2.Left();
    case alRight: return C1.Left() + C1.Width() > C2.Left() + C2.Width();
    default: return false;
    }
}

// The new left edge and size along one axis of an anchored control.
void AnchorAxis(bool Near, bool Far, int32_t OldPos, int32_t OldSize, int32_t OldParent, int32_t NewParent,
                int32_t& Pos, int32_t& Size)
{
    Pos = OldPos;
    Size = OldSize;
    if (Near && Far)
        Size = OldSize + NewParent - OldParent;
    else if (Far)
        Pos = OldPos + NewParent - OldParent;
    else if (!Near && OldParent > 0) // neither edge: the centre keeps its relative place
        Pos = int32_t((int64_t(OldPos) * 2 + OldSize) * NewParent / OldParent - OldSize) / 2;
}

} // namespace

void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0 && --FAlignLevel == 0 && (ControlState & csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    if (AlignDisabled() || Loading() || Destroying()) {
        ControlState |= csAlignmentNeeded;
        return;
    }
    // The children's own requests while they are placed are part of this pass.
    ++FAlignLevel;
    ControlState &= ~csAlignmentNeeded;
    TRect R = GetClientRect();
    R.Left += FPadding.Left();
    R.Top += FPadding.Top();
    R.Right -= FPadding.Right();
    R.Bottom -= FPadding.Bottom();
    AlignControls(nullptr, R);
    ApplyAnchors();
    --FAlignLevel;
    ControlState &= ~csAlignmentNeeded;
}

void TWinControl::AlignControls(TControl*, TRect& Rect)
{
    // One look at the children first: a window of many unaligned ones (a scrolled grid) would
    // otherwise be walked once for every kind.
    uint32_t Kinds = 0;
    for (int32_t I = 0; I < ControlCount(); ++I)
        Kinds |= 1u << uint32_t(Controls(I)->Align());
    for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient, alCustom})
        if (Kinds & (1u << uint32_t(Kind)))
            AlignChildrenOf(Kind, Rect);
}

bool TWinControl::CustomAlignInsertBefore(TControl& C1, TControl& C2)
{
    return OnAlignInsertBefore && OnAlignInsertBefore(*this, C1, C2);
}

void TWinControl::CustomAlignPosition(TControl& Control, int32_t& NewLeft, int32_t& NewTop, int32_t& NewWidth,
                                      int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo)
{
    if (OnAlignPosition)
        OnAlignPosition(*this, Control, NewLeft, NewTop, NewWidth, NewHeight, AlignRect, AlignInfo);
}

void TWinControl::AlignChildrenOf(TAlign Kind, TRect& Rect)
{
    // A stable insertion: each control goes before the first one already placed that it
    // comes before.
    std::vector<TControl*> List;
    for (int32_t I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (C->Align() != Kind || !C->Visible())
            continue;
        auto At = List.begin();
        while (At != List.end()) {
            bool Before = Kind == alCustom ? CustomAlignInsertBefore(*C, **At) : AlignsBefore(Kind, *C, **At);
            if (Before)
                break;
            ++At;
        }
        List.insert(At, C);
    }
    for (size_t I = 0; I < List.size(); ++I) {
        TControl& C = *List[I];
        TMargins NoMargins{0};
        TMargins& M = C.AlignWithMargins() ? C.Margins() : NoMargins;
        int32_t OuterW = C.Width() + M.Left() + M.Right(), OuterH = C.Height() + M.Top() + M.Bottom();
        TRect Outer = Rect;
        int32_t NewLeft = C.Left(), NewTop = C.Top(), NewWidth = C.Width(), NewHeight = C.Height();
        switch (Kind) {
        case alTop: Outer.Bottom = Outer.Top + OuterH; Rect.Top += OuterH; break;
        case alBottom: Outer.Top = Outer.Bottom - OuterH; Rect.Bottom -= OuterH; break;
        case alLeft: Outer.Right = Outer.Left + OuterW; Rect.Left += OuterW; break;
        case alRight: Outer.Left = Outer.Right - OuterW; Rect.Right -= OuterW; break;
        default: break;
        }
        if (Kind == alCustom) {
            TAlignInfo Info{&List, int32_t(I), Kind};
            CustomAlignPosition(C, NewLeft, NewTop, NewWidth, NewHeight, Rect, Info);
        } else {
            NewLeft = Outer.Left + M.Left();
            NewTop = Outer.Top + M.Top();
            NewWidth = std::max(Outer.Right - Outer.Left - M.Left() - M.Right(), 0);
            NewHeight = std::max(Outer.Bottom - Outer.Top - M.Top() - M.Bottom(), 0);
        }
        C.ControlState |= csAligning;
        C.FAnchorMove = true;
        C.SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
        C.FAnchorMove = false;
        C.ControlState &= ~csAligning;
    }
}

void TWinControl::ApplyAnchors()
{
    TRect Client = GetClientRect();
    int32_t W = Client.Right - Client.Left, H = Client.Bottom - Client.Top;
    for (int32_t I = 0; I < ControlCount(); ++I) {
        TControl& C = *Controls(I);
        const auto& Rules = C.FAnchorRules;
        if (C.Align() != alNone || C.Anchors() == (akLeft | akTop) || Rules.ParentWidth < 0)
            continue;
        TRect B = Rules.Bounds;
        int32_t L, T, NewW, NewH;
        AnchorAxis(C.Anchors() & akLeft, C.Anchors() & akRight, B.Left, B.Right - B.Left, Rules.ParentWidth, W, L, NewW);
        AnchorAxis(C.Anchors() & akTop, C.Anchors() & akBottom, B.Top, B.Bottom - B.Top, Rules.ParentHeight, H, T, NewH);
        C.FAnchorMove = true;
        C.SetBounds(L, T, std::max(NewW, 0), std::max(NewH, 0));
        C.FAnchorMove = false;
    }
}
