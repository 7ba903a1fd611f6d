#pragma once
// The reader's state during one load: what the stream is read into, the current pattern,
// channel and mixer track, and what events remember for later ones or for the end of the load.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/channels/RecEvents.h"
#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateModel.h"

class TExPlugin;
class TPublicChannel;

// Why a load stopped early.
constexpr int32_t LoadErrorNone = 0;
constexpr int32_t LoadErrorDeclined = 2; // a newer version the user chose not to open
constexpr int32_t LoadErrorBadSize = 3;  // an event whose size its handler refuses, or cut short
constexpr int32_t LoadErrorBadID = 4;    // an id no stream holds

struct TStateReadContext {
    TStateReadContext(TStateModel& Model, TStreamFrameReader& Reader, TStreamFormat Format, const TStateTarget& Target)
        : Model(Model), Reader(Reader), Format(Format), Target(Target)
    {
    }
    int32_t Version() const { return Reader.Version; }

    TStateModel& Model;
    TStreamFrameReader& Reader;
    const TStreamFormat Format;
    const TStateTarget Target;
    int32_t FilePPQ = 0;

    int32_t CurPat = 1;  // 0: none
    TPublicChannel* CurChannel = nullptr;
    TExPlugin* NameTarget = nullptr;
    TExPlugin* CurPlugin = nullptr;
    int32_t CurFXTrack = 0;
    int32_t ChanEnvelopeCount = 0;
    int32_t ChanTrackLevelsCount = 0;
    bool MissingSample = false;            // the current channel's sample file was not found
    std::u16string PluginDefName;           // of the last ID_PluginDefName, for the next plugin record
    int32_t PluginStoredType = 0;           // of the last plugin record
    // Layer children of a project by channel index, resolved when the load finishes.
    std::vector<std::pair<TPublicChannel*, int32_t>> LayerChildren;

    int32_t NextFilterGroup = 0;
    int32_t TimeMarkerValue = 0;
    bool NumeratorRead = false;
    bool StepsPerBeatRead = false;
    int32_t LastPLTrack = 0; // of the last ID_PLTrackInfo
    int32_t LastLinkList = -1; // the list the last link went to

    // For the end of the load.
    int32_t CurrentPat = 0;    // 0: not given
    int32_t RackHeight = 0;
    int32_t SongMarkerOld = -1;
    std::vector<TRecEvent> InitValues;

    int32_t LoadError = LoadErrorNone;
    // The events ended at a boundary before the data length the header gives: what was there
    // is loaded, and the user is warned that the file is incomplete.
    bool EndedBeforeDataLength = false;
    int32_t Result = 0; // of the load: a missing plugin (4) or a state that belongs elsewhere (5)
};

// The question boxes of a load: Yes/No with the question icon.
constexpr uint32_t QuestionBoxFlags = 36;
constexpr int32_t AnswerYes = 6;
constexpr int32_t AnswerNo = 7;
