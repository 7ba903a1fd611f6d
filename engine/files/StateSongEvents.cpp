/*
 * Applies one song-level event of a tagged stream to the song model: version, tempo, time
 * signature, project texts, patterns, playlist, markers and controller links. A short-lived reader
 * object takes the current item from the frame reader and dispatches on its ID, and the handlers
 * convert values of older file versions on the way. What one event leaves for a later one, such as
 * the current pattern, the last playlist track or a pending marker time, lives in the read
 * context. The result therefore depends on event order: the version comes before anything
 * converted by version, and a pattern's number before its contents.
 */
#include "engine/files/StateSongEvents.h"

#include <algorithm>
#include <bit>
#include <string>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PPQRescale.h"
#include "engine/channels/SongPatterns.h"
#include "engine/files/Rtf.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateRecordMoves.h"
#include "engine/files/StateUpgradeFilters.h"
#include "engine/midi/LinkFormulas.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// Files before 8.1.0 that hold exactly this colour get DefaultClipColor instead of a darkened one;
// see ReadPatColor.
constexpr int32_t OldPatternColor = 0xC8C1B8;
constexpr int32_t OldColorDarken = -112;
constexpr int32_t MaxStepsPerBar = 64;
// Two 8-byte doubles: the creation time and the time worked.
constexpr int32_t MaxWorkTimeSize = 16;
constexpr uint32_t RtfErrorBoxFlags = 16;
constexpr int32_t MaxMarkerMode = TimeMarkerModeCount - 1;

class TSongEventReader {
public:
    // Value, Data and Size are copied from the reader here and stay fixed, so an object serves one
    // event only.
    explicit TSongEventReader(TStateReadContext& C)
        : C(C), M(C.Model), R(C.Reader), Value(int32_t(R.ItemData)), Data(R.ItemPtr()), Size(R.ItemSize)
    {
    }

