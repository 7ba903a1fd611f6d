/*
 * Describes the range, default, item count and name of the control behind an event ID.
 * ChannelEventControl sends envelope items to their own table and looks up the others by binary
 * search, then adapts a copy to the channel. GlobalEventControl does the same for the song-wide
 * IDs with fixed values, and TakeEventRange loads such a description into a selector. The tables
 * are constant, so every adjustment is made on the caller's TEventControl.
 */
#include "engine/channels/EventControls.h"

#include "Units/controls/CommonQuickControls_Selector.h"
#include "engine/channels/ChannelKinds.h"

#include <algorithm>
#include <array>

namespace {

// One row of the lookup table. The numbers in a control are minimum, maximum, default and item
// count. A count of 0 means a plain range; otherwise the values run from 0 to the count minus 1,
// as in {0, 7, 0, 8} for eight filter types.
struct TItemControl {
    int32_t Item;
    TEventControl Control;
};

// Sorted by item. Names are the controls' hints without their codes; where a control has no
// hint of its own, what it controls.
constexpr std::array ChannelControls{
    TItemControl{CI_Vol, {0, 12800, 10000, 0, u"Channel volume"}},
    TItemControl{CI_Pan, {0, 12800, 6400, 0, u"Channel panning"}},
    TItemControl{CI_FCut, {0, 256, 256, 0, u"Фильтр частот (модуляция X)"}},
    TItemControl{CI_FRes, {0, 256, 0, 0, u"Фильтр полосы пропускания (модуляция Y)"}},
    TItemControl{CI_Pitch, {-200, 200, 0, 0, u"Channel pitch"}},
    TItemControl{CI_FType, {0, 7, 0, 8, u"Filter type"}},
    TItemControl{CI_PortaTime, {0, 1660, 820, 0, u"Portamento time"}},
    TItemControl{CI_Enabled, {0, 1, 1, 0, u"Mute / solo"}},
    TItemControl{CI_FXTrack, {0, 103, 0, 0, u"Цель микшер канала"}},
    TItemControl{CI_GateTime, {450, 1447, 1447, 0, u"Gate"}},
    TItemControl{CI_LayerFade, {0, 256, 0, 0, u"Layer crossfade"}},
    TItemControl{CI_ShiftTime, {0, 1024, 0, 0, u"Time shift"}},
    TItemControl{CI_SwingMix, {0, 128, 128, 0, u"Swing mix"}},
    TItemControl{CI_OfsPan, {-6400, 6400, 0, 0, u"Panning offset"}},
    TItemControl{CI_OfsVol, {0, 25600, 12800, 0, u"Volume multiplier"}},
    TItemControl{CI_OfsPitch, {-1200, 1200, 0, 0, u"Pitch offset"}},
    TItemControl{CI_OfsFCut, {-256, 256, 0, 0, u"Cut-off offset"}},
    TItemControl{CI_OfsFRes, {-256, 256, 0, 0, u"Resonance offset"}},
    TItemControl{259, {-12, 12, -12, 0, u"Osc 1 coarse"}},
    TItemControl{260, {-12, 12, 0, 0, u"Osc 2 coarse"}},
    TItemControl{261, {-128, 128, 0, 0, u"Osc 1 fine"}},
    TItemControl{262, {-128, 128, 0, 0, u"Osc 2 fine"}},
    TItemControl{263, {0, 256, 128, 0, u"Osc 1 pulse width"}},
    TItemControl{264, {0, 256, 128, 0, u"Osc 2 pulse width"}},
    TItemControl{265, {0, 1, 0, 2, u"Osc sync"}},
    TItemControl{267, {0, 4, 0, 5, u"Osc 1 shape"}},
    TItemControl{268, {0, 4, 3, 5, u"Osc 2 shape"}},
    TItemControl{269, {0, 4, 1, 5, u"Filter type"}},
    TItemControl{270, {0, 256, 128, 0, u"Osc mix"}},
    TItemControl{271, {0, 1, 0, 2, u"Distortion type"}},
    TItemControl{272, {0, 128, 0, 0, u"Distortion amount"}},
    TItemControl{273, {0, 10, 5, 0, u"Distortion threshold"}},
    TItemControl{274, {0, 256, 64, 0, u"Filter cut-off"}},
    TItemControl{275, {0, 256, 64, 0, u"Filter resonance"}},
    TItemControl{276, {0, 256, 128, 0, u"Filter envelope amount"}},
    TItemControl{277, {0, 256, 0, 0, u"LFO amount"}},
    TItemControl{278, {0, 100, 0, 0, u"LFO speed"}},
    TItemControl{279, {0, 3, 2, 4, u"LFO target"}},
    TItemControl{280, {0, 9, 0, 10, u"LFO shape"}},
    TItemControl{285, {0, 256, 0, 0, u"FM amount"}},
    TItemControl{286, {0, 256, 0, 0, u"Ring modulation"}},
    TItemControl{287, {0, 100, 25, 0, u"Attack"}},
    TItemControl{288, {0, 100, 0, 0, u"Decay"}},
    TItemControl{289, {0, 100, 0, 0, u"Release"}},
    TItemControl{290, {0, 100, 0, 0, u"Sustain"}},
    TItemControl{291, {0, 100, 0, 0, u"Sustain level"}},
    TItemControl{512, {0, 25600, 0, 0, u"Echo feedback"}},
    TItemControl{513, {0, 25600, 12800, 0, u"Echo panning"}},
    TItemControl{514, {-1200, 1200, 0, 0, u"Echo pitch"}},
    TItemControl{515, {1, 10, 4, 0, u"Number of echoes"}},
    TItemControl{516, {0, 384, 144, 0, u"Echo time"}},
    TItemControl{517, {0, 256, 128, 0, u"Echo resonance offset"}},
    TItemControl{518, {0, 256, 128, 0, u"Echo cut-off offset"}},
    TItemControl{CI_ArpDir, {0, 5, 0, 6, u"Arpeggio direction"}},
    TItemControl{CI_ArpRange, {0, 6, 1, 0, u"Arpeggio range"}},
    TItemControl{CI_ArpChord, {0, ChordSelectorFixedItems - 1, 2, ChordSelectorFixedItems, u"Arpeggio chord"}},
    TItemControl{CI_ArpTime, {450, 1447, 1024, 0, u"Arpeggio time"}},
    TItemControl{CI_ArpGate, {0, 48, 48, 0, u"Arpeggio gate"}},
    TItemControl{CI_ArpRepeat, {1, 6, 1, 0, u"Arpeggio repeat"}},
    TItemControl{CI_Track + 0, {-256, 256, 0, 0, u"Tracking to panning"}},
    TItemControl{CI_Track + 1, {-256, 256, 0, 0, u"Tracking to cut-off"}},
    TItemControl{CI_Track + 2, {-256, 256, 0, 0, u"Tracking to resonance"}},
    TItemControl{CI_Track + 16, {-256, 256, 0, 0, u"Tracking to panning"}},
    TItemControl{CI_Track + 17, {-256, 256, 0, 0, u"Tracking to cut-off"}},
    TItemControl{CI_Track + 18, {-256, 256, 0, 0, u"Tracking to resonance"}},
    TItemControl{CI_ACLFO + 0, {512, 65536, 40000, 0, u"LFO speed"}},
    TItemControl{CI_ACLFO + 1, {-128, 128, 0, 0, u"LFO tension"}},
    TItemControl{CI_ACLFO + 2, {-128, 128, 0, 0, u"LFO skew"}},
    TItemControl{CI_ACLFO + 3, {-112, 112, 0, 0, u"LFO pulse width"}},
    TItemControl{CI_ACLFO + 4, {-128, 128, 0, 0, u"LFO level"}},
};

// Envelope fields 2..16 of one target.
constexpr std::array<TEventControl, 15> EnvelopeControls{{
    {100, 65536, 100, 0, u"Delay time"},
    {100, 65536, 20000, 0, u"Attack time"},
    {100, 65536, 20000, 0, u"Hold time"},
    {100, 65536, 30000, 0, u"Decay time"},
    {0, 128, 50, 0, u"Sustain level"},
    {100, 65536, 20000, 0, u"Release time"},
    {-128, 128, 0, 0, u"Amount"},
    {100, 65536, 100, 0, u"LFO delay"},
    {100, 65536, 20000, 0, u"LFO attack"},
    {-128, 128, 0, 0, u"LFO amount"},
    {200, 65536, 32950, 0, u"LFO speed"},
    {0, 2, 0, 3, u"LFO shape"},
    {-128, 128, 0, 0, u"Attack tension"},
    {-128, 128, 0, 0, u"Decay tension"},
    {-128, 128, 0, 0, u"Release tension"},
}};

// Field numbers within one target. The table starts at field 2, so field 8 is row 6, "Amount", and
// field 16 is row 14, "Release tension". Inserting a row means moving these numbers as well.
constexpr int32_t EnvFirstField = 2, EnvAmountField = 8, EnvLFOAmountField = 11, EnvReleaseTensionField = 16;

// Fills C and returns true only for a known target and field; otherwise C keeps what it held.
bool EnvelopeControl(int32_t Item, TEventControl& C)
{
    // Each target takes a block of 256 items, with the field in the low byte. CI_Env + 0x108 is
    // target 1, field 8. Taking the field straight from Item works only while the low byte of
    // CI_Env is 0.
    const int32_t Target = (Item - CI_Env) >> 8, Field = Item & 0xFF;
    // The limit of 4 also protects the range table of EnvelopeAmountRange, which has five entries.
    // The caller has already excluded items below CI_Env, so Target is not negative.
    if (Target > 4 || Field < EnvFirstField || Field >= EnvFirstField + int32_t(EnvelopeControls.size()))
        return false;
    C = EnvelopeControls[size_t(Field - EnvFirstField)];
    // The rows hold -128..128 for both amounts, but the real limits depend on the target: 64 each
    // way for target 0 and 2400 for target 4.
    if (Field == EnvAmountField || Field == EnvLFOAmountField) {
        C.Max = EnvelopeAmountRange(Target);
        C.Min = -C.Max;
    }
    // Target 1 alone starts with a bent release; the other targets keep the table's default of 0.
    if (Field == EnvReleaseTensionField && Target == 1)
        C.Default = -101;
    return true;
}

} // namespace

