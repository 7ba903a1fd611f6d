#pragma once
// On-screen keyboard strips. A keyboard image list knows one octave's key geometry (twelve hot
// spots) and draws a strip by tiling the octave's picture; the keyboard controls show a range of
// keys through such a list and play notes by mouse and touch, one gesture sliding from key to
// key; the extended keyboard adds a gutter in which a key range (the layer) and a middle note
// are picked.
#include <cstdint>
#include <functional>
#include <vector>

#include "Units/base/QuickLists.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickControls.h"

class TQuickMIDIKb_Visual;

class TCustomKbDIBmpList : public TDIBmpList {
public:
    using TDIBmpList::TDIBmpList;
    TTrackBarOrientation Orientation = trHorizontal;
    bool Vertical() const { return Orientation == trVertical; }

    // The keys within the clip rectangle of the control's canvas DIB.
    virtual void DrawKeyboard(TQuickMIDIKb_Visual& Control, int32_t XOfs, int32_t YOfs, const TQuickList& PressedKeys) = 0;
    virtual void GetKeyRect(int32_t KeyNum, int32_t XOfs, int32_t YOfs, TRect& R) const = 0;
    // The key at a point, -1 left of (or, vertically, below) the strip; Velocity from how deep
    // into the key the point lies, 0..128.
    virtual int32_t GetKeyAt(int32_t x, int32_t y, int32_t& Velocity) const = 0;
};

class TKbDIBmpList : public TCustomKbDIBmpList {
public:
    using TCustomKbDIBmpList::TCustomKbDIBmpList;

    // Per semitone (C = 0 .. B = 11) within one octave image, depth from 0.
    TRect KeyRectT[12] = {};

    // All in horizontal terms (x along the keys, y into them); a bottom of -1 is the full depth.
    void SetKeyRect(int32_t Index, TRect R);
    void SetHotSpots_Uniform(int32_t ItemWidth);
    void SetHotSpots_List(int32_t WhiteWidth, int32_t BlackWidth, int32_t BlackHeight, const int32_t (&BlackX)[5]);
    void SetHotSpots_Classic(int32_t WhiteWidth, int32_t BlackWidth, int32_t BlackHeight, int32_t BlackOfs,
                             int32_t BlackSpread);
    void SetHotSpots_Sliced(int32_t WhiteWidth, int32_t BlackWidth, int32_t BlackHeight, int32_t BlackOfs);

    void DrawKeyboard(TQuickMIDIKb_Visual& Control, int32_t XOfs, int32_t YOfs, const TQuickList& PressedKeys) override;
    void GetKeyRect(int32_t KeyNum, int32_t XOfs, int32_t YOfs, TRect& R) const override;
    int32_t GetKeyAt(int32_t x, int32_t y, int32_t& Velocity) const override;
    // Key KeyNum copied from image ImageIndex; a white key's black neighbours stay as they are.
    void DrawPressedKey(HDC DC, int32_t Key, int32_t XOfs, int32_t YOfs, int32_t ImageIndex) const;
};

using TKbNoteEvent = std::function<void(TObject& Sender, int32_t Note, int32_t Velocity)>;
using TKbLayerEvent = std::function<void(TObject& Sender)>;

enum TMIDIKbOption : uint32_t {
    kbUseLayer = 0x1,
    kbUseMiddleNote = 0x2,
    kbStayDown = 0x4,
    kbMono = 0x8,
    kbOffAfterOn = 0x10,
    kbSlideVel = 0x20,
    kbNoSlideNote = 0x40,
    kbNoVel = 0x80,
    kbWhiteNoteLabel = 0x100,
    kbSeparators = 0x200,
};
using TMIDIKbOptions = uint32_t;

class TQuickMIDIKb_Visual : public TQuickGraphicControl {
public:
    explicit TQuickMIDIKb_Visual(TComponent* AOwner);