    TEventResult Read()
    {
        // An ID without a case changes nothing and still returns Done, so an unknown event does
        // not stop the load.
        switch (R.ItemID) {
        case ID_Version: return ReadVersion();
        case ID_Tempo: SetTempo(Value); break;
        // Old files split the tempo over two events, and each one replaces only its own part. From
        // 125500, a whole part of 140 gives 500 + 140000 = 140500; a fraction of 250 then gives
        // 140000 + 250 = 140250. Either order ends at the same tempo.
        case ID_TempoIntOld: SetTempo(M.Song.ProjectTempo % 1000 + Value * 1000); break;
        case ID_TempoFracOld: SetTempo(M.Song.ProjectTempo / 1000 * 1000 + Value); break;
        case ID_CurrentPat: C.CurrentPat = Value; break;
        case ID_SongMode: M.Song.SongMode = Value == 1; break;
        case ID_MainSwing: M.Song.SetSwing(Value); break;
        case ID_MainPitch: M.Rack.SetMasterPitch(int16_t(Value)); break;
        case ID_MainVolOld:
            // Files before 5.3.7 store the volume in units a hundred times larger, so 80 becomes
            // 8000.
            StateSetEventValue(GlobalMainVol, C.Version() < StateVersion(5, 3, 7) ? Value * 100 : Value,
                               EV_Write | EV_UpdateControl);
            break;
        case ID_TimeSigNum: ReadTimeSigNum(); break;
        case ID_TimeSigBeat: ReadTimeSigBeat(); break;
        // Only bit 1 of the word selects the pan law: 2 and 3 give index 1, while 0 and 1 give
        // index 0.
        case ID_PanLaw: M.Settings.PanLaw = (Value >> 1) & 1; break;
        case ID_AutoPDC: M.MainWindow.SetAutoPDC(Value > 0); break;
        case ID_TruncateClipNotes: M.Settings.TruncateClipNotes = Value > 0; break;
        case ID_LiveMode: M.MainWindow.SetLiveMode(Value > 0); break;
        case ID_ShowInfo: M.Settings.ShowInfo = Value == 1; break;
        case ID_CurFilterGroup:
            // The group must be stored before the rebuild, which is what brings the filtered
            // channel list in line with it.
            M.Rack.ShownFilterGroup = Value;
            M.Rack.RebuildFilteredChanList();
            break;
        case ID_FilterGroupName: ReadFilterGroupName(); break;
        case ID_SongMarkerOld:
        case ID_SongMarkerOldDW: C.SongMarkerOld = Value; break;
        case ID_EditorSel: ReadEditorSel(); break;
        case ID_WorkTime: return ReadWorkTime();
        case ID_RackHeight: C.RackHeight = Value; break;
        case ID_Title: M.Settings.Info.Title = R.ReadString(); break;
        case ID_Genre: M.Settings.Info.Genre = R.ReadString(); break;
        case ID_Author: M.Settings.Info.Author = R.ReadString(); break;
        case ID_DataFolder:
            if (C.Version() >= StateVersion(8, 0, 0))
                M.Settings.Info.DataFolder = R.ReadString();
            break;
        case ID_Comments: M.Settings.Info.Comments = R.ReadString(); break;
        case ID_URL: M.Settings.Info.URL = R.ReadString(); break;
        case ID_CommentsRTF: ReadCommentsRTF(); break;
        // The number is capped at LastPatNum, so a too large one lands on the last pattern. The
        // pattern events that follow apply to this number until another event changes it.
        case ID_NewPat: C.CurPat = std::min(Value, LastPatNum); break;
        case ID_PatName:
            if (C.CurPat > 0)
                M.Patterns.Pattern(C.CurPat).Name = R.ReadString();
            break;
        case ID_PatColor: ReadPatColor(); break;
        case ID_PatSSBeats:
            if (C.CurPat > 0)
                M.Patterns.Pattern(C.CurPat).SSBeats = Value;
            break;
        case ID_PatSSLoop:
            if (C.CurPat > 0)
                M.Patterns.Pattern(C.CurPat).SSLoop = Value > 0;
            break;
        case ID_PatCtrlEvents: ReadPatCtrlEvents(); break;
        case ID_PatNoteEvents: ReadPatNoteEvents(); break;
        // Only kept here: the marker is added when its name event arrives, so the time has to come
        // first.
        case ID_TimeMarkerTime: C.TimeMarkerValue = Value; break;
        case ID_TimeMarkerName: ReadTimeMarker(); break;
        case ID_PLItems: ReadPLItems(); break;
        case ID_PLItemOld: ReadPLItemOld(); break;
        case ID_PLTrackInfo: return ReadPLTrackInfo();
        case ID_PLTrackName:
            // The name belongs to the track of the preceding track record; after a record with a
            // track number out of range it is dropped.
            if (C.LastPLTrack > 0)
                M.Song.PLTrackTable[size_t(C.LastPLTrack)].Name = R.ReadString();
            break;
        case ID_RecCtrlEvents: M.Song.GlobalCtrlEvents.ReadFrom(Data, Size); break;
        case ID_InitCtrlValues: ReadInitValues(); break;
        case ID_CtrlLink0:
        case ID_CtrlLink1: ReadLink(R.ItemID - ID_CtrlLink0); break;
        case ID_CtrlLinkFormula: ReadLinkFormula(); break;
        }
        return TEventResult::Done;
    }

private:
    TEventResult ReadVersion()
    {
        LoadedVersion = C.Version();
        M.Settings.AppendDebugLogLine("Loading project: version " + Utf16ToUtf8(R.VersionText));
        const int32_t Own = VersionStrToInt(ProgramVersionText);
        // Asked before anything in the model is cleared or silenced, so declining leaves the
        // controller links and sends as they were. Stop ends the walk, and LoadErrorDeclined tells
        // the caller why.
        if (Own < C.Version()) {
            const std::u16string Text =
                u"Warning|This project has been created using a more recent version of Velvona (|" + R.VersionText +
                u"|) than yours (|" + ProgramVersionText +
                u"|), and is likely not to open correctly.\r\rYou should update to the latest Velvona version.\r\r"
                u"Do you want to continue loading this project anyway?";
            if (HintMessageBox(Text, QuestionBoxFlags) == AnswerNo) {
                C.LoadError = LoadErrorDeclined;
                return TEventResult::Stop;
            }
        }
        // Only a whole project replaces the controller links; loading a smaller format keeps those
        // already present. The clearing has to happen before the link events, which append to
        // these lists.
        if (C.Format == sfProject && C.Version() > StateVersion(3, 1, 1))
            M.Controllers.ClearRemoteControlLists();
        if (C.Format == sfProject && C.Version() <= StateVersion(11, 5, 9))
            M.Engine.SilenceSendsToNewTracks(M.Rack);
        return TEventResult::Done;
    }

