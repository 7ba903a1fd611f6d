/*
 * Draws and plays a piano keyboard from the picture of a single octave. TKbDIBmpList keeps the
 * twelve key rectangles of that octave and converts between key numbers and points;
 * TQuickMIDIKb_Visual adds the scroll offset and the list of pressed keys. TQuickMIDIKb turns
 * mouse and touch into notes, both through SwitchNote, which works on the current and held key its
 * caller passes by reference. TQuickMIDIKbEx adds a strip beside the keys for choosing a layer
 * range and a middle note. CurrentAction carries the state of a mouse gesture from press to
 * release, and must be kaIdle for a press to play.
 */
#include "Units/controls/MusicControls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/CodePage.h"
#include "platform/win/DeviceContext.h"

namespace {

constexpr int32_t OctaveBias = 256; // keeps the divisions flooring for strips scrolled left of 0
constexpr int32_t NoteOffVelocity = 64;
constexpr int32_t FixedVelocity = 100;
constexpr int32_t BlackSemitones[5] = {1, 3, 6, 8, 10};
constexpr int32_t WhiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys first: one wins over the white key under it.
constexpr int32_t HitOrder[12] = {1, 3, 6, 8, 10, 0, 2, 4, 5, 7, 9, 11};

bool IsWhiteSemitone(int32_t n) { return !IsBlackKey(n); }
// An entry of PressedKeys packs two values: the key in the low 16 bits and the number of
// additional presses above them.
int32_t KeyOf(const TQuickList& Keys, int32_t Index) { return Keys.GetI(Index) & 0xFFFF; }
// Rounds down for negative keys too: -1 and -12 give octave -1, -13 gives -2. That keeps Key -
// octave * 12 within 0 to 11, the range of KeyRectT.
int32_t OctaveOf(int32_t Key) { return Key >= 0 ? Key / 12 : -((11 - Key) / 12); }

} // namespace

// ---------------------------------------------------------------- TKbDIBmpList

void TKbDIBmpList::SetKeyRect(int32_t Index, TRect R)
{
    // A Bottom of -1 stands for the full key depth. It must be replaced before the turn below,
    // which moves Bottom to another side.
    if (R.Bottom == -1)
        R.Bottom = Vertical() ? DefaultWidth : DefaultHeight;
    // Callers describe a horizontal octave; here it is turned so that low keys lie at the bottom.
    // With DefaultHeight 84 the rectangle 0, 0, 12, 50 becomes 0, 72, 50, 84.
    if (Vertical())
        R = {R.Top, DefaultHeight - R.Right, R.Bottom, DefaultHeight - R.Left};
    KeyRectT[Index] = R;
}

void TKbDIBmpList::SetHotSpots_Uniform(int32_t ItemWidth)
{
    for (int32_t i = 0; i < 12; ++i)
        SetKeyRect(i, {i * ItemWidth, 0, (i + 1) * ItemWidth, -1});
}

void TKbDIBmpList::SetHotSpots_List(int32_t WhiteWidth, int32_t BlackWidth, int32_t BlackHeight,
                                    const int32_t (&BlackX)[5])
{
    // White keys get their full depth and so overlap the black ones. GetKeyAt settles this by
    // testing black keys first, DrawPressedKey by clipping.
    for (int32_t i = 0; i < 7; ++i)
        SetKeyRect(WhiteSemitones[i], {i * WhiteWidth, 0, (i + 1) * WhiteWidth, -1});
    for (int32_t j = 0; j < 5; ++j)
        SetKeyRect(BlackSemitones[j], {BlackX[j], 0, BlackX[j] + BlackWidth, BlackHeight});
}

