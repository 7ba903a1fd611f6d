/*
 * Turns the song model into one run of tagged events sent through a single TStreamFrameWriter.
 * SaveStateToStream writes the version text, lets TStateWriter choose a route by stream format,
 * then finishes the frame. Many events rely on the ones before them: a pattern or channel number
 * is stored ahead of the events that belong to it, so the order of calls is part of the format.
 * Initial values are gathered while other parts are written and go out together afterwards. A
 * failed engine write is remembered but does not stop the rest.
 */
#include "engine/files/StateWriter.h"

#include <array>
#include <bit>

#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateRecordMoves.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/mixer/MixBlock.h"
#include "platform/win/ByteOrder.h"

namespace {

// One instance serves one save, because the gathered initial values and the result start empty and
// only grow or change. It holds references to the frame writer and the model, which must outlive
// it.
class TStateWriter {
public:
    TStateWriter(TStreamFrameWriter& W, TStateModel& M) : W(W), M(M) {}

    // Format decides which field of Target is read. Channel must be set for sfChannel, as it is
    // dereferenced, while Events may be null or empty: then only the pattern marker is written.
    int32_t Write(TStreamFormat Format, const TStateTarget& Target)
    {
        switch (Format) {
        case sfProject:
            WriteProject();
            break;
        case sfNoteEvents:
            WriteEventChannel(ID_PatNoteEvents, Target.Events);
            break;
        case sfCtrlEvents:
            WriteEventChannel(ID_PatCtrlEvents, Target.Events);
            break;
        case sfChannel:
            WriteChannelState(*Target.Channel);
            break;
        case sfPlugin:
            Keep(M.Engine.WritePluginEvents(W, Target.Plugin));
            break;
        case sfFXTrack:
            // The engine adds the track's values to FInitValues during this call, so they can only
            // be written after it.
            Keep(M.Engine.WriteFXTrackEvents(W, M.Rack, Target.FXTrack, false, FInitValues));
            WriteInitValues();
            break;
        }
        return FResult;
    }

private:
    // A later success does not wipe out an earlier failure; of several failures the last one is
    // returned.
    void Keep(int32_t Result)
    {
        if (Result != StateSaveOK)
            FResult = Result;
    }
    // Asks for the control's present value with EV_Read and queues it at time 0. Nothing reaches
    // the stream until WriteInitValues runs.
    void StoreInitValue(int32_t ID) { FInitValues.AddEventAtTime(0, ID, StateSetEventValue(ID, 0, EV_Read)); }
    // A null or empty channel writes no event at all. Otherwise the records go out as one block,
    // just as the channel's list holds them.
    void StoreChannel(uint8_t ID, const TRecChannel* Chan)
    {
        if (Chan && Chan->Count() > 0)
            W.StoreBuffer(ID, Chan->EventList(), Chan->BufferSize());
    }
    void WriteInitValues() { StoreChannel(ID_InitCtrlValues, &FInitValues); }

    void WriteEventChannel(uint8_t ID, const TRecChannel* Chan)
    {
        // A channel saved on its own is put under pattern 0, a number WritePatternEvents does not
        // use, since it counts from 1.
        W.StoreWord(ID_NewPat, 0);
        StoreChannel(ID, Chan);
    }

    void WriteProject()
    {
        WriteSongSettings();
        WriteInfo();
        const auto& GroupNames = M.MainWindow.FilterGroupNames();
        for (const std::u16string& Name : GroupNames)
            W.StoreString(ID_FilterGroupName, Name);
        W.StoreInt(ID_CurFilterGroup, M.Rack.ShownFilterGroup);
        StoreChannel(ID_RecCtrlEvents, &M.Song.GlobalCtrlEvents);
        WritePatternEvents();
        WriteLinks();
        for (int32_t I = 0; I < M.Rack.ChanList.Count(); ++I)
            WriteChannel(*M.Rack.ChanList.GetChannel(I), sfProject);
        WritePlaylist();
        // Only queued here, so it has to stay ahead of WriteInitValues below, as does the loop
        // over the mixer tracks that adds further values.
        StoreInitValue(GlobalMainVol);
        W.StoreByte(ID_AutoPDC, M.MainWindow.AutoPDC());
        W.StoreByte(ID_LiveMode, M.MainWindow.LiveMode());
        for (int32_t T = 0; T < FXTrackCount; ++T)
            Keep(M.Engine.WriteFXTrackEvents(W, M.Rack, T, true, FInitValues));
        WriteInitValues();
        W.StoreInt(ID_RackHeight, M.MainWindow.RackHeight());
    }