    void SetTempo(int32_t Tempo)
    {
        // While the host dictates the tempo, the file's value is dropped entirely, ProjectTempo
        // included.
        if (M.MainWindow.TempoFollowsHost())
            return;
        M.Song.ProjectTempo = Tempo;
        // Tempos are stored in thousandths: 140500 is passed on as 140.5.
        M.Song.SetProjectTempo(Tempo / 1000.0, false);
        M.MainWindow.ShowMainTempo(Tempo);
    }

    // A numerator or steps-per-beat of 0 would divide: such a value is ignored.
    void ReadTimeSigNum()
    {
        TSongState& Song = M.Song;
        // Before 1.4.0 the event holds steps per bar: 16 with 4 steps per beat gives 4 beats. A
        // value below one beat, such as 3 / 4, gives 0 and is ignored. StepsPerBeat is never set
        // to 0 from a file, because ReadTimeSigBeat rejects that.
        const int32_t Numerator = C.Version() < StateVersion(1, 4, 0) ? Value / Song.StepsPerBeat : Value;
        if (Numerator == 0)
            return;
        Song.BeatsPerBar = Numerator;
        C.NumeratorRead = true;
        ApplyTimeSig();
    }

    void ReadTimeSigBeat()
    {
        if (Value == 0)
            return;
        TSongState& Song = M.Song;
        Song.StepsPerBeat = Value;
        // In these versions the numerator read before counts steps, not beats. A numerator of 16
        // with 4 steps per beat becomes 4 beats. One of 6 does not divide by 4, so steps per beat
        // falls to 1 and the bar keeps 6 beats. The minimum of 1 keeps the bar from being empty.
        if (C.Version() >= StateVersion(1, 4, 0) && C.Version() < StateVersion(3, 6, 2)) {
            if (Song.BeatsPerBar % Song.StepsPerBeat != 0)
                Song.StepsPerBeat = 1;
            Song.BeatsPerBar = std::max(1, Song.BeatsPerBar / Song.StepsPerBeat);
        }
        C.StepsPerBeatRead = true;
        ApplyTimeSig();
        Song.SetProjectTempo(Song.ProjectTempo / 1000.0, false);
    }

    void ApplyTimeSig()
    {
        TSongState& Song = M.Song;
        // The limit waits until both halves have come from the file; otherwise a new numerator
        // would be judged against the steps per beat of the song before. For example, 24 beats of
        // 4 steps make 96 steps, over 64, so the bar is cut to 64 / 4 = 16 beats. With more than
        // 64 steps per beat the division gives 0, and the bar keeps one beat.
        if (C.NumeratorRead && C.StepsPerBeatRead && C.Version() < StateVersion(12, 0, 0) &&
            Song.BeatsPerBar * Song.StepsPerBeat > MaxStepsPerBar)
            Song.BeatsPerBar = std::max(1, MaxStepsPerBar / Song.StepsPerBeat);
        // Derived from the two values above, so it must follow the limit, and the PPQ call must
        // follow it.
        Song.StepsPerBar = Song.BeatsPerBar * Song.StepsPerBeat;
        (void)Song.SetProjectPPQ(Song.PPQ); // recomputes the bar and beat sizes
    }

    void ReadFilterGroupName()
    {
        // The two English default names are swapped for the program's own built-in names; other
        // names are kept as stored.
        std::u16string Name = R.ReadString();
        if (Name == u"Audio clips")
            Name = M.MainWindow.BuiltInFilterGroupName(0);
        else if (Name == u"Automation clips")
            Name = M.MainWindow.BuiltInFilterGroupName(1);
        // The event carries no index: names are numbered by their order in the stream, so each one
        // must advance the counter.
        M.MainWindow.SetChanFilterName(C.NextFilterGroup++, Name);
    }

