#pragma once
// The playlist's 199 tracks (1..199; record 0 is no track): each has a header and, in live mode,
// a row of blocks, one per block column, holding copies of the track's clips that lie in it.
// A live block number is (block shl 16) or clip index, -1 for none. The mix routine reads the
// live settings under the mixer lock; the playlist and pad controllers read the state codes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/Patterns.h"
#include "engine/channels/RecEvents.h"

class TPICriticalSection;

constexpr int32_t PLTrackCount = 200;
constexpr int32_t LastPLTrack = PLTrackCount - 1;
constexpr int32_t LiveBlockStep = 0x10000;
constexpr int32_t NoLiveClearTime = int32_t(0x80000001);
constexpr int32_t LiveCtrlCentre = 0x8000;

// Live settings and the captions of the playlist track menu, in value order.
constexpr int32_t LiveLoopModeCount = 7;
constexpr int32_t LiveTrigModeCount = 4;
constexpr int32_t LiveSnapCount = 7; // trigger and position snap
constexpr int32_t LiveSnapAuto = 6;
extern const char16_t* const LiveLoopModeCaptions[LiveLoopModeCount];
extern const char16_t* const LiveTrigModeCaptions[LiveTrigModeCount];
extern const char16_t* const LiveSnapCaptions[LiveSnapCount];
extern const char16_t* const LiveTrigQueueCaption;
extern const char16_t* const LiveTrigTolCaption;

struct TLiveBlock {
    std::vector<TPLEvent> Events; // the clips of the block, in order; empty: no content
};

// Controller feedback caches, one entry per block.
struct TLiveBlock_LiveCache {
    int32_t State = 0;
    int32_t Color = 0;
    std::u16string Name;
};
struct TPLTrackInfo_LiveCache {
    std::vector<TLiveBlock_LiveCache> LiveBlockT_LiveCache;
};

struct TLiveRect {
    int32_t Left, Top, Right, Bottom; // blocks Left..Right of tracks Top..Bottom
};

// What live snapping reads of the song and the playlist.
struct TLiveTimeBase {
    int32_t TicksPerBeat;
    int32_t GlobalSnapTicks; // the playlist's snap step with one bar as the grid step
};

// The playlist's colour and name of a clip.
class TPLClipLook {
public:
    virtual ~TPLClipLook() = default;
    virtual int32_t PLClipColor(const TPLEvent& Clip) = 0;
    virtual std::u16string PLClipName(const TPLEvent& Clip) = 0;
};

struct TPLTrackInfo {
    std::u16string Name; // empty: the default name
    int32_t Color = DefaultClipColor;
    int32_t IconIndex = 0;
    float HeightScale = 1.0f;
    int32_t ForcedHeight = 1;
    bool Enabled = true; // plays (not muted)
    bool ClipLock = false;
    bool LinkToAbove = false;
    int32_t LiveLoopMode = 0;
    int32_t LiveTrigMode = 0;
    int32_t LiveTrigSnap = 5;
    int32_t LiveTrigQueue = 0; // a switch
    int32_t LiveTrigTol = 1;   // a switch: late triggers within the tolerance count as on time
    int32_t LivePosSnap = 0;
    TActivity Activity;
    // Drawing and layout, kept by the playlist.
    int32_t BackColor = 0, TextColor = 0, ActivityColor = 0;
    std::array<int32_t, 4> ItemRect{}, IconRect{}, MuteRect{};
    int32_t Top = 0, Height = 0, CaptionH = 0;
    int32_t Tag = 0, Tag2 = 0, Tag3 = 0, Tag4 = 0;
    // Live play.
    int32_t LiveBlockNum = -1; // queued
    int32_t LiveLPBlockNum = -1;
    int32_t LivePlayingBlockNum = -1;
    int32_t LivePlayingBlockPos = -1;
    int32_t LivePlayingBlockStartTime = -1;
    int32_t LivePlayingBlockTrigTime = 0;
    int32_t LivePlayingBlockPlayingTime = -1;
    float LivePlayingBlockPlayingTimeDiv = 0;
    float LivePlayingBlockBlinkTime = 0;
    int32_t LiveClearLastTime = NoLiveClearTime; // a pending live clear
    std::vector<TLiveBlock> LiveBlockT;
    std::array<int32_t, 3> LiveCtrlXY{LiveCtrlCentre, LiveCtrlCentre, LiveCtrlCentre};
    std::array<int32_t, 2> LiveCtrlXY_Base{};