int32_t EnvelopeAmountRange(int32_t Target)
{
    // One limit per target, used with both signs. Target must be 0..4, as the index is not checked
    // here. A new target needs an entry here and a higher limit in EnvelopeControl.
    constexpr int32_t Ranges[] = {64, 128, 128, 128, 2400};
    return Ranges[Target];
}

bool ChannelEventControl(int32_t Item, int32_t ChanType, int32_t PitchRange, int32_t ChordCount, TEventControl& C)
{
    // Envelope items are answered first, the same for every channel type, and never reach the
    // table below.
    if (Item >= CI_Env && Item <= CI_EnvEnd)
        return EnvelopeControl(Item, C);
    // The binary search depends on the table's order; a row added out of place could make its own
    // item or others impossible to find.
    const auto It = std::lower_bound(ChannelControls.begin(), ChannelControls.end(), Item,
                                     [](const TItemControl& E, int32_t I) { return E.Item < I; });
    // lower_bound stops at the first row not below Item, which may belong to another item. Asking
    // for 266 lands on 267, so the number has to be compared before the row is used.
    if (It == ChannelControls.end() || It->Item != Item)
        return false;
    // These five items exist only on automation clips. Other channel types get false, with C still
    // untouched.
    if (Item >= CI_ACLFO && Item <= CI_ACLFO + 4 && ChanType != ChanType_AutoClip)
        return false;
    C = It->Control;
    switch (Item) {
    case CI_Pitch:
        // The range is in hundredths of PitchRange: 12 gives -1200..1200, while the default stays
        // at 0. The limits in the table row are always replaced.
        C.Max = PitchRange * 100;
        C.Min = -C.Max;
        if (ChanType == ChanType_AutoClip)
            C.Name = u"Time stretch";
        break;
    case CI_Vol:
        if (ChanType == ChanType_AutoClip) {
            // On automation clips volume and panning act as the upper and lower output levels.
            // Their defaults move to the two ends, 12800 and 0, so an untouched clip covers the
            // full range.
            C.Default = C.Max;
            C.Name = u"Output max level";
        }
        break;
    case CI_Pan:
        if (ChanType == ChanType_AutoClip) {
            C.Default = C.Min;
            C.Name = u"Output min level";
        }
        break;
    case CI_ArpChord:
        // The channel's own chords follow the fixed ones. With three of them, the count grows by 3
        // and the maximum becomes the new count minus 1, which keeps the last chord selectable.
        C.Items += ChordCount;
        C.Max = C.Items - 1;
        break;
    }
    return true;
}

// An ID outside these four returns false and leaves C as it was. Tempo is held in thousandths, so
// its default of 140000 stands for 140.
bool GlobalEventControl(int32_t ID, TEventControl& C)
{
    switch (ID) {
    case GlobalMainVol: C = {0, 16000, 12800, 0, u"Main volume"}; return true;
    case GlobalSwing: C = {0, 128, 0, 0, u"Основной свинг"}; return true;
    case GlobalMainPitch: C = {-1200, 1200, 0, 0, u"Main pitch"}; return true;
    case GlobalTempo: C = {10000, 522000, 140000, 0, u"Tempo"}; return true;
    default: return false;
    }
}

void TakeEventRange(TCustomSelector& Control, int32_t EventID)
{
    TEventControl C;
    GlobalEventControl(EventID, C);
    // The tag keeps the event ID with the control, so the ID can be read back from it later.
    Control.Tag = EventID;
    // The limits go in before the default and the value, so both are set against the new range and
    // not the one the selector had before. For the main volume that means 0..16000 first, then
    // 12800.
    Control.SetMin(C.Min);
    Control.SetMax(C.Max);
    Control.SetDefaultValue(C.Default);
    Control.SetValue(C.Default);
}