    void ReadEditorSel()
    {
        if (C.Version() < StateVersion(3, 6, 1))
            return;
        // Two little-endian words, the start and end of the selection; a short payload reads as
        // zeros for the rest.
        const auto B = PaddedCopy<8>(Data, Size);
        M.Editor.SelFromTo(int32_t(GetLE32(B.data())), int32_t(GetLE32(B.data() + 4)));
    }

    TEventResult ReadWorkTime()
    {
        // A longer payload is refused as damage, while a shorter one is padded with zeros. With
        // only 8 bytes the time worked is 0 and WorkStart becomes the present moment.
        if (Size > MaxWorkTimeSize)
            return TEventResult::BadSize;
        const auto B = PaddedCopy<MaxWorkTimeSize>(Data, Size);
        M.MainWindow.ProjectCreated = std::bit_cast<double>(GetLE64(B.data()));
        // The file holds the time worked, not a start moment. Moving the start back by that amount
        // lets the count go on from where it was saved.
        M.MainWindow.WorkStart = M.MainWindow.Now() - std::bit_cast<double>(GetLE64(B.data() + 8));
        return TEventResult::Done;
    }

    void ReadCommentsRTF()
    {
        const std::string Rtf(reinterpret_cast<const char*>(Data), size_t(Size));
        // The text ends at the first zero byte, or at the payload's end if there is none. Empty
        // text leaves the comments already read untouched.
        const std::string Text = Rtf.substr(0, Rtf.find('\0'));
        if (Text.empty())
            return;
        // A parser failure costs only the comments: the user is told, the previous text stays and
        // the load goes on.
        try {
            M.Settings.Info.Comments = RtfToPlainText(Text);
        } catch (...) {
            HintMessageBox(u"Error|Error in the RTF parser.", RtfErrorBoxFlags);
        }
    }

    void ReadPatColor()
    {
        if (C.CurPat == 0)
            return;
        int32_t Color = Value;
        // Before 8.1.0 colours were stored lighter, so they are darkened here, except the old
        // default, which maps straight to the current default.
        if (C.Version() < StateVersion(8, 1, 0))
            Color = Color == OldPatternColor ? DefaultClipColor : int32_t(BrightenColor(uint32_t(Color), OldColorDarken));
        M.Patterns.SetPatternColor(C.CurPat, Color);
    }

    void RescaleIfPPQDiffers(TRecChannel& Chan)
    {
        if (C.FilePPQ == M.Song.PPQ || C.FilePPQ <= 0)
            return;
        // The filter is passed without a ratio, so the ratio has to be set first. Equal time
        // bases, or a file PPQ of 0 or less, leave the events as read.
        SetPPQRescale(C.FilePPQ, M.Song.PPQ, nullptr);
        Chan.FilterEvents(PPQRescaleFilter);
    }

    // A project's patterns are measured as they are read, while their events are in the cache,
    // for the time base step of the finishing; the upgrade filters' scan measures them itself.
    bool MeasuresAsRead() const { return C.Format == sfProject && !NeedsUpgradeFilters(C.Version()); }

    void ReadPatCtrlEvents()
    {
        // A control-events stream goes to the caller's channel whatever the current pattern is.
        // Otherwise the events need a pattern; with neither, the payload is skipped.
        TRecChannel* Chan = C.Format == sfCtrlEvents ? C.Target.Events
                            : C.CurPat > 0           ? &M.Patterns.GetPatCtrlRecChan(C.CurPat, false)
                                                     : nullptr;
        if (!Chan)
            return;
        Chan->ReadFrom(Data, Size);
        RescaleIfPPQDiffers(*Chan);
        // Must come after the rescale, or the measure would hold times in the file's time base.
        // Measuring implies a project, so the channel found above is a pattern's and CurPat is
        // above 0.
        if (MeasuresAsRead())
            M.Patterns.Pattern(C.CurPat).TakeCtrlMeasure(M.Song.Scan.Serial());
    }