    // The reset values of track TrackNum (its name and colour included).
    void Reset(int32_t TrackNum);
    bool IsLiveDefault() const;
    bool IsDefault() const;

    // Each setting becomes (Value + setting + N) mod N, under the mixer lock.
    void IncLiveLoopMode(int32_t Value, TPICriticalSection& MixLock);
    void IncLiveTrigMode(int32_t Value, TPICriticalSection& MixLock);
    void IncLiveTrigSnap(int32_t Value, TPICriticalSection& MixLock);
    void IncLivePosSnap(int32_t Value, TPICriticalSection& MixLock);

    // The time at which a trigger at Time takes effect; SnapMode 2 or more leaves it, 1 uses the
    // playlist's snap, 0 or less the track's trigger snap.
    int32_t SnapTime(int32_t SnapMode, int32_t Time, int32_t Length, int32_t TolTime, const TLiveTimeBase& Base) const;
    // Where a newly started block begins to play.
    int32_t SnapPos(int32_t Time, int32_t Length, int32_t TicksPerBeat) const;

    const TPLEvent* GetLiveEvent(int32_t BlockNum) const;
    // The block that plays after the one at BlockNum ends; the random modes draw from the
    // shared generator.
    int32_t NextBlockNum(int32_t BlockNum) const;
    int32_t LiveRoughBlockNum() const { return LiveBlockNum < 0 ? -1 : LiveBlockNum >> 16; }
    bool CanPlay() const { return Enabled && LiveClearLastTime == NoLiveClearTime; }
    void LiveSetPlayingBlockNum(int32_t SetBlockNum, int32_t SetTime, int32_t MixTick);
    int32_t LiveGetPlayingBlockPos() const;

    // Block states: bit 0 content, bit 1 queued, bit 2 playing. Simple: 0 empty, 1 filled,
    // 2 playing, 3 queued. Simplest: 0 empty, 1 filled, 2 queued or playing.
    int32_t LiveGetBlockStatus(int32_t BlockNum) const;
    int32_t LiveGetBlockStatus_Simple(int32_t BlockNum) const;
    int32_t LiveGetBlockStatus_Simplest(int32_t BlockNum) const;
    // Track state: bit 0 has blocks, bit 1 queued, bit 2 playing. Simple: 0 no blocks, 1 queued,
    // 2 idle, 3 playing.
    int32_t LiveGetStatus() const;
    int32_t LiveGetStatus_Simple() const;
    int32_t LiveGetBlockColor(int32_t BlockNum, TPLClipLook& Look) const;
    std::u16string LiveGetBlockName(int32_t BlockNum, TPLClipLook& Look) const;

private:
    const TPLEvent* FirstClip(int32_t BlockNum) const;
};

// Every track reset by its number, as at start-up.
class TPLTrackTable : public std::array<TPLTrackInfo, PLTrackCount> {
public:
    TPLTrackTable();
};

bool IsPLTrackDefault(const TPLTrackTable& Table, int32_t TrackNum);
bool IsPLTrackLiveDefault(const TPLTrackTable& Table, int32_t TrackNum);
void ResetLiveBlockNums(TPLTrackTable& Table);
// The highest simplest block state over the rectangle's tracks (within 1..199) and blocks.
int32_t GetLiveRectState(const TPLTrackTable& Table, const TLiveRect& Rect);
