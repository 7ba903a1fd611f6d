/*
 * Reads a VST 3 preset from a stream and feeds its state sections to a plugin. ReadChunkList
 * checks the header, takes the class ID and fills the entry table; each restore call then finds
 * its entry and wraps that byte range as a stream for the plugin to read. ReadChunkList has to
 * succeed first, since the lookups see only the entries it stored.
 */
#include "Units/host/VSTPresetFile.h"

#include <algorithm>
#include <string_view>

#include "Units/host/BStream.h"
#include "platform/vcl/Classes.h"
#include "platform/vst/VST3ComponentIntf.h"

namespace {

// Indexed by TVSTPresetChunk, so both must keep the same order.
constexpr TChunkID PresetChunkIDs[] = {{'V', 'S', 'T', '3'}, {'C', 'o', 'm', 'p'}, {'C', 'o', 'n', 't'},
                                       {'P', 'r', 'o', 'g'}, {'I', 'n', 'f', 'o'}, {'L', 'i', 's', 't'}};

// A short read counts as a failure.
bool ReadPresetBytes(TStream& S, void* To, int32_t Count) { return S.Read(To, Count) == Count; }

template <class T> bool ReadPresetLE(TStream& S, T& Value)
{
    uint8_t Bytes[sizeof(T)];
    if (!ReadPresetBytes(S, Bytes, sizeof Bytes))
        return false;
    // Built low byte first, so the result does not depend on the machine's byte order: 30 00 00 00
    // in hex gives 48. T can be at most 8 bytes wide.
    uint64_t V = 0;
    for (size_t I = 0; I < sizeof Bytes; ++I)
        V |= uint64_t(Bytes[I]) << (8 * I);
    Value = T(V);
    return true;
}

bool ReadChunkID(TStream& S, TVSTPresetChunk Expected)
{
    TChunkID ID;
    return ReadPresetBytes(S, ID.data(), 4) && ID == PresetChunkIDs[Expected];
}

} // namespace

bool TVSTPresetFile::ReadChunkList()
{
    // Reset first, so a failed read leaves no entries from an earlier one.
    FEntryCount = 0;
    if (FStream.Seek(0, TSeekOrigin::soBeginning) != 0 || !ReadChunkID(FStream, pcHeader))
        return false;
    int32_t Version;
    char ClassText[32];
    int64_t ListOffset;
    // The short-circuit keeps the reads in file order. Version is read only to move past it and is
    // not tested.
    if (!ReadPresetLE(FStream, Version) || !ReadPresetBytes(FStream, ClassText, sizeof ClassText) ||
        !ReadPresetLE(FStream, ListOffset) || ListOffset <= 0 ||
        FStream.Seek(ListOffset, TSeekOrigin::soBeginning) != ListOffset)
        return false;
    // The text has no terminating zero, so its length is passed along.
    FClassID.FromString(std::string_view(ClassText, sizeof ClassText));
    int32_t Count;
    if (!ReadChunkID(FStream, pcChunkList) || !ReadPresetLE(FStream, Count))
        return false;
    // A larger count is cut to the table's size. A negative one skips the loop and makes the
    // result false.
    Count = std::min(Count, VSTPresetMaxEntries);
    // An entry cut short ends the list, but the whole ones before it stay usable.
    while (FEntryCount < Count && ReadEntry(FEntries[size_t(FEntryCount)]))
        ++FEntryCount;
    return FEntryCount > 0;
}

bool TVSTPresetFile::ReadEntry(TPresetFileEntry& Entry)
{
    return ReadPresetBytes(FStream, Entry.id.data(), 4) && ReadPresetLE(FStream, Entry.offset) &&
           ReadPresetLE(FStream, Entry.size);
}

const TPresetFileEntry* TVSTPresetFile::GetEntry(TVSTPresetChunk Which) const
{
    for (int32_t I = 0; I < FEntryCount; ++I)
        if (FEntries[size_t(I)].id == PresetChunkIDs[Which])
            return &FEntries[size_t(I)];
    return nullptr;
}

template <class CallState> bool TVSTPresetFile::RestoreChunk(TVSTPresetChunk Which, CallState Call)
{
    const TPresetFileEntry* Entry = GetEntry(Which);
    // The size is checked against what remains after the offset, because offset plus size could
    // overflow. In a file of 1000 bytes, an entry at 900 may be at most 100 long.
    const int64_t Size = FStream.GetSize();
    // An entry may say anything: its section must lie inside the file.
    if (!Entry || Entry->offset < 0 || Entry->size < 0 || Entry->offset > Size || Entry->size > Size - Entry->offset)
        return false;
    // The plugin may keep a reference of its own; the section goes when the last one does.
    TBStream* Section = new TBStream(&FStream, Entry->offset, Entry->size, true);
    Section->addRef();
    const tresult Result = Call(Section);
    Section->release();
    return Result == kResultOk || Result == kNotImplemented;
}

bool TVSTPresetFile::RestoreComponentState(IComponent* Component)
{
    return Component && RestoreChunk(pcComponentState, [Component](IBStream* S) { return Component->setState(S); });
}

bool TVSTPresetFile::RestoreComponentState(IEditController* EditController)
{
    // The controller gets the component's section, not its own. Each call makes a new section
    // stream, so it reads from the start again.
    return EditController &&
           RestoreChunk(pcComponentState, [EditController](IBStream* S) { return EditController->setComponentState(S); });
}

bool TVSTPresetFile::RestoreControllerState(IEditController* EditController)
{
    return EditController &&
           RestoreChunk(pcControllerState, [EditController](IBStream* S) { return EditController->setState(S); });
}

bool TVSTPresetFile::LoadPreset(TStream& Stream, const TUID ClassID, IComponent* Component, IEditController* EditController)
{
    TVSTPresetFile File(Stream);
    // The class ID is compared before any state is handed over, so a preset of another class does
    // not touch the plugin.
    if (!File.ReadChunkList() || !File.ClassID().IsEqual(ClassID) || !File.RestoreComponentState(Component))
        return false;
    if (!EditController)
        return true;
    // When this fails, the component has already taken its new state.
    return File.RestoreComponentState(EditController) &&
           (!File.Contains(pcControllerState) || File.RestoreControllerState(EditController));
}