void TKbDIBmpList::SetHotSpots_Classic(int32_t WhiteWidth, int32_t BlackWidth, int32_t BlackHeight, int32_t BlackOfs,
                                       int32_t BlackSpread)
{
    // h is how far a black key reaches left of the border between two white ones. Widths 20 and 11
    // with BlackOfs 0 and BlackSpread 1 give h = 7 and left edges 12, 34, 72, 93 and 114: the
    // spread pushes the outer keys of each group apart and leaves the middle one of three alone.
    const int32_t W = WhiteWidth, S = BlackSpread, h = ((BlackWidth + 3) >> 1) - BlackOfs;
    const int32_t BlackX[5] = {W - h - S, 2 * W - h + S, 4 * W - h - S, 5 * W - h, 6 * W - h + S};
    SetHotSpots_List(WhiteWidth, BlackWidth, BlackHeight, BlackX);
}

// For pictures whose white keys differ in width so that semitones are evenly spaced. WhiteWidth is
// the width of one semitone: for 10, four keys of 15 and three of 20 add up to 120, the twelve
// semitones of the octave.
void TKbDIBmpList::SetHotSpots_Sliced(int32_t WhiteWidth, int32_t BlackWidth, int32_t BlackHeight, int32_t BlackOfs)
{
    const int32_t W = WhiteWidth;
    int32_t x = 0;
    for (int32_t n = 0; n < 12; ++n) {
        if (IsBlackKey(n)) {
            // x is still the right edge of the white key before, so the black key is centred on
            // that border, shifted by BlackOfs, and does not advance x.
            const int32_t bx = x + BlackOfs - BlackWidth / 2;
            SetKeyRect(n, {bx, 0, bx + BlackWidth, BlackHeight});
            continue;
        }
        const bool Narrow = n == 0 || n == 4 || n == 5 || n == 11; // C, E, F and B
        const int32_t w = Narrow ? (3 * W) / 2 : 2 * W;
        SetKeyRect(n, {x, 0, x + w, -1});
        x += w;
    }
}

void TKbDIBmpList::DrawKeyboard(TQuickMIDIKb_Visual& Control, int32_t XOfs, int32_t YOfs, const TQuickList& PressedKeys)
{
    TDIB* DIB = Control.QuickCanvas().FDIB;
    if (!DIB || !Glyph())
        return;
    const TRect& C = DIB->ClipR();
    const int32_t DW = DefaultWidth, DH = DefaultHeight;
    const TRect Octave{0, 0, DW, DH};
    if (!Vertical()) {
        // Only octaves touching the clip rectangle are drawn. With DW = 100 a left edge at -30
        // gives 25570 / 100 - 256 = -1, where a plain division would round to 0 and leave a gap.
        const int32_t First = (XOfs + C.Left + OctaveBias * DW) / DW - OctaveBias;
        const int32_t Last = (XOfs + C.Right - 1 + OctaveBias * DW) / DW - OctaveBias;
        for (int32_t k = First; k <= Last; ++k)
            Glyph()->DrawPart(*DIB, k * DW - XOfs, YOfs, Octave);
    } else {
        // k counts copies of the picture downwards from XOfs while keys rise upwards, so octave 0
        // of the keys is copy -1.
        const int32_t First = (C.Top - XOfs + OctaveBias * DH) / DH - OctaveBias;
        const int32_t Last = (C.Bottom - 1 - XOfs + OctaveBias * DH) / DH - OctaveBias;
        for (int32_t k = First; k <= Last; ++k)
            Glyph()->DrawPart(*DIB, YOfs, XOfs + k * DH, Octave);
    }
    if (PressedKeys.Count() == 0)
        return;
    HDC DC = DIB->CanvasDC();
    // The pressed keys are drawn through a device context, which GetCanvas is asked for when the
    // bitmap has none yet.
    if (!DC) {
        DIB->GetCanvas();
        DC = DIB->CanvasDC();
    }
    for (int32_t i = 0; i < PressedKeys.Count(); ++i)
        DrawPressedKey(DC, KeyOf(PressedKeys, i), XOfs, YOfs, 1);
}

