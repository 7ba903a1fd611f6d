#pragma once
// The simple output's streaming buffer: two halves of stereo frames that the output thread
// writes while a device consumer plays them. The play cursor moves as the consumer reads; the
// write cursor stands one device period past it (what the device holds already). Reaching a
// notification position sets its event. The consumer side takes no lock and allocates nothing.
#include "platform/win/LightSync.h"

#include <atomic>
#include <cstdint>
#include <vector>

enum class TStreamSampleFormat { Int16, Float32 };
// Bytes of one stereo frame.
inline int32_t StreamFrameBytes(TStreamSampleFormat Format) { return Format == TStreamSampleFormat::Int16 ? 4 : 8; }

struct TStreamNotification {
    int32_t OffsetBytes;
    TLightEvent* Event;
};

class TStreamRing {
public:
    static constexpr int32_t MaxNotifications = 4;

    // With no consumer running: sizes the ring for two halves of HalfFrames and clears it.
    void Setup(TStreamSampleFormat Format, int32_t HalfFrames);
    // Positions must ascend and lie inside the ring; false (keeping none) otherwise. Wake, when
    // given, is set after any notification event, for a thread that waits on several.
    bool SetNotificationPositions(const TStreamNotification* Positions, int32_t Count, TLightEvent* Wake);

    TStreamSampleFormat Format() const { return FFormat; }
    int32_t BlockAlign() const { return StreamFrameBytes(FFormat); }
    int32_t HalfFrames() const { return FHalfFrames; }
    int32_t HalfBytes() const { return FHalfFrames * BlockAlign(); }
    int32_t TotalBytes() const { return 2 * HalfBytes(); }
    uint8_t* Data() { return FData.data(); }

    // Writer side.
    void SetPlayCursor(int32_t Bytes);
    int32_t PlayCursor() const { return FPlayBytes.load(std::memory_order_acquire); }
    int32_t WriteCursor() const;
    void Play();
    void Stop() { FPlaying.store(false, std::memory_order_release); }
    bool Playing() const { return FPlaying.load(std::memory_order_acquire); }
    void Clear();
    // A half has been written (consumers that play only what was rendered wait for it).
    void FinishWrite(int32_t Bytes);
    int64_t FramesWritten() const { return FFramesWritten.load(std::memory_order_acquire); }
    // Underflows the device itself reported since the last call.
    int32_t TakeDeviceUnderflows() { return FDeviceUnderflows.exchange(0, std::memory_order_acq_rel); }

    // Consumer side: the device reads Frames at a time (its period); the write cursor leads the
    // play cursor by LeadFrames.
    void SetLead(int32_t LeadFrames) { FLeadBytes.store(LeadFrames * BlockAlign(), std::memory_order_release); }
    // Copies Frames from the play cursor into Dest and moves the cursor on, or writes silence
    // while stopped. Frames at most one half.
    void Consume(void* Dest, int32_t Frames);
    int64_t FramesPlayed() const { return FFramesPlayed.load(std::memory_order_acquire); }
    void CountDeviceUnderflow() { FDeviceUnderflows.fetch_add(1, std::memory_order_acq_rel); }

private:
    // Sets the events of the positions in (From, From + Bytes], From + Bytes taken round the ring.
    void Notify(int32_t From, int32_t Bytes);

    TStreamSampleFormat FFormat = TStreamSampleFormat::Int16;
    int32_t FHalfFrames = 0;
    std::vector<uint8_t> FData;
    TStreamNotification FNotifications[MaxNotifications] = {};
    int32_t FNotificationCount = 0;
    TLightEvent* FWake = nullptr;
    std::atomic<int32_t> FPlayBytes{0};
    std::atomic<int32_t> FLeadBytes{0};
    std::atomic<bool> FPlaying{false};
    std::atomic<int64_t> FFramesWritten{0};
    std::atomic<int64_t> FFramesPlayed{0};
    std::atomic<int32_t> FDeviceUnderflows{0};
};

// The device period for halves of HalfFrames: a power of two (the sound servers mishandle other
// sizes) of at least 128 and at most half a half where that is 128 or more.
int32_t StreamPeriodFor(int32_t HalfFrames);