    void WriteSongSettings()
    {
        const TSongState& Song = M.Song;
        W.StoreInt(ID_Tempo, Song.ProjectTempo);
        W.StoreWord(ID_CurrentPat, uint16_t(Song.CurPatNum));
        W.StoreByte(ID_SongMode, Song.SongMode ? 1 : 0);
        W.StoreByte(ID_MainSwing, uint8_t(Song.SwingAmount));
        // The cast keeps the two's complement bits of a negative pitch: -100 is stored as 0xFF9C.
        W.StoreWord(ID_MainPitch, uint16_t(M.Rack.MasterPitch));
        W.StoreByte(ID_TimeSigNum, uint8_t(Song.BeatsPerBar));
        W.StoreByte(ID_TimeSigBeat, uint8_t(Song.StepsPerBeat));
        const TEditorSelection Sel = M.Editor.GetSelection();
        // A negative Start means there is no selection, and the event is left out. Otherwise Start
        // and End take four little-endian bytes each.
        if (Sel.Start >= 0) {
            uint8_t Bytes[8];
            PutLE32(Bytes, uint32_t(Sel.Start));
            PutLE32(Bytes + 4, uint32_t(Sel.End));
            W.StoreBuffer(ID_EditorSel, Bytes, sizeof Bytes);
        }
        W.StoreByte(ID_PanLaw, uint8_t(M.Settings.PanLaw * 2));
        // Written only when on, unlike the information flag below, which is stored as 0 or 1.
        if (M.Settings.TruncateClipNotes)
            W.StoreByte(ID_TruncateClipNotes, 1);
        W.StoreByte(ID_ShowInfo, M.Settings.ShowInfo ? 1 : 0);
    }

    void WriteInfo()
    {
        const TProjectInfoTexts& Info = M.Settings.Info;
        W.StoreString(ID_Title, Info.Title);
        W.StoreString(ID_Genre, Info.Genre);
        W.StoreString(ID_Author, Info.Author);
        W.StoreString(ID_DataFolder, Info.DataFolder);
        W.StoreString(ID_Comments, Info.Comments);
        if (!Info.URL.empty())
            W.StoreString(ID_URL, Info.URL);
        uint8_t Times[16];
        // Both times keep their exact 64-bit pattern, creation first and work time from byte 8.
        // bit_cast compiles only while the source types are 8 bytes wide.
        PutLE64(Times, std::bit_cast<uint64_t>(M.MainWindow.ProjectCreated));
        PutLE64(Times + 8, std::bit_cast<uint64_t>(M.MainWindow.GetProjectWorkTime()));
        W.StoreBuffer(ID_WorkTime, Times, sizeof Times);
    }

    void WritePatternEvents()
    {
        for (int32_t P = 1; P <= LastPatNum; ++P) {
            const TPatInfo& Pat = M.Patterns.Pattern(P);
            const bool HasCtrl = Pat.CtrlRecChan && Pat.CtrlRecChan->Count() > 0;
            const bool HasNotes = Pat.NoteRecChan && Pat.NoteRecChan->Count() > 0;
            if (!HasCtrl && !HasNotes)
                continue;
            // The marker is written only once the pattern is known to hold events, and before both
            // channels, which carry no pattern number of their own.
            W.StoreWord(ID_NewPat, uint16_t(P));
            StoreChannel(ID_PatCtrlEvents, Pat.CtrlRecChan.get());
            StoreChannel(ID_PatNoteEvents, Pat.NoteRecChan.get());
        }
    }

    void WriteLinks()
    {
        for (int32_t List = 0; List < RemoteControlListCount; ++List)
            for (int32_t I = 0; I < M.Controllers.RemoteControlList(List).Count(); ++I) {
                const TRemoteControl& Link = M.Controllers.RemoteControlList(List)[I];
                const auto Bytes = Link.SavedData();
                // The list number is added to the first event id, so list 2 is stored as
                // ID_CtrlLink0 + 2. The ids must stay consecutive, and a formula must directly
                // follow its link.
                W.StoreBuffer(uint8_t(ID_CtrlLink0 + List), Bytes.data(), RemoteControlSavedSize);
                if (Link.MapFormulaEval)
                    W.StoreString(ID_CtrlLinkFormula, Link.MapFormulaEval->Text());
            }
    }