void TKbDIBmpList::DrawPressedKey(HDC DC, int32_t Key, int32_t XOfs, int32_t YOfs, int32_t ImageIndex) const
{
    if (!Glyph())
        return;
    const int32_t DW = DefaultWidth, DH = DefaultHeight;
    const int32_t Oct = OctaveOf(Key), n = Key - Oct * 12;
    const TRect& R = KeyRectT[n];
    const TPoint Origin = Vertical() ? TPoint{YOfs, XOfs - (Oct + 1) * DH} : TPoint{Oct * DW - XOfs, YOfs};
    // The pictures of the different states lie side by side, DefaultWidth apart.
    const TRect Source{R.Left + ImageIndex * DW, R.Top, R.Right - R.Left, R.Bottom - R.Top}; // x, y, w, h
    if (!IsWhiteSemitone(n)) {
        Glyph()->DrawPartWH(DC, Origin.X + R.Left, Origin.Y + R.Top, Source);
        return;
    }
    // A white key's rectangle also covers parts of its black neighbours, so those are cut out of
    // the clip region first; otherwise a pressed D would paint over C sharp and D sharp. Restoring
    // the context gives the next key an unclipped start.
    const int32_t Saved = SaveDC(DC);
    for (const int32_t Neighbour : {n - 1, n + 1}) {
        // Semitones 0 and 11 have a white key across the octave border, so nothing needs cutting
        // there.
        if (Neighbour < 0 || Neighbour > 10 || !IsBlackKey(Neighbour))
            continue;
        const TRect& B = KeyRectT[Neighbour];
        ExcludeClipRect(DC, Origin.X + B.Left, Origin.Y + B.Top, Origin.X + B.Right, Origin.Y + B.Bottom);
    }
    Glyph()->DrawPartWH(DC, Origin.X + R.Left, Origin.Y + R.Top, Source);
    RestoreDC(DC, Saved);
}

void TKbDIBmpList::GetKeyRect(int32_t KeyNum, int32_t XOfs, int32_t YOfs, TRect& R) const
{
    const int32_t Oct = OctaveOf(KeyNum);
    R = KeyRectT[KeyNum - Oct * 12];
    if (Vertical())
        OffsetRectBy(R, YOfs, XOfs - (Oct + 1) * DefaultHeight);
    else
        OffsetRectBy(R, Oct * DefaultWidth - XOfs, YOfs);
}

// The point is relative to the start of the strip, and points before key 0 give -1. In the other
// direction the point is clamped into the key depth, so a pointer sliding off the edge of the keys
// still finds one.
int32_t TKbDIBmpList::GetKeyAt(int32_t x, int32_t y, int32_t& Velocity) const
{
    Velocity = 0;
    const int32_t DW = DefaultWidth, DH = DefaultHeight;
    if (DW <= 0 || DH <= 0)
        return -1;
    int32_t Oct, px, py;
    if (!Vertical()) {
        if (x < 0)
            return -1;
        // With DW = 84, x = 100 falls in octave 1 at px = 16.
        Oct = x / DW;
        px = x % DW;
        py = std::clamp(y, 0, DH - 1);
    } else {
        if (y > 0)
            return -1;
        Oct = -y / DH;
        py = DH - (-y % DH) - 1;
        px = std::clamp(x, 0, DW - 1);
    }
    for (const int32_t n : HitOrder) {
        if (!PointInRect(KeyRectT[n], {px, py}))
            continue;
        // All black keys are graded by the depth of key 1 and all white ones by that of key 0. A
        // depth of 50 gives 0 at the inner edge, 62 at 24 and 128 at 49, so a hit nearer the
        // player's edge is louder.
        const TRect& Reference = KeyRectT[IsBlackKey(n) ? 1 : 0];
        const int32_t L = Vertical() ? Reference.Right : Reference.Bottom;
        const int32_t d = Vertical() ? px : py;
        // A one-pixel reference depth cannot grade: it plays full.
        Velocity = L <= 1 ? 128 : std::min(d, L - 1) * 128 / (L - 1);
        return 12 * Oct + n;
    }
    // A point in a gap between the rectangles counts as the octave's first key, with the velocity
    // still 0.
    return 12 * Oct;
}

