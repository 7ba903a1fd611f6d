/*
 * Turns computer keys into notes and routes these, together with notes arriving on MIDI channels,
 * to whatever their channel number stands for. A key message becomes up to four notes through
 * TypingKeyMap and TypingOctave, and TypedKeyCount holds how many keys keep a note down.
 * PlayTypedNote then tests tap tempo, the channel roles and last the selected channel, in that
 * order, and the first taker ends the search. The live key zone and its launch flags persist
 * between notes, so control keys pressed earlier shape later clip launches.
 */
#include "engine/channels/TypedNotes.h"

#include "Units/base/QuickRegIniFile.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/KeyCommandLinks.h"
#include "engine/channels/KeyboardNotes.h"
#include "engine/channels/NoteNames.h"
#include "engine/channels/OutputPosition.h"
#include "engine/channels/PositionCommands.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"

#include <charconv>
#include <cstdlib>

namespace {

constexpr char16_t SettingsKey[] = u"Software\\Quorvane\\Velvona 12";
constexpr char16_t SettingsSection[] = u"General\\TamborelMainForm";  // the main window's options
constexpr char16_t TypingOctaveValue[] = u"KbRoot";
constexpr int32_t TypedVelocity = 100;
constexpr int32_t TypedHighestNote = 127;

// White keys count 0..6 within the octave, black keys -1..-5.
constexpr int32_t WhiteKeyT[12] = {0, -1, 1, -2, 2, 3, -3, 4, -4, 5, -5, 6};
// The omni, marker and mute roles ignore lower notes and count their octaves from here.
constexpr int32_t RoleFirstNote = 48;

// Black keys of the marker channel.
enum : int32_t {
    MarkerPrev = 49, MarkerNext = 51, MarkerPrevSelect = 54, MarkerNextSelect = 56, MarkerClearSel = 58,
    MarkerBarBack = 61, MarkerBarOn = 63, MarkerAdd = 66, MarkerLiveSelect = 68, MarkerClearSel2 = 70,
};
constexpr int32_t MuteUnmuteAll = 49;

// Control keys of the live channel.
enum : int32_t {
    // The order is relied on: notes from LiveFlags1 (125) to 127 index LiveFlagBits by their
    // distance from LiveFlags1, so a live note must not exceed 127.
    LiveRowDown = 120, LiveRowUp, LiveColDown, LiveColUp, LiveBigStepToggle, LiveFlags1, LiveFlags2, LiveFlags3,
};
constexpr int32_t LiveFlagBits[3] = {0x80, 0x180, 0x08};
constexpr int32_t MaxLiveRowOffset = 199;
constexpr int32_t LiveLaunchOn = 3, LiveLaunchOff = 3 + 32;

void AppendNumber(std::u16string& Text, int32_t Value)
{
    // The longest value, -2147483648, takes 11 characters, and no terminator is needed because the
    // end pointer gives the length.
    char Digits[12];
    char* End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
    Text.append(Digits, End);
}

// Built in one string: every played note shows it.
std::u16string NoteHint(int32_t Note, int32_t Velocity)
{
    // Rounds down for negative notes too: -1 gives octave -1 and name index 11, where plain
    // division would give octave 0 and index -1.
    const int32_t Octave = Note >= 0 ? Note / 12 : (Note - 11) / 12;
    std::u16string Text;
    Text.reserve(48);
    Text += Velocity > 0 ? u"^lNote on: " : u"^lNote off: ";
    Text += NoteNames[Note - Octave * 12];
    AppendNumber(Text, Octave);
    Text += u" / velocity: ";
    AppendNumber(Text, std::abs(Velocity));
    return Text;
}

} // namespace

TTypedNotes::TTypedNotes(TChannelRack& Rack, TKeyboardNotes& Keys, TPositionCommands& Positions,
                         TKeyCommandLinks& Links, TMillisecondClock& Clock)
    : FRack(Rack), FKeys(Keys), FPositions(Positions), FLinks(Links), FClock(Clock)
{
}

void TTypedNotes::LoadTypingKeyboardLayout(const std::u16string& LayoutName)
{
    // The leading :: picks the free function; without it the name would resolve to this method.
    TypingKeyMap = ::LoadTypingKeyboardLayout(LayoutName);
}

void TTypedNotes::SetTypingOctave(int32_t Value)
{
    TypingOctave = Value;
    TQuickRegIniFile Settings(SettingsKey);
    Settings.WriteInteger(SettingsSection, TypingOctaveValue, Value);
}

void TTypedNotes::PlayTimed(int32_t Note, int32_t Velocity)
{
    // Recording stamps typed notes with the moment of the key message.
    TSongState& Song = FRack.Song;
    // The stamp is set only while the note is being routed and is reset afterwards, so later
    // events do not inherit the time of this key.
    Song.MIDIMessageTimeMS = FClock.NowMS();
    PlayTypedNote(Note, Velocity, 0);
    Song.MIDIMessageTimeMS.reset();
}