    void ReadPatNoteEvents()
    {
        // The cast gives null when the caller's channel is not a note channel, and the payload is
        // then skipped.
        TNoteRecChannel* Chan = C.Format == sfNoteEvents ? dynamic_cast<TNoteRecChannel*>(C.Target.Events)
                                : C.CurPat > 0           ? &M.Patterns.GetPatNoteRecChan(C.CurPat, false)
                                                         : nullptr;
        if (!Chan)
            return;
        // From 8.1.0 on the records match the current layout and are read directly; older 20-byte
        // notes are converted one by one.
        if (C.Version() >= CurrentRecordsVersion) {
            Chan->ReadFrom(Data, Size);
        } else {
            ReadOldNoteRecords(Data, Size, C.Version(), *Chan);
        }
        RescaleIfPPQDiffers(*Chan);
        if (MeasuresAsRead())
            M.Patterns.Pattern(C.CurPat).TakeNotesMeasure(M.Song.Scan.Serial());
    }

    void ReadTimeMarker()
    {
        // The top byte is the mode and the low 24 bits are the time: 0x01000180 means mode 1 at
        // time 384. Modes above the last known one are lowered to it.
        const uint32_t Stored = uint32_t(C.TimeMarkerValue);
        const int32_t Mode = std::min(int32_t(Stored >> 24), MaxMarkerMode);
        // Before 11.5.1 each marker goes to the song, even when a pattern is current.
        const bool OnPattern = C.CurPat > 0 && C.Version() >= StateVersion(11, 5, 1);
        TTimeMarkerChan& List = OnPattern ? M.Patterns.Pattern(C.CurPat).TimeMarkerChan : M.Song.SongMarkers;
        List.AddMarker(int32_t(Stored & 0xFFFFFF), R.ReadString(), Mode);
    }

    void ReadPLItems()
    {
        TPLRecChannel& Items = M.Song.SongPlaylist;
        if (C.Version() >= CurrentRecordsVersion) {
            Items.ReadFrom(Data, Size);
        } else {
            const int32_t OldSize = C.Version() < PLRecord28Version ? OlderPLRecordSize : OldPLRecordSize;
            ReadOldPLRecords(Data, Size, OldSize, Items);
        }
        // Called for current files too, since it also deselects the items.
        FixOldPLItems(Items, C.Version());
        // Ends the pattern part of the stream: later markers go to the song, not to the last
        // pattern read.
        C.CurPat = 0;
    }

    void ReadPLItemOld()
    {
        const TSongState& Song = M.Song;
        // One word holds a whole item: the bar in the low 16 bits, the pattern number in the high
        // 16.
        const int32_t Bars = int32_t(uint32_t(Value) & 0xFFFF);
        const int32_t PatNum = int32_t(uint32_t(Value) >> 16);
        TPLEvent Item{};
        Item.ID = PLTrackItemBaseID;
        M.Song.SongPlaylist.InitEvent(&Item);
        // Uses the time signature read so far, multiplied in 64 bits because the bar can be as
        // high as 65535. Bar 10 with 4 beats, 4 steps and 24 ticks per step gives 3840; for files
        // before 2.1.0 this becomes 3840 * 64 / 96 = 2560.
        int64_t Time = int64_t(Bars) * Song.BeatsPerBar * Song.StepsPerBeat * Song.TicksPerStep;
        if (C.Version() < StateVersion(2, 1, 0))
            Time = Time * 64 / 96;
        Item.Time = int32_t(Time);
        // Patterns are numbered downwards from LastPatNum in the item's note number.
        TNoteRecChannel::SetNoteNum(Item, LastPatNum - PatNum);
        M.Song.SongPlaylist.InsertTimedEvent(&Item);
    }

    TEventResult ReadPLTrackInfo()
    {
        if (Size > PLTrackInfoSize)
            return TEventResult::BadSize;
        const int32_t TrackNum = PLTrackInfoNumber(Data, Size);
        // Cleared before the range check, so that a name after a rejected record cannot rename the
        // track before it.
        C.LastPLTrack = 0;
        // The number indexes PLTrackTable directly, and entry 0 is not accepted. A bad number
        // skips the record without stopping the load.
        if (TrackNum < 1 || TrackNum > LastPLTrack)
            return TEventResult::Done;
        TPLTrackInfo& Track = M.Song.PLTrackTable[size_t(TrackNum)];
        DecodePLTrackInfo(Data, Size, Track, Track.Color);
        C.LastPLTrack = TrackNum;
        return TEventResult::Done;
    }