    TCustomKbDIBmpList* KbBmpList() const { return FBmpList; }
    virtual void SetKbBmpList(TCustomKbDIBmpList* Value);
    int32_t MinKey() const { return FMinKey; }
    void SetMinKey(int32_t Value);
    int32_t MaxKey = 127;
    uint32_t Flags = 0; // kept for stored forms; it does nothing

    int32_t XOfs = 0; // horizontally the strip coordinate of the left edge
    int32_t YOfs = 0; // the gutter's depth
    void SetXOfs(int32_t x);

    // Held to MinKey..MaxKey: a point off the strip gives MinKey.
    int32_t GetKeyAt(int32_t x, int32_t y, int32_t& Velocity) const;
    void GetKeyRect(int32_t KeyNum, TRect& R) const;
    void InvalidateKey(int32_t KeyNum);

    // Entries: the key in the low 16 bits, further presses above.
    TQuickList PressedKeys;
    void PressKey(int32_t KeyNum);
    void ReleaseKey(int32_t KeyNum);
    bool IsKeyPressed(int32_t KeyNum) const;
    void ReleaseAllKeys();

protected:
    void Paint() override;
    void ChangeScale(int32_t M, int32_t D) override;
    bool InRange(int32_t KeyNum) const;
    int32_t HitVelocity = -1;
    TCustomKbDIBmpList* FBmpList = nullptr;

private:
    int32_t FMinKey = 0;
    int32_t PressedIndex(int32_t KeyNum) const;
};

class TQuickMIDIKb : public TQuickMIDIKb_Visual {
public:
    explicit TQuickMIDIKb(TComponent* AOwner);

    TKbNoteEvent OnNoteOn, OnNoteOff;
    TMIDIKbOptions Options = 0;

    int32_t ClipKey(int32_t Value) const;
    void ScrollKeyIntoView(int32_t Value);
    // Moves one gesture from key Cur to Key (-1: no key), with Held the key kbMono keeps.
    void SwitchNote(int32_t Key, int32_t Velocity, int32_t& Cur, int32_t& Held);

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoTouch() override;

    enum : int32_t { kaIdle = 0, kaLayerDrag = 20, kaPlaying = 30, kaStopped = 31 };
    int32_t CurrentAction = kaIdle;

private:
    int32_t FPressedKey = -1;    // -2: back on kbMono's held key
    int32_t FOldPressedKey = -1; // kbMono's held key
    void NoteOff(int32_t& Key);
};

class TQuickMIDIKbEx : public TQuickMIDIKb {
public:
    explicit TQuickMIDIKbEx(TComponent* AOwner);

    int32_t LayerMinKey() const { return FLayerMinKey; }
    int32_t LayerMaxKey() const { return FLayerMaxKey; }
    // Index 0 the lower end, 1 the upper; a layer covering every key is stored as 0..256.
    void SetLayerKey(int32_t Index, int32_t Value);
    int32_t MiddleNote() const { return FMiddleNote; }
    void SetMiddleNote(int32_t Value);
    int32_t GutterSize() const { return YOfs; }
    void SetGutterSize(int32_t Value) { YOfs = Value; }
    TKbLayerEvent OnLayerChange;

    void ResetLayer();
    bool HasLayer() const { return MinKey() < FLayerMinKey || FLayerMaxKey < MaxKey; }
    bool KeyInLayer(int32_t KeyNum) const { return FLayerMinKey <= KeyNum && KeyNum <= FLayerMaxKey; }
    bool IsKeyMiddle(int32_t KeyNum) const { return KeyNum == FMiddleNote && (Options & kbUseMiddleNote); }
    void DoLayerChange();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    int32_t HitX1 = 0, HitX2 = -1;
    int32_t FLayerMinKey = 0, FLayerMaxKey = 256;
    int32_t FMiddleNote = 60;
    // The list's key at a point of the control, without the key range.
    int32_t ListKeyAt(int32_t X, int32_t Y, bool Across) const;
};