bool TTypedNotes::TypedKeyDown(uint32_t KeyData)
{
    // The mask keeps nine bits, including the extended-key flag in bit 24. An extended key
    // therefore lands at 254 or above and is refused, while scan code 16 becomes index 14.
    const int32_t Scan = int32_t((KeyData >> 16) & 0x1FF) - FirstTypingScanCode;
    if (Scan < 0 || Scan >= TypingKeyCount)
        return false;
    bool Mapped = false;
    for (const int8_t Entry : TypingKeyMap[size_t(Scan)]) {
        // Set before the checks below, so a "LOCK" entry, an auto-repeat or a note out of range
        // still makes the caller swallow the key.
        Mapped |= Entry != TypingKeyFree;
        const int32_t Note = Entry + 12 * TypingOctave;
        if (Entry < 0 || Note < 0 || Note > TypedHighestNote || (KeyData & KeyDataAutoRepeat))
            continue;
        // Another key already holds this note: it is ended first so that it sounds anew, and the
        // count then rises to cover both keys.
        if (TypedKeyCount[size_t(Note)] > 0)
            PlayTimed(Note, -TypedVelocity);
        PlayTimed(Note, TypedVelocity);
        ++TypedKeyCount[size_t(Note)];
    }
    return Mapped;
}

bool TTypedNotes::TypedKeyUp(uint32_t KeyData)
{
    const int32_t Scan = int32_t((KeyData >> 16) & 0x1FF) - FirstTypingScanCode;
    if (Scan < 0 || Scan >= TypingKeyCount)
        return false;
    bool Ended = false;
    for (const int8_t Entry : TypingKeyMap[size_t(Scan)]) {
        const int32_t Note = Entry + 12 * TypingOctave;
        if (Entry < 0 || Note < 0 || Note > TypedHighestNote || TypedKeyCount[size_t(Note)] <= 0)
            continue;
        // Only the last key releases the note. With two keys on note 60 the first release takes
        // the count from 2 to 1 silently, and the second sends the note-off.
        if (--TypedKeyCount[size_t(Note)] == 0) {
            PlayTimed(Note, -TypedVelocity);
            Ended = true;
        }
    }
    return Ended;
}

TPublicChannel* TTypedNotes::ChannelAt(int32_t Index) const
{
    return Index >= 0 && Index < FRack.ChanList.Count() ? FRack.ChanList.GetChannel(Index) : nullptr;
}

TPublicChannel* TTypedNotes::SelectedChannelFor(int32_t MIDIChan) const
{
    TPublicChannel* Last = nullptr;
    int32_t Seen = 0;
    for (int32_t I = 0; I < FRack.ChanList.Count(); ++I) {
        TPublicChannel* C = FRack.ChanList.GetChannel(I);
        if (!C->Selected)
            continue;
        // With channels 1, 4 and 6 selected, MIDI channel 1 gets channel 4 and MIDI channel 5
        // falls back to 6. Without a selection the result is null and the note is dropped.
        if (Seen++ == MIDIChan)
            return C;
        Last = C;
    }
    return Last;
}

void TTypedNotes::PlayTypedNote(int32_t Note, int32_t Velocity, int32_t MIDIChan)
{
    const bool On = Velocity > 0;
    FLinks.ShowHint(NoteHint(Note, Velocity));
    // While tap tempo has the focus no note goes further; note-offs are swallowed as well.
    if (FLinks.TapTempoFocused()) {
        if (On)
            FLinks.TapTempo();
        return;
    }
    // If two roles share a MIDI channel, the earlier test wins. An unset role is -1 and matches no
    // channel counted from 0.
    if (MIDIChan == Roles.MultiChanSelect) {
        OmniNote(Note, Velocity);
        return;
    }
    if (MIDIChan == Roles.PLMarkerChanSelect) {
        if (!FLinks.Busy())
            MarkerNote(Note, On);
        return;
    }
    // The one role that can decline: a note LiveNote refuses goes on to the mute test and the
    // selected channel.
    if (MIDIChan == Roles.PLLiveChanSelect && LiveNote(Note, On))
        return;
    if (MIDIChan == Roles.MuteChanSelect) {
        if ((On || Roles.MuteRelBox) && Note >= RoleFirstNote)
            MuteNote(Note);
        return;
    }
    if (TPublicChannel* C = SelectedChannelFor(MIDIChan))
        FKeys.MIDINoteOn(*C, Note, Velocity);
}

void TTypedNotes::OmniNote(int32_t Note, int32_t Velocity)
{
    if (Note < RoleFirstNote)
        return;
    const int32_t White = WhiteKeyT[(Note - RoleFirstNote) % 12];
    if (White < 0)
        return;
    // White keys number the channels across octaves: note 62 is channel 1 and note 60 is 7 * 1 + 0
    // = 7. The key picks only the channel, which is played at the fixed note 60.
    if (TPublicChannel* C = ChannelAt(7 * ((Note - RoleFirstNote) / 12) + White))
        FKeys.MIDINoteOn(*C, 60, Velocity);
}

