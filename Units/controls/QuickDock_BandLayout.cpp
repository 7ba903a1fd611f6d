/*
 * Places the bands of a control bar by repeated fitting. LayoutBandRows derives rows from the
 * breaks, fills a working list ordered by requested x, then resets the places and calls Fit until
 * it returns true. Bands joined through Upper and Lower move as one chain, so a shift is applied
 * from the head and then carried on to the neighbours in each row of the chain. Results go into
 * Row and WorkPos of the caller's records; the list holds plain pointers and owns nothing.
 */
#include "Units/controls/QuickDock_BandLayout.h"

#include <algorithm>

namespace {

class TBandFit {
public:
    TBandFit(const TControl* AControl, const TRect& Rect, bool Designing)
        : FControl(AControl), FRect(Rect), FDesigning(Designing)
    {
    }
    // The working list, ordered by x: after every band at or left of the new one.
    void Insert(TBandRecord* B)
    {
        // Strictly greater, so bands with equal x keep the order they came in. Later shifts of
        // WorkPos do not sort the list again.
        auto At = std::find_if(FList.begin(), FList.end(), [B](TBandRecord* O) { return O->WorkPos.X > B->WorkPos.X; });
        FList.insert(At, B);
    }
    const std::vector<TBandRecord*>& List() const { return FList; }
    bool Fit();

private:
    bool Shown(const TBandRecord* B) const { return B->Visible || FDesigning; }
    static TBandRecord* Head(TBandRecord* B)
    {
        while (B->Upper)
            B = B->Upper;
        return B;
    }
    static void MoveChain(TBandRecord* Head, int32_t X)
    {
        for (TBandRecord* B = Head; B; B = B->Lower)
            B->WorkPos.X = X;
    }
    size_t IndexOf(const TBandRecord* B) const { return size_t(std::find(FList.begin(), FList.end(), B) - FList.begin()); }
    TBandRecord* NextInRow(const TBandRecord* B) const
    {
        for (size_t i = IndexOf(B) + 1; i < FList.size(); ++i)
            if (FList[i]->Row == B->Row && Shown(FList[i]))
                return FList[i];
        return nullptr;
    }
    TBandRecord* PrevInRow(const TBandRecord* B) const
    {
        for (size_t i = IndexOf(B); i-- > 0;)
            if (FList[i]->Row == B->Row && Shown(FList[i]))
                return FList[i];
        return nullptr;
    }
    void PushBandsRight(TBandRecord* B);
    void PullBandsLeft(TBandRecord* B);
    std::vector<TBandRecord*> HeadsFromTheRight() const
    {
        std::vector<TBandRecord*> Heads;
        for (size_t i = FList.size(); i-- > 0;)
            if (!FList[i]->Upper && Shown(FList[i]))
                Heads.push_back(FList[i]);
        return Heads;
    }

