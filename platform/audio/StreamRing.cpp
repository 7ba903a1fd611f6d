/*
 * Keeps the cursors of a looping two-half buffer and signals events when playback reaches given
 * positions. Consume copies from the play cursor, publishes the new cursor and then calls Notify,
 * while Play fires the position under the cursor itself. Cursor, lead and play state cross between
 * threads as atomics; the notification table is plain data, so it must not change while a consumer
 * runs.
 */
#include "platform/audio/StreamRing.h"

#include <algorithm>
#include <cstring>

void TStreamRing::Setup(TStreamSampleFormat Format, int32_t HalfFrames)
{
    FFormat = Format;
    FHalfFrames = HalfFrames;
    FData.assign(size_t(TotalBytes()), 0);
    FNotificationCount = 0;
    FWake = nullptr;
    FPlayBytes.store(0);
    FFramesWritten.store(0);
    FFramesPlayed.store(0);
    FDeviceUnderflows.store(0);
}

bool TStreamRing::SetNotificationPositions(const TStreamNotification* Positions, int32_t Count, TLightEvent* Wake)
{
    FNotificationCount = 0;
    if (Count > MaxNotifications)
        return false;
    for (int32_t I = 0; I < Count; ++I) {
        const int32_t Offset = Positions[I].OffsetBytes;
        if (Offset < 0 || Offset >= TotalBytes() || !Positions[I].Event ||
            (I > 0 && Offset <= Positions[I - 1].OffsetBytes))
            return false;
    }
    std::copy(Positions, Positions + Count, FNotifications);
    FWake = Wake;
    FNotificationCount = Count;
    return true;
}

void TStreamRing::SetPlayCursor(int32_t Bytes)
{
    FPlayBytes.store(TotalBytes() ? Bytes % TotalBytes() : 0, std::memory_order_release);
}

int32_t TStreamRing::WriteCursor() const
{
    return (PlayCursor() + FLeadBytes.load(std::memory_order_acquire)) % TotalBytes();
}

// A start counts as reaching the play cursor's own position.
void TStreamRing::Play()
{
    const int32_t P = PlayCursor();
    FPlaying.store(true, std::memory_order_release);
    // The range (P - 1, P] holds just P; adding the total first keeps P = 0 from going negative.
    Notify((P + TotalBytes() - 1) % TotalBytes(), 1);
}

void TStreamRing::Clear()
{
    std::fill(FData.begin(), FData.end(), uint8_t(0));
}

void TStreamRing::FinishWrite(int32_t Bytes)
{
    FFramesWritten.fetch_add(Bytes / BlockAlign(), std::memory_order_acq_rel);
}

void TStreamRing::Consume(void* Dest, int32_t Frames)
{
    const int32_t Bytes = Frames * BlockAlign();
    auto* Out = static_cast<uint8_t*>(Dest);
    if (!Playing() || FData.empty()) {
        std::memset(Out, 0, size_t(Bytes));
        return;
    }
    const int32_t Total = TotalBytes();
    const int32_t P = PlayCursor();
    const int32_t First = std::min(Bytes, Total - P);
    std::memcpy(Out, FData.data() + P, size_t(First));
    std::memcpy(Out + First, FData.data(), size_t(Bytes - First));
    // Stored before Notify, so a thread woken by an event reads the new cursor.
    FPlayBytes.store((P + Bytes) % Total, std::memory_order_release);
    FFramesPlayed.fetch_add(Frames, std::memory_order_acq_rel);
    Notify(P, Bytes);
}

void TStreamRing::Notify(int32_t From, int32_t Bytes)
{
    const int32_t Total = TotalBytes();
    bool Any = false;
    for (int32_t I = 0; I < FNotificationCount; ++I) {
        int32_t Ahead = FNotifications[I].OffsetBytes - From;
        // A position at From itself counts as a full lap ahead. With 8192 bytes in all, From 6144
        // and 2048 bytes played, offset 0 gives -6144 + 8192 = 2048 and is reached.
        if (Ahead <= 0)
            Ahead += Total;
        if (Ahead <= Bytes) {
            FNotifications[I].Event->Set();
            Any = true;
        }
    }
    if (Any && FWake)
        FWake->Set();
}

int32_t StreamPeriodFor(int32_t HalfFrames)
{
    // Halves of 1024 frames give 128, 256, then 512; halves of 1000 stop at 256, because 512
    // exceeds 500.
    int32_t Period = 128;
    while (Period * 2 <= HalfFrames / 2)
        Period *= 2;
    return Period;
}