// ---------------------------------------------------------------- TQuickMIDIKb_Visual

TQuickMIDIKb_Visual::TQuickMIDIKb_Visual(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker);
}

void TQuickMIDIKb_Visual::SetKbBmpList(TCustomKbDIBmpList* Value)
{
    FBmpList = Value;
    // The offset depends on the key rectangles, so it is worked out again for the new picture.
    SetMinKey(FMinKey);
    Invalidate();
}

void TQuickMIDIKb_Visual::SetMinKey(int32_t Value)
{
    FMinKey = Value;
    if (!FBmpList)
        return;
    TRect R;
    // With both offsets 0 this is the key's place in the whole strip. Its left edge, or its bottom
    // edge when vertical, is then scrolled to the start of the control.
    FBmpList->GetKeyRect(Value, 0, 0, R);
    SetXOfs(FBmpList->Vertical() ? R.Bottom : R.Left);
}

void TQuickMIDIKb_Visual::SetXOfs(int32_t x)
{
    if (FBmpList)
        XOfs = FBmpList->Vertical() ? Height() - x : x;
}

int32_t TQuickMIDIKb_Visual::GetKeyAt(int32_t x, int32_t y, int32_t& Velocity) const
{
    Velocity = 0;
    if (!FBmpList)
        return -1;
    const int32_t Key = FBmpList->Vertical() ? FBmpList->GetKeyAt(x - YOfs, y - XOfs, Velocity)
                                             : FBmpList->GetKeyAt(x + XOfs, y - YOfs, Velocity);
    // A point outside the range gives the nearest end key, so a drag past the end keeps that key
    // sounding. Callers meet -1 when there is no picture.
    return std::min(MaxKey, std::max(FMinKey, Key));
}

void TQuickMIDIKb_Visual::GetKeyRect(int32_t KeyNum, TRect& R) const
{
    if (FBmpList)
        FBmpList->GetKeyRect(KeyNum, XOfs, YOfs, R);
}

void TQuickMIDIKb_Visual::InvalidateKey(int32_t KeyNum)
{
    if (!FBmpList)
        return;
    TRect R;
    GetKeyRect(KeyNum, R);
    InvalidateRect(R);
}

bool TQuickMIDIKb_Visual::InRange(int32_t KeyNum) const
{
    // Works with the two limits in either order.
    return KeyNum >= std::min(FMinKey, MaxKey) && KeyNum <= std::max(FMinKey, MaxKey);
}

int32_t TQuickMIDIKb_Visual::PressedIndex(int32_t KeyNum) const
{
    for (int32_t i = 0; i < PressedKeys.Count(); ++i)
        if (KeyOf(PressedKeys, i) == KeyNum)
            return i;
    return -1;
}

void TQuickMIDIKb_Visual::PressKey(int32_t KeyNum)
{
    if (!InRange(KeyNum))
        return;
    if (const int32_t i = PressedIndex(KeyNum); i >= 0) {
        // A second press only raises the count: key 60 goes from 0x3C to 0x1003C. It already looks
        // pressed, so nothing is redrawn, and it now takes two releases to let go.
        PressedKeys.PutI(i, PressedKeys.GetI(i) + 0x10000);
        return;
    }
    PressedKeys.AddI(KeyNum);
    InvalidateKey(KeyNum);
}

void TQuickMIDIKb_Visual::ReleaseKey(int32_t KeyNum)
{
    if (!InRange(KeyNum))
        return;
    const int32_t i = PressedIndex(KeyNum);
    if (i < 0)
        return;
    if (PressedKeys.GetI(i) >> 16) {
        PressedKeys.PutI(i, PressedKeys.GetI(i) - 0x10000);
        return;
    }
    PressedKeys.Delete(i);
    InvalidateKey(KeyNum);
}

bool TQuickMIDIKb_Visual::IsKeyPressed(int32_t KeyNum) const { return PressedIndex(KeyNum) >= 0; }