    void ReadInitValues()
    {
        // A partial record at the end is dropped. The values are only collected in the context
        // here, not applied.
        const int64_t Count = Size / int64_t(sizeof(TRecEvent));
        for (int64_t I = 0; I < Count; ++I) {
            const uint8_t* P = Data + I * int64_t(sizeof(TRecEvent));
            C.InitValues.push_back({int32_t(GetLE32(P)), int32_t(GetLE32(P + 4)), int32_t(GetLE32(P + 8))});
        }
    }

    void ReadLink(int32_t List)
    {
        auto Link = NewRemoteControl(0);
        DecodeRemoteControl(Data, Size, *Link);
        // A damaged file can hold any word here: the old files' scale saturates instead of overflowing.
        if (C.Version() < StateVersion(4, 6, 1))
            Link->SmoothSpeed = SaturatedInt32(int64_t(Link->SmoothSpeed) * -4);
        // The list's own flags are added to the saved ones, which stay set.
        Link->Flags |= RemoteControlListFlags[List];
        // Ownership passes to the list, so Link must not be used after this.
        M.Controllers.RemoteControlLists().Add(List, std::move(Link));
        // Remembered for a formula event, which names no link itself and applies to the last link
        // of this list.
        C.LastLinkList = List;
    }

    void ReadLinkFormula()
    {
        // A negative list means no link has come yet; such a formula is ignored, as is one for an
        // empty list.
        if (C.LastLinkList < 0)
            return;
        auto& List = M.Controllers.RemoteControlList(C.LastLinkList);
        if (List.Count() > 0)
            M.Controllers.CompileLinkFormula(List.Last(), R.ReadString());
    }

    // C, M and R must stay declared before the rest: members are initialised in declaration order,
    // and Value, Data and Size are read through R.
    TStateReadContext& C;
    TStateModel& M;
    TStreamFrameReader& R;
    const int32_t Value;
    const uint8_t* const Data;
    const int64_t Size;
};

} // namespace

bool IsSongEventID(int32_t ID)
{
    // Built once, on the first call; the inner array is static so that the pointer stays valid.
    // The list repeats the case labels of Read, and an ID added to one belongs in the other as
    // well.
    static const bool* const Table = [] {
        static bool T[256] = {};
        for (uint8_t ID : {ID_Version, ID_Tempo, ID_TempoIntOld, ID_TempoFracOld, ID_CurrentPat, ID_SongMode,
                           ID_MainSwing, ID_MainPitch, ID_MainVolOld, ID_TimeSigNum, ID_TimeSigBeat, ID_PanLaw,
                           ID_AutoPDC, ID_TruncateClipNotes, ID_LiveMode, ID_ShowInfo, ID_CurFilterGroup,
                           ID_FilterGroupName, ID_SongMarkerOld, ID_SongMarkerOldDW, ID_EditorSel, ID_WorkTime,
                           ID_RackHeight, ID_Title, ID_Genre, ID_Author, ID_DataFolder, ID_Comments, ID_URL,
                           ID_CommentsRTF, ID_NewPat, ID_PatName, ID_PatColor, ID_PatSSBeats, ID_PatSSLoop,
                           ID_PatCtrlEvents, ID_PatNoteEvents, ID_TimeMarkerTime, ID_TimeMarkerName, ID_PLItems,
                           ID_PLItemOld, ID_PLTrackInfo, ID_PLTrackName, ID_RecCtrlEvents, ID_InitCtrlValues,
                           ID_CtrlLink0, ID_CtrlLink1, ID_CtrlLinkFormula})
            T[ID] = true;
        return T;
    }();
    // The range test comes first, so IDs such as -1 or 256 give false without touching the table.
    return ID >= 0 && ID < 256 && Table[ID];
}

// Makes a fresh reader for each event; whatever has to last between events is in Context.
TEventResult ReadSongEvent(TStateReadContext& Context) { return TSongEventReader(Context).Read(); }
