#pragma once
// Reads a ".vstpreset" file: the header with the class ID, the chunk list, and the component
// and controller state chunks handed to a plugin. Nothing here writes such a file.
#include <array>
#include <cstdint>

#include "Units/host/FUID.h"

class TStream;
class IComponent;
class IEditController;

enum TVSTPresetChunk : int32_t { pcHeader, pcComponentState, pcControllerState, pcProgramData, pcMetaInfo, pcChunkList };

using TChunkID = std::array<char, 4>;

struct TPresetFileEntry {
    TChunkID id{};
    int64_t offset = 0;
    int64_t size = 0;
};

constexpr int32_t VSTPresetMaxEntries = 128;

class TVSTPresetFile {
public:
    // The stream stays the caller's.
    explicit TVSTPresetFile(TStream& SetStream) : FStream(SetStream) {}

    bool ReadChunkList();
    // The first entry of that chunk kind, or nil.
    const TPresetFileEntry* GetEntry(TVSTPresetChunk Which) const;
    bool Contains(TVSTPresetChunk Which) const { return GetEntry(Which) != nullptr; }
    const TPresetFileEntry& GetEntries(int32_t Index) const { return FEntries[size_t(Index)]; }
    int32_t EntryCount() const { return FEntryCount; }
    TStream& Stream() const { return FStream; }
    const FUID& ClassID() const { return FClassID; }
    void SetClassID(const FUID& Value) { FClassID = Value; }

    // A plugin's "not implemented" counts as taken.
    bool RestoreComponentState(IComponent* Component);
    bool RestoreComponentState(IEditController* EditController);
    bool RestoreControllerState(IEditController* EditController);

    // The whole load: the file must be for ClassID, the component must take its state, and a
    // given controller the component state and the controller state when the file has one.
    static bool LoadPreset(TStream& Stream, const TUID ClassID, IComponent* Component, IEditController* EditController);

private:
    bool ReadEntry(TPresetFileEntry& Entry);
    template <class CallState> bool RestoreChunk(TVSTPresetChunk Which, CallState Call);

    TStream& FStream;
    FUID FClassID;
    int32_t FEntryCount = 0;
    std::array<TPresetFileEntry, VSTPresetMaxEntries> FEntries{};
};
