#pragma once
// Event ids of the song, its patterns, the playlist, time markers, initial values and controller
// links. Ids of channels, mixer tracks and plugins go through TStateEngineEvents.
#include <cstdint>

#include "engine/files/frame/ProjectFormat.h"

// byte events
constexpr uint8_t ID_SongMode = 9;
constexpr uint8_t ID_ShowInfo = 10;
constexpr uint8_t ID_MainSwing = 11;
constexpr uint8_t ID_MainVolOld = 12;
constexpr uint8_t ID_TimeSigNum = 17;
constexpr uint8_t ID_TimeSigBeat = 18;
constexpr uint8_t ID_PanLaw = 23;
constexpr uint8_t ID_PatSSBeats = 25;
constexpr uint8_t ID_PatSSLoop = 26;
constexpr uint8_t ID_AutoPDC = 29;
constexpr uint8_t ID_TruncateClipNotes = 30;
constexpr uint8_t ID_LiveMode = 31;
// word events
constexpr uint8_t ID_NewPat = 65;
constexpr uint8_t ID_TempoIntOld = 66;
constexpr uint8_t ID_CurrentPat = 67;
constexpr uint8_t ID_MainPitch = 80;
constexpr uint8_t ID_SongMarkerOld = 84;
constexpr uint8_t ID_TempoFracOld = 93;
// dword events
constexpr uint8_t ID_PLItemOld = 129;
constexpr uint8_t ID_RackHeight = 133;
constexpr uint8_t ID_CurFilterGroup = 146;
constexpr uint8_t ID_TimeMarkerTime = 148;
constexpr uint8_t ID_PatColor = 150;
constexpr uint8_t ID_SongMarkerOldDW = 152;
constexpr uint8_t ID_Tempo = 156;
// data events
constexpr uint8_t ID_PatName = 193;
constexpr uint8_t ID_Title = 194;
constexpr uint8_t ID_Comments = 195;
constexpr uint8_t ID_URL = 197;
constexpr uint8_t ID_CommentsRTF = 198;
constexpr uint8_t ID_DataFolder = 202;
constexpr uint8_t ID_TimeMarkerName = 205;
constexpr uint8_t ID_Genre = 206;
constexpr uint8_t ID_Author = 207;
constexpr uint8_t ID_RecCtrlEvents = 216;
constexpr uint8_t ID_EditorSel = 217;
constexpr uint8_t ID_PatCtrlEvents = 223;
constexpr uint8_t ID_PatNoteEvents = 224;
constexpr uint8_t ID_InitCtrlValues = 225;
constexpr uint8_t ID_CtrlLink0 = 226;
constexpr uint8_t ID_CtrlLink1 = 227;
constexpr uint8_t ID_CtrlLinkFormula = 230;
constexpr uint8_t ID_FilterGroupName = 231;
constexpr uint8_t ID_PLItems = 233;
constexpr uint8_t ID_WorkTime = 237;
constexpr uint8_t ID_PLTrackInfo = 238;
constexpr uint8_t ID_PLTrackName = 239;

// The channel event that starts a channel's events.
constexpr uint8_t ID_NewChan = 64;

// Ids a stream may hold; anything else is damage.
inline bool IsAcceptedEventID(int32_t ID)
{
    return (ID >= 0 && ID <= 31) || (ID >= 64 && ID <= 97) || (ID >= 128 && ID <= 156) || (ID >= 192 && ID <= 240);
}