// Clears every key whatever its count and raises no OnNoteOff. The redraws are requested first,
// while the list still names the keys.
void TQuickMIDIKb_Visual::ReleaseAllKeys()
{
    for (int32_t i = 0; i < PressedKeys.Count(); ++i)
        InvalidateKey(KeyOf(PressedKeys, i));
    PressedKeys.Clear();
}

void TQuickMIDIKb_Visual::Paint()
{
    if (FBmpList && QuickCanvas().FDIB)
        FBmpList->DrawKeyboard(*this, XOfs, YOfs, PressedKeys);
}

void TQuickMIDIKb_Visual::ChangeScale(int32_t M, int32_t D)
{
    if (M != D) {
        // Multiplied before dividing to lose less: 101 at 3 to 2 becomes 151.
        XOfs = M * XOfs / D;
        YOfs = M * YOfs / D;
        const int32_t PPI = GetDispMetrics(*this)->PPI;
        // The key rectangles belong to the picture and are scaled only along with it. When the
        // picture already has this PPI, for instance through another keyboard using it, scaling
        // them again would part them from it.
        if (FBmpList && FBmpList->Glyph() && FBmpList->Glyph()->PPI != PPI) {
            FBmpList->QuickStretch_PPI(PPI, 1);
            if (auto* List = dynamic_cast<TKbDIBmpList*>(FBmpList))
                for (TRect& R : List->KeyRectT)
                    ScaleRect(R, M, D);
        }
    }
    TQuickGraphicControl::ChangeScale(M, D);
}

// ---------------------------------------------------------------- TQuickMIDIKb

TQuickMIDIKb::TQuickMIDIKb(TComponent* AOwner) : TQuickMIDIKb_Visual(AOwner) {}

int32_t TQuickMIDIKb::ClipKey(int32_t Value) const { return std::min(MaxKey, std::max(MinKey(), Value)); }

void TQuickMIDIKb::ScrollKeyIntoView(int32_t Value)
{
    auto* Panel = dynamic_cast<TCustomVectorPanel*>(Parent());
    if (!Panel || !FBmpList)
        return;
    TRect R;
    GetKeyRect(ClipKey(Value), R);
    // From this control's coordinates to those of the panel that scrolls.
    OffsetRectBy(R, Left(), Top());
    Panel->AutoScrollRect(R);
}

void TQuickMIDIKb::NoteOff(int32_t& Key)
{
    if (Key < 0)
        return;
    // Key is the caller's variable and is cleared before the handler runs, so a handler that comes
    // back here finds no note left to end. Negative values mean no note and were turned away
    // above.
    const int32_t Off = Key;
    Key = -1;
    ReleaseKey(Off);
    if (OnNoteOff)
        OnNoteOff(*this, Off, NoteOffVelocity);
}

// Moves one gesture from key Cur to Key, where -1 or a key out of range means release. In kbMono
// the first key stays down as Held while later ones sound over it: going 60, 62, 64 keeps 60 held
// and ends 62 when 64 starts.
void TQuickMIDIKb::SwitchNote(int32_t Key, int32_t Velocity, int32_t& Cur, int32_t& Held)
{
    if (!InRange(Key))
        Key = -1;
    if (Key == Cur)
        return;
    int32_t Prev = Cur;
    const bool Mono = Options & kbMono;
    if (!((Options & kbOffAfterOn) && !Mono) && Prev >= 0) {
        // On release the held note ends before the current one, so it is not left sounding alone
        // in between.
        if (Key < 0 && Mono && Held >= 0)
            NoteOff(Held);
        if (Mono && Held < 0)
            Held = Prev;
        else
            NoteOff(Prev);
        Prev = -1;
    }
    Cur = Key;
    if (Key < 0) {
        NoteOff(Held);
    } else if (Mono && Key == Held) {
        // Back on the held key, which still sounds and must not start twice. The value -2 means no
        // key of its own but differs from -1, so a later release passes the Key == Cur test and
        // ends the held note.
        Cur = -2;
    } else {
        PressKey(Key);
        if (OnNoteOn)
            OnNoteOn(*this, Key, Velocity);
    }
    // Still set only for kbOffAfterOn without kbMono, where the old note ends after the new one
    // has begun, so the two overlap.
    NoteOff(Prev);
}