    // A layer is followed by its children, one level deep: a child that is itself a layer is
    // written without its own children.
    void WriteChannelState(TPublicChannel& Chan)
    {
        WriteChannel(Chan, sfChannel);
        if (Chan.ChanType == ChanType_Layer)
            for (TChannel* Child : Chan.LayerList)
                WriteChannel(static_cast<TPublicChannel&>(*Child), sfChannel);
    }

    void WriteChannel(TPublicChannel& Chan, TStreamFormat Format)
    {
        W.StoreWord(ID_NewChan, uint16_t(Chan.ChanIndex));
        Keep(M.Engine.WriteChannelEvents(W, Chan, Format));
        if (Format != sfProject)
            return;
        // Pattern properties ride on the first channel.
        for (int32_t P = 1; P <= LastPatNum; ++P) {
            const TPatInfo& Pat = M.Patterns.Pattern(P);
            // True only for channel 0, so a pattern's properties are written once however many
            // channels there are, and only if something differs from the defaults.
            const bool Props = Chan.ChanIndex == 0 &&
                               (!Pat.Name.empty() || Pat.Color != DefaultClipColor || Pat.SSBeats != 0 || Pat.SSLoop ||
                                !Pat.TimeMarkerChan.Markers.empty());
            const bool Steps = M.Engine.HasStepData(Chan, P);
            if (!Props && !Steps)
                continue;
            // One marker covers both the steps and the properties of this pattern.
            W.StoreWord(ID_NewPat, uint16_t(P));
            if (Steps)
                M.Engine.WriteStepEvents(W, Chan, P);
            if (!Props)
                continue;
            if (!Pat.Name.empty())
                W.StoreString(ID_PatName, Pat.Name);
            // Stored with any other property even when it is the default colour.
            W.StoreInt(ID_PatColor, Pat.Color);
            if (Pat.SSBeats != 0)
                W.StoreByte(ID_PatSSBeats, uint8_t(Pat.SSBeats));
            if (Pat.SSLoop)
                W.StoreByte(ID_PatSSLoop, 1);
            WriteTimeMarkers(Pat.TimeMarkerChan);
        }
    }

    void WriteTimeMarkers(const TTimeMarkerChan& Markers)
    {
        for (const TTimeMarker& Marker : Markers.Markers) {
            // The mode fills the top byte and the time the low 24 bits: mode 1 at time 384 gives
            // 0x01000180.
            W.StoreInt(ID_TimeMarkerTime, int32_t(uint32_t(Marker.Mode) << 24 | (uint32_t(Marker.Time) & 0xFFFFFF)));
            W.StoreString(ID_TimeMarkerName, Marker.Name);
        }
    }

    void WritePlaylist()
    {
        // Written even when empty: its end moves the time markers that follow to the playlist.
        static const uint8_t NoItems = 0;
        const TPLRecChannel& Items = M.Song.SongPlaylist;
        // NoItems only provides an address when the list is empty; the length still comes from
        // BufferSize.
        W.StoreBuffer(ID_PLItems, Items.Count() > 0 ? Items.EventList() : &NoItems, Items.BufferSize());
        WriteTimeMarkers(M.Song.SongMarkers);
        for (int32_t T = 1; T <= LastPLTrack; ++T) {
            const TPLTrackInfo& Track = M.Song.PLTrackTable[size_t(T)];
            if (!IsPLTrackChanged(T, Track))
                continue;
            const auto Bytes = EncodePLTrackInfo(T, Track);
            W.StoreBuffer(ID_PLTrackInfo, Bytes.data(), PLTrackInfoSize);
            if (!Track.Name.empty())
                W.StoreString(ID_PLTrackName, Track.Name);
        }
    }

    TStreamFrameWriter& W;
    TStateModel& M;
    // Filled by StoreInitValue and the mixer track writes.
    TCtrlRecChannel FInitValues;
    int32_t FResult = StateSaveOK;
};

} // namespace

int32_t SaveStateToStream(TStream& Stream, TStreamFormat Format, const TStateTarget& Target, TStateModel& Model)
{
    TStreamFrameWriter W(Stream, Format, Model.Rack.ChanList.Count(), Model.Song.PPQ);
    W.WriteVersion(ProgramVersionText);
    const int32_t Result = TStateWriter(W, Model).Write(Format, Target);
    // Must follow the last event, and runs even if a plugin failed.
    W.Finish();
    return Result;
}