    const TControl* FControl;
    TRect FRect;
    bool FDesigning;
    std::vector<TBandRecord*> FList;
};

// Moves the next band's whole chain to B's right edge if it overlaps, then repeats from each band
// of that chain. With B at 0 and 100 wide, a neighbour at 80 goes to 100; one at 100 or beyond
// ends the ripple.
void TBandFit::PushBandsRight(TBandRecord* B)
{
    TBandRecord* N = NextInRow(B);
    if (!N)
        return;
    TBandRecord* H = Head(N);
    const int32_t End = B->WorkPos.X + B->Width;
    if (H->WorkPos.X >= End)
        return;
    MoveChain(H, End);
    for (TBandRecord* S = H; S; S = S->Lower)
        PushBandsRight(S);
}

// The reverse of the push: closes a gap after B, but only for a chain that stands right of its
// requested x.
void TBandFit::PullBandsLeft(TBandRecord* B)
{
    TBandRecord* N = NextInRow(B);
    if (!N)
        return;
    TBandRecord* H = Head(N);
    const int32_t End = B->WorkPos.X + B->Width;
    if (H->WorkPos.X <= End || H->RequestedPos.X >= H->WorkPos.X)
        return;
    // The chain stops at the nearest obstacle in any of its rows: with End 100, a requested x of
    // 60 and a lower row's neighbour ending at 120, C becomes 120.
    int32_t C = std::max(End, H->RequestedPos.X);
    for (TBandRecord* S = H; S; S = S->Lower)
        if (TBandRecord* P = PrevInRow(S))
            C = std::max(C, P->WorkPos.X + P->Width);
    MoveChain(H, C);
    for (TBandRecord* S = H; S; S = S->Lower)
        PullBandsLeft(S);
}

bool TBandFit::Fit()
{
    // The aligned control keeps its place; the others make room.
    if (FControl)
        for (TBandRecord* B : FList)
            if (B->Control == FControl) {
                for (TBandRecord* S = Head(B); S; S = S->Lower)
                    PushBandsRight(S);
                break;
            }
    // From the right: into the bar, before the next band of another control, not left of 0.
    for (TBandRecord* H : HeadsFromTheRight()) {
        // A is the largest x that suits every row of the chain, as all its bands must share one x.
        int32_t A = H->WorkPos.X;
        for (TBandRecord* S = H; S; S = S->Lower) {
            A = std::min(A, S->WorkPos.X);
            TBandRecord* N = NextInRow(S);
            if (N && N->Control != S->Control && A + S->Width > N->WorkPos.X)
                A = std::min(A, N->WorkPos.X - S->Width);
            A = std::min(A, FRect.Right - S->Width);
        }
        MoveChain(H, std::max(A, 0));
        // A below 0 means there was too little room: an A of -20 puts the chain at 0, where it may
        // overlap the next bands, so these are pushed on.
        if (A < 0)
            for (TBandRecord* S = H; S; S = S->Lower)
                PushBandsRight(S);
        if (H->Lower)
            for (TBandRecord* S = H; S; S = S->Lower)
                PullBandsLeft(S);
    }
    // Back toward the requested places where a gap opens.
    for (TBandRecord* H : HeadsFromTheRight())
        for (TBandRecord* S = H; S; S = S->Lower) {
            TBandRecord* Q = PrevInRow(S);
            if (!Q || Q->Control == FControl || Q->WorkPos.X + Q->Width >= S->WorkPos.X ||
                Q->RequestedPos.X <= Q->WorkPos.X)
                continue;
            // With Q at 50, 40 wide and requested at 90, and S at 120, E is min(90, 80) = 80. The
            // loop below lowers it further if another row of Q's chain has less room.
            int32_t E = std::min(Q->RequestedPos.X, S->WorkPos.X - Q->Width);
            TBandRecord* QH = Head(Q);
            for (TBandRecord* T = QH; T; T = T->Lower)
                if (TBandRecord* N = NextInRow(T))
                    E = std::min(E, N->WorkPos.X - Q->Width);
            MoveChain(QH, E);
        }
    // A band narrower than the bar that still overflows goes a row down, and all is fitted again.
    for (TBandRecord* H : FList)
        if (!H->Upper && H->Visible && H->Width < FRect.Right && H->WorkPos.X + H->Width > FRect.Right) {
            // A chain as wide as the bar never gets here: a lower row would give it no more room,
            // and the fitting would not end.
            for (TBandRecord* S = H; S; S = S->Lower)
                ++S->Row;
            return false;
        }
    // Every row gets the height of the tallest band, hidden ones included: heights of 20 and 26
    // put row 2 at y 52.
    int32_t RowHeight = 0;
    for (const TBandRecord* B : FList)
        RowHeight = std::max(RowHeight, B->Height);
    for (TBandRecord* B : FList)
        B->WorkPos.Y = B->Row * RowHeight;
    return true;
}

} // namespace

void LayoutBandRows(const std::vector<TBandRecord*>& Items, const TControl* AControl, const TRect& Rect,
                    bool Designing)
{
    TBandFit Fit(AControl, Rect, Designing);
    // Rows from the breaks: a break on a hidden band passes to the next shown one.
    int32_t Row = -1;
    bool Pending = false;
    for (TBandRecord* B : Items) {
        B->WorkPos = B->RequestedPos;
        B->WorkBreak = B->Break;
        Pending = Pending || B->Break;
        if (Pending && (B->Visible || Designing)) {
            ++Row;
            Pending = false;
        }
        // Bands ahead of the first shown break go to row 0 instead of -1.
        B->Row = std::max(Row, 0);
        Fit.Insert(B);
    }
    do {
        for (TBandRecord* H : Fit.List()) {
            if (H->Upper)
                continue;
            // Lower bands follow their head whatever row the breaks gave them: a head in row 2
            // puts them in rows 3, 4 and so on.
            int32_t R = H->Row;
            for (TBandRecord* S = H->Lower; S; S = S->Lower)
                S->Row = ++R;
        }
        // Each round starts from the requested places, so shifts made for a band that has since
        // left the row do not linger.
        for (TBandRecord* B : Fit.List())
            B->WorkPos = B->RequestedPos;
    } while (!Fit.Fit());
}