void TQuickMIDIKb::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // Contacts are played by DoTouch; the mouse messages that come with them would sound each note
    // a second time.
    if (IsTouchEventForControl(*this, Shift))
        return;
    TQuickMIDIKb_Visual::MouseDown(Button, Shift, X, Y);
    // A second button pressed during a gesture changes nothing.
    if (CurrentAction != kaIdle || GetCaptureControl() != this)
        return;
    if (!(Options & kbStayDown)) {
        if (Button == TMouseButton::mbLeft) {
            CurrentAction = kaPlaying;
            MouseMove(Shift, X, Y);
        }
        return;
    }
    if (Button != TMouseButton::mbLeft && Button != TMouseButton::mbRight)
        return;
    // The right button first lets go of everything, leaving the clicked key as the only one down.
    // A key pressed more than once gets a note-off for each press.
    if (Button == TMouseButton::mbRight)
        while (PressedKeys.Count() > 0) {
            int32_t Key = KeyOf(PressedKeys, 0);
            NoteOff(Key);
        }
    int32_t v;
    int32_t k = TQuickMIDIKb_Visual::GetKeyAt(X, Y, v);
    // With kbStayDown a click toggles. A key already down is passed to SwitchNote as the current
    // note with -1 as the target, which releases it.
    if (IsKeyPressed(k)) {
        FPressedKey = k;
        k = -1;
    }
    SwitchNote(k, v, FPressedKey, FOldPressedKey);
    // Forgets the note without ending it, so it keeps sounding after the button is up and the next
    // click starts afresh.
    FPressedKey = -1;
    SetCaptureControl(nullptr);
}

void TQuickMIDIKb::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    if (CurrentAction == kaPlaying) {
        int32_t v;
        const int32_t k = TQuickMIDIKb_Visual::GetKeyAt(X, Y, v);
        if (Options & kbNoVel)
            v = FixedVelocity;
        // The first hit fixes the velocity for the whole slide; with kbSlideVel each move brings
        // its own.
        if (HitVelocity < 0 || (Options & kbSlideVel))
            HitVelocity = v;
        else
            v = HitVelocity;
        SwitchNote(k, v, FPressedKey, FOldPressedKey);
        // One note per gesture: later moves no longer reach SwitchNote.
        if (Options & kbNoSlideNote)
            CurrentAction = kaStopped;
    }
    TQuickMIDIKb_Visual::MouseMove(Shift, X, Y);
}

void TQuickMIDIKb::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    TQuickMIDIKb_Visual::MouseUp(Button, Shift, X, Y);
    if (CurrentAction >= kaPlaying) {
        SwitchNote(-1, NoteOffVelocity, FPressedKey, FOldPressedKey);
        // Makes the next press take its own velocity.
        HitVelocity = -1;
    }
    CurrentAction = kaIdle;
}

void TQuickMIDIKb::DoTouch()
{
    TQuickMIDIKb_Visual::DoTouch();
    if (!TouchEngine)
        return;
    // Each contact plays a gesture of its own: its current key, held key and velocity (-1 unset,
    // -2 stopped) in its tag.
    for (int32_t i = 0; i < TouchEngine->NumContacts; ++i) {
        TTouchContact& C = TouchEngine->GetTouchContact(i);
        int32_t* Tag = reinterpret_cast<int32_t*>(C.Tag);
        // Tested before the stopped state below, so a contact limited to one note still gets its
        // release.
        if (C.IsUp()) {
            SwitchNote(-1, NoteOffVelocity, Tag[0], Tag[1]);
            continue;
        }
        // The tag must be reset at touch-down, before its values are read as the state of this
        // contact.
        if (C.IsDown())
            Tag[0] = Tag[1] = Tag[2] = -1;
        if (!(C.Flags & 0x7) || Tag[2] < -1)
            continue;
        int32_t v;
        const int32_t k = TQuickMIDIKb_Visual::GetKeyAt(int32_t(std::lround(C.x)), int32_t(std::lround(C.y)), v);
        if (Tag[2] < 0 || (Options & kbSlideVel)) {
            if (Options & kbNoVel)
                v = FixedVelocity;
            Tag[2] = v;
        } else {
            v = Tag[2];
        }
        SwitchNote(k, v, Tag[0], Tag[1]);
        if (Options & kbNoSlideNote)
            Tag[2] = -2;
    }
}