void TTypedNotes::MarkerNote(int32_t Note, bool On)
{
    if (Note < RoleFirstNote)
        return;
    const int32_t White = WhiteKeyT[(Note - RoleFirstNote) % 12];
    if (White >= 0) {
        if (On)
            FPositions.JumpToMarkerIndex(7 * ((Note - RoleFirstNote) / 12) + White);
        return;
    }
    // Handled before the test for note-offs because the release has to be passed on too.
    if (Note == MarkerLiveSelect) {
        FLinks.LiveSelectAtCursor(!On);
        return;
    }
    if (!On)
        return;
    switch (Note) {
    case MarkerPrev: FPositions.JumpToMarker(-1, false); break;
    case MarkerNext: FPositions.JumpToMarker(1, false); break;
    case MarkerPrevSelect: FPositions.JumpToMarker(-1, true); break;
    case MarkerNextSelect: FPositions.JumpToMarker(1, true); break;
    case MarkerClearSel:
    case MarkerClearSel2: FLinks.ClearEditorSelection(); break;
    case MarkerBarBack: FPositions.MoveSongPosByBars(-1); break;
    case MarkerBarOn: FPositions.MoveSongPosByBars(1); break;
    case MarkerAdd: FLinks.AddTimeMarkerAtPos(); break;
    default: break;
    }
}

bool TTypedNotes::LiveNote(int32_t Note, bool On)
{
    if (Note >= LiveRowDown) {
        if (Note >= LiveFlags1) {
            // The flag keys work like held modifiers: pressing sets their bits, releasing clears
            // them, and clips triggered in between carry them.
            const int32_t Bits = LiveFlagBits[Note - LiveFlags1];
            LiveLaunchFlags = On ? LiveLaunchFlags | Bits : LiveLaunchFlags & ~Bits;
            return true;
        }
        if (!On)
            return true;
        // Big steps move the zone by 10 rows or 12 columns, a whole octave of keys.
        const int32_t RowStep = LiveBigSteps ? 10 : 1, ColStep = LiveBigSteps ? 12 : 1;
        switch (Note) {
        case LiveRowDown: LiveRowOffset = std::max(LiveRowOffset - RowStep, 0); break;
        case LiveRowUp: LiveRowOffset = std::min(LiveRowOffset + RowStep, MaxLiveRowOffset); break;
        case LiveColDown: LiveColOffset = std::max(LiveColOffset - ColStep, 0); break;
        case LiveColUp: LiveColOffset += ColStep; break;
        // Changing the step size leaves the offsets alone, so the zone is not shown again.
        default: LiveBigSteps = !LiveBigSteps; return true;
        }
        FLinks.ShowLiveKeyZone(LiveColOffset, LiveColOffset + 12, LiveRowOffset + 1, LiveRowOffset + 11);
        return true;
    }
    if (!FLinks.LiveModeRunning())
        return false;
    // The octave picks the track and the key within it the column: note 62 with row offset 3 and
    // column offset 12 gives 5 + 3 + 1 = 9 and 2 + 12 = 14.
    FLinks.TriggerLiveTrackClip(Note / 12 + LiveRowOffset + 1, Note % 12 + LiveColOffset,
                                (On ? LiveLaunchOn : LiveLaunchOff) | LiveLaunchFlags, -1.0);
    return true;
}

void TTypedNotes::MuteNote(int32_t Note)
{
    const int32_t Octave = (Note - RoleFirstNote) / 12;
    const int32_t Key = WhiteKeyT[(Note - RoleFirstNote) % 12];
    // Taken out before the numbering below, which would give it 5 * 0 + 1 - 2 = -1. Note 51 then
    // gives 0, note 54 gives 1, and note 61 in the next octave gives 4.
    if (Note == MuteUnmuteAll) {
        FLinks.UnmuteAllChannels();
        FLinks.ShowHint(u"All channels unmuted");
        return;
    }
    // The black keys after note 49 number the channels 0, 1, 2, ... in order.
    const int32_t Channel = Key < 0 ? 5 * Octave - Key - 2 : 7 * Octave + Key;
    if (!ChannelAt(Channel))
        return;
    if (Key < 0)
        FLinks.SoloChannel(Channel);
    else
        FLinks.ToggleChannelMute(Channel);
}

void TTypedNotes::HoldFromController(int32_t Value, int32_t MIDIChan)
{
    // In step edit the pedal moves the position once per press; its release is swallowed and does
    // not reach a channel as a hold.
    if (FPositions.StepEditMode()) {
        if (Value > 0)
            FPositions.AdvanceStepEditPos(1, true);
        return;
    }
    if (TPublicChannel* C = SelectedChannelFor(MIDIChan))
        FKeys.MIDIHold(*C, Value);
}
