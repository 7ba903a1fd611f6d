/*
 * Builds the metadata chunks that follow the audio in a rendered WAV file. Each writer fills a
 * zeroed byte buffer, or a list gathered in memory, at fixed little-endian offsets and hands it to
 * the RIFF chunk writer, so fields not set are 0. The entry point at the end picks the writers by
 * the render's options and the markers present. Buffer sizes are computed from marker counts
 * beforehand, so those counts must match what the loops write.
 */
#include "engine/mixer/RenderFileChunks.h"

#include "Units/audio/WAVWriter.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t RenderSmplUnityNote = 60;
constexpr uint32_t RenderSmplLoopID = 0x20000;
constexpr uint32_t RenderSmplLoopType = 1024;
constexpr uint32_t RenderAcidRootAndFlags = 0x0080003C; // root note 60, then 0x80
constexpr uint32_t RenderAcidOneShotFlag = 4;
constexpr int32_t RenderTriggerListLimit = 125;
constexpr int32_t RenderTriggerHighestNote = 131;

void WriteRenderSmpl(TStream& Stream, const TRenderedWAV& WAV)
{
    uint8_t C[60] = {};
    // The sample period in nanoseconds: 44100 Hz gives 22676.
    PutLE32(C + 8, uint32_t(Round(1e9 / WAV.SampleRate)));
    PutLE32(C + 12, RenderSmplUnityNote);
    PutLE32(C + 28, 1);
    PutLE32(C + 36, RenderSmplLoopID);
    PutLE32(C + 40, RenderSmplLoopType);
    // The loop's end names the last frame played, hence the minus 1. Its start, at offset 44,
    // stays 0.
    PutLE32(C + 48, uint32_t(WAV.RenderedSongFrames - 1));
    WriteRIFFChunk(Stream, "smpl", C, sizeof(C));
}

void WriteRenderAcid(TStream& Stream, const TRenderedWAV& WAV)
{
    const double BeatsPerFrame = WAV.Tempo / (WAV.SampleRate * 60);
    // At 140 BPM and 44100 Hz a beat is 18900 frames. 75602 frames round to 4 beats, or 75600
    // frames, and pass as whole; 75603 are three frames off and get the one-shot flag.
    const int64_t Beats = Round(WAV.RenderedFrames * BeatsPerFrame);
    // A loop player stretches the file only when it holds whole beats, two frames either way.
    const bool WholeBeats = std::fabs(double(Round(double(Beats) / BeatsPerFrame)) - WAV.RenderedFrames) <= 2;
    uint8_t C[24] = {};
    PutLE32(C, WholeBeats ? 0 : RenderAcidOneShotFlag);
    PutLE32(C + 4, RenderAcidRootAndFlags);
    PutLE32(C + 12, uint32_t(Beats));
    // 384 ticks per bar at 96 per beat give 4. The lower limit of 1 keeps a zero PPQ from
    // dividing.
    PutLE16(C + 16, uint32_t(WAV.TicksPerBar / std::max(WAV.PPQ, 1)));
    // 4 steps per beat give 4; more than 16 would give 0, so the result is held at 1 or more.
    PutLE16(C + 18, uint32_t(std::max(1, 16 / std::max(WAV.StepsPerBeat, 1))));
    PutLE32(C + 20, FloatToBits(float(WAV.Tempo)));
    WriteRIFFChunk(Stream, "acid", C, sizeof(C));
}

// Slice positions for loop players: a transient at 0, then every note start.
void WriteRenderStrc(TStream& Stream, const TSliceMarkerList& Markers)
{
    // A 28-byte header and K entries of 24 bytes. Three beat markers make K = 4 and 124 bytes,
    // with the markers' entries at 52, 76 and 100.
    const int32_t K = 1 + Markers.BeatCount();
    std::vector<uint8_t> C(size_t(K) * 24 + 28);
    PutLE32(&C[0], 28);
    PutLE32(&C[4], uint32_t(K));
    PutLE32(&C[16], 1);
    PutLE32(&C[20], 10);
    PutLE32(&C[28], 2);
    // Skips the header and the first entry, whose position stays 0 for the transient at the start.
    size_t Entry = 28 + 24;
    for (const TSliceMarker& M : Markers.Markers())
        if (M.HasPurpose(SliceBeat)) {
            PutLE64(&C[Entry + 4], uint64_t(int64_t(M.SampleStart)));
            Entry += 24;
        }
    WriteRIFFChunk(Stream, "strc", C.data(), uint32_t(C.size()));
}

void WriteRenderCue(TStream& Stream, const TSliceMarkerList& Markers)
{
    std::vector<uint8_t> C(4 + size_t(Markers.Count()) * 24);
    PutLE32(&C[0], uint32_t(Markers.Count()));
    // Needs at least one marker, since an empty list leaves no element 4 to point at. The caller
    // skips empty lists.
    uint8_t* P = &C[4];
    for (const TSliceMarker& M : Markers.Markers()) {
        PutLE32(P, uint32_t(M.ID));
        PutLE32(P + 4, uint32_t(M.SampleStart));
        std::copy_n("data", 4, P + 8);
        PutLE32(P + 20, uint32_t(M.SampleStart));
        P += 24;
    }
    WriteRIFFChunk(Stream, "cue ", C.data(), uint32_t(C.size()));
}