// ---------------------------------------------------------------- TQuickMIDIKbEx

TQuickMIDIKbEx::TQuickMIDIKbEx(TComponent* AOwner) : TQuickMIDIKb(AOwner)
{
    QuickFont().SetName("P_SmallBold");
    SetColor(clWindow);
    Options = kbUseLayer | kbUseMiddleNote;
}

void TQuickMIDIKbEx::SetLayerKey(int32_t Index, int32_t Value)
{
    (Index == 0 ? FLayerMinKey : FLayerMaxKey) = ClipKey(Value);
    // A range covering the whole keyboard is stored in one form, 0 and 256. With keys 21 to 108,
    // ResetLayer's values are clipped to 21 and 108 and then end up here.
    if (FLayerMinKey <= MinKey() && FLayerMaxKey >= MaxKey) {
        FLayerMinKey = 0;
        FLayerMaxKey = 256;
    }
    Invalidate();
}

void TQuickMIDIKbEx::SetMiddleNote(int32_t Value)
{
    FMiddleNote = ClipKey(Value);
    Invalidate();
}

void TQuickMIDIKbEx::ResetLayer()
{
    SetLayerKey(0, 0);
    SetLayerKey(1, 256);
    DoLayerChange();
}

void TQuickMIDIKbEx::DoLayerChange()
{
    if (OnLayerChange)
        OnLayerChange(*this);
}

int32_t TQuickMIDIKbEx::ListKeyAt(int32_t X, int32_t Y, bool Across) const
{
    int32_t v;
    if (!FBmpList)
        return MinKey();
    if (FBmpList->Vertical())
        return FBmpList->GetKeyAt(X + YOfs, Y - XOfs, v);
    // From the strip the depth is taken as 0, the inner edge, where black keys can be picked as
    // well as white ones. The result is not clamped to the keyboard's range; SetLayerKey and
    // SetMiddleNote clip it.
    return FBmpList->GetKeyAt(X + XOfs, Across ? Y - YOfs : 0, v);
}

void TQuickMIDIKbEx::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    const bool Vertical = FBmpList && FBmpList->Vertical();
    const bool Middle = Options & kbUseMiddleNote;
    // The right button joins in here only while it is not needed for setting the middle note.
    if (Button == TMouseButton::mbLeft || (Button == TMouseButton::mbRight && !Middle)) {
        const bool Modified = Shift & (ssAlt | ssCtrl);
        // A plain press on the keys plays; with Alt or Ctrl the keys act like the strip.
        if (!Modified && (Vertical ? X >= YOfs : Y >= YOfs)) {
            TQuickMIDIKb::MouseDown(Button, Shift, X, Y);
            return;
        }
        if (Options & kbUseLayer) {
            if (Shift & ssAlt) {
                ResetLayer();
                SetCaptureControl(nullptr);
                return;
            }
            const int32_t h = ListKeyAt(X, Y, false);
            if (HasLayer() && !(Shift & (ssCtrl | ssDouble)) && Button != TMouseButton::mbRight) {
                // A plain press on an existing layer drags its nearer end, and HitX1 keeps the
                // other. For a layer of 40 to 60, a press at 45 holds 60 and moves the lower end.
                HitX1 = std::abs(h - FLayerMinKey) < std::abs(h - FLayerMaxKey) ? FLayerMaxKey : FLayerMinKey;
            } else {
                HitX1 = h;
                SetQuickCapture(*this);
            }
            // Differs from any key at 0 or above, so the MouseMove below applies the range at
            // once.
            HitX2 = -1;
            CurrentAction = kaLayerDrag;
            MouseMove(Shift, X, Y);
            // CurrentAction is already kaLayerDrag, so the inherited code does its general press
            // handling but plays no note.
            TQuickMIDIKb::MouseDown(Button, Shift, X, Y);
            return;
        }
    }
    if (Middle) {
        SetMiddleNote(ListKeyAt(X, Y, true));
        DoLayerChange();
        SetCaptureControl(nullptr);
    } else {
        TQuickMIDIKb::MouseDown(Button, Shift, X, Y);
    }
}

void TQuickMIDIKbEx::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    if (CurrentAction != kaLayerDrag) {
        TQuickMIDIKb::MouseMove(Shift, X, Y);
        return;
    }
    const int32_t k = ListKeyAt(X, Y, false);
    ScrollKeyIntoView(k);
    // Moves within the same key do not raise OnLayerChange again.
    if (k == HitX2)
        return;
    HitX2 = k;
    // Taking the smaller and larger key lets the drag cross the fixed end: with 60 fixed, moving
    // to 70 gives 60 to 70.
    SetLayerKey(0, std::min(k, HitX1));
    SetLayerKey(1, std::max(HitX1, HitX2));
    DoLayerChange();
}

void TQuickMIDIKbEx::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    TQuickMIDIKb::MouseUp(Button, Shift, X, Y);
    ReleaseQuickCapture(*this);
}

void TQuickMIDIKbEx::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!FBmpList || !DIB)
        return;
    const bool Vertical = FBmpList->Vertical();
    const uint32_t Back = OpaqueFromTColor(ColorToRGB(Color()));
    constexpr uint32_t Black = 0xFF000000;
    // The strip stops one pixel short of the keys, leaving room for the dividing line.
    const TRect G = Vertical ? TRect{0, 0, YOfs - 1, Height()} : TRect{0, 0, Width(), YOfs - 1};
    DIB->FillRect(G, Back, 256);
    if (HasLayer()) {
        TRect Lo, B;
        GetKeyRect(FLayerMinKey, Lo);
        GetKeyRect(FLayerMaxKey, B);
        // A coordinate of -1 puts that side of the frame outside the control. When vertical,
        // higher keys lie further up, so the top comes from the upper key and the bottom from the
        // lower one.
        B = Vertical ? TRect{-1, B.Top - 1, YOfs + 1, Lo.Bottom} : TRect{Lo.Left - 1, -1, B.Right, YOfs};
        DIB->FramedRect(B, Black, OpaqueFromTColor(MixColors(ColorToRGB(Color()), 0x3D98FF, 128)), 256, 1);
    }
    if (Options & kbUseMiddleNote) {
        TRect M;
        GetKeyRect(FMiddleNote, M);
        M = Vertical ? TRect{-1, M.Top - 1, G.Right + 1, M.Bottom} : TRect{M.Left - 1, -1, M.Right, YOfs};
        DIB->FramedRect(M, Black, 0xFFFF983D, 256, 1);
    }
    if (!Vertical) {
        // Starts at octave 0 even if that is scrolled out of view, which keeps i equal to the
        // octave: key 60 stands under C5. The width test prevents an endless loop.
        for (int32_t x = -XOfs, i = 0; x < Width() && FBmpList->DefaultWidth > 0; x += FBmpList->DefaultWidth, ++i) {
            DIB->FillRect({x - 1, G.Top, x, G.Bottom}, Black, 256);
            TRect T{x, G.Top, 65536, G.Bottom};
            DIB->DrawText(QuickFont(), u"C" + Utf8ToUtf16(std::to_string(i)), T, 0x8020, Black, 256);
        }
        DIB->FillRect({0, YOfs - 1, Width(), YOfs}, Black, 256);
    }
    // The keys are painted last and cover whatever part of the frames reaches into them.
    TQuickMIDIKb_Visual::Paint();
}