// A LIST chunk: its type, then what Content writes into it.
template <class TContent>
void WriteRenderList(TStream& Stream, const char (&Type)[5], TContent Content)
{
    // Gathered in memory first, because the chunk header needs the size of the whole list.
    TMemoryStream List;
    List.WriteBuffer(Type, 4);
    Content(List);
    WriteRIFFChunk(Stream, "LIST", List.Memory(), uint32_t(List.GetSize()));
}

void WriteRenderAdtl(TStream& Stream, const TSliceMarkerList& Markers)
{
    WriteRenderList(Stream, "adtl", [&](TStream& List) {
        int32_t Index = 0;
        for (const TSliceMarker& M : Markers.Markers()) {
            // Index counts named markers too, so an unnamed third marker becomes "Marker 2".
            const std::string Name = M.Name.empty() ? "Marker " + std::to_string(Index) : UnicodeToAnsi(M.Name);
            WriteRIFFLabelChunk(List, "labl", M.ID, Name);
            // Only a region without a length goes without this text chunk. A negative length is
            // written as 0, as it would wrap to a huge unsigned value.
            if (M.SampleLength > 0 || !M.HasPurpose(SliceRegion)) {
                char Purpose[5] = {M.Purpose[0], M.Purpose[1], M.Purpose[2], M.Purpose[3], 0};
                WriteRIFFLtxtChunk(List, M.ID, uint32_t(std::max(0, M.SampleLength)), Purpose);
            }
            ++Index;
        }
    });
}

// Each slice on its own note, from the base note up, for samplers that map slices to keys. A
// chunk of its own, as WAV readers (ours too) look for it, not a list.
void WriteRenderTlst(TStream& Stream, const TSliceMarkerList& Markers)
{
    const int32_t Base = Markers.TriggerBaseNote();
    std::vector<uint8_t> C(4 + size_t(Markers.Count()) * 24);
    PutLE32(&C[0], uint32_t(Markers.Count()));
    uint8_t* P = &C[4];
    int32_t I = 0;
    for (const TSliceMarker& M : Markers.Markers()) {
        std::copy_n("cue ", 4, P);
        PutLE32(P + 4, uint32_t(M.ID - 1));
        PutLE32(P + 8, 1);
        P[12] = 255;
        // Slices past the highest note share it: with a base of 60, the slice at index 71 and
        // those after it all get 131.
        P[13] = uint8_t(std::min(Base + I, RenderTriggerHighestNote));
        P[14] = 144;
        P += 24;
        ++I;
    }
    WriteRIFFChunk(Stream, "tlst", C.data(), uint32_t(C.size()));
}

void WriteRenderInfo(TStream& Stream, const TRenderProjectInfo& Info, const std::u16string* SplitTrackName)
{
    std::string Title = Info.Title;
    if (SplitTrackName) {
        // A split track needs a title to attach its name to, so an empty one falls back to the
        // project's file name, as in "Song (Drums)". Without splitting, an empty title writes no
        // chunk.
        if (Title.empty())
            Title = UnicodeToAnsi(ExtractFileNameNoExt(Info.ProjectFileName));
        Title += " (" + UnicodeToAnsi(*SplitTrackName) + ")";
    }
    WriteRenderList(Stream, "INFO", [&](TStream& List) {
        auto Text = [&](const char (&Id)[5], const std::string& Value) {
            if (!Value.empty())
                WriteRIFFStringChunk(List, Id, Value);
        };
        Text("INAM", Title);
        Text("IGNR", Info.Genre);
        Text("IART", Info.Author);
        Text("IENG", Info.Author);
        Text("ISRC", Info.URL);
        Text("ICMT", Info.Comment);
        Text("ISFT", WAVSoftwareText());
    });
}

} // namespace

void WriteRenderedWAVChunks(TStream& Stream, const TRenderedWAV& WAV, const TSliceMarkerList& Markers,
                            const std::u16string* SplitTrackName)
{
    // The stream may stand anywhere after the audio was finished, and the chunks must not
    // overwrite it.
    Stream.Seek(0, TSeekOrigin::soEnd);
    WriteRenderSmpl(Stream, WAV);
    if (WAV.AcidChunks)
        WriteRenderAcid(Stream, WAV);
    if (!Markers.Empty()) {
        if (WAV.AcidChunks && Markers.BeatCount() > 0)
            WriteRenderStrc(Stream, Markers);
        WriteRenderCue(Stream, Markers);
        WriteRenderAdtl(Stream, Markers);
        if (Markers.Count() <= RenderTriggerListLimit)
            WriteRenderTlst(Stream, Markers);
    }
    WriteRenderInfo(Stream, WAV.Info, SplitTrackName);
}
