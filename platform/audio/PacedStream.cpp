/*
 * Reads the ring one period at a time into a scratch buffer and passes it to Deliver. Start sets
 * the ring playing; the Clock and AsRendered pacings then run on a thread, while with Virtual
 * pacing Advance does the reading on the caller's. Stop joins the thread before halting the ring,
 * so the thread is done with the ring by then.
 */
#include "platform/audio/PacedStream.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr int32_t AsRenderedPatienceMs = 1000;

} // namespace

TPacedStream::~TPacedStream()
{
    Stop();
}

bool TPacedStream::Connect(std::string& Error)
{
    Error = ConnectFailure;
    ConnectFailure.clear();
    return Error.empty();
}

bool TPacedStream::OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string&)
{
    TPacedStream::CloseStream();
    FRing = &Ring;
    FRate = SampleRate;
    FPeriod = StreamPeriodFor(Ring.HalfFrames());
    FScratch.assign(size_t(FPeriod * Ring.BlockAlign()), 0);
    Ring.SetLead(std::min(FPeriod, Ring.HalfFrames() / 2));
    return true;
}

void TPacedStream::CloseStream()
{
    Stop();
    FRing = nullptr;
    FPeriod = 0;
}

bool TPacedStream::Start()
{
    if (!FRing)
        return false;
    Stop();
    ++StartCount;
    FRing->Play();
    if (FPacing != TStreamPacing::Virtual) {
        FRunning.store(true);
        FThread = std::thread([this] { Run(); });
    }
    return true;
}

void TPacedStream::Stop()
{
    // Counts only a ring that was playing, so the Stop inside Start adds nothing when the ring was
    // idle.
    if (FRing && FRing->Playing())
        ++StopCount;
    if (FThread.joinable()) {
        FRunning.store(false);
        FWakeUp.Set();
        FThread.join();
    }
    if (FRing)
        FRing->Stop();
}

void TPacedStream::Advance(int32_t Frames)
{
    // Whole periods only, rounded up: 300 frames at a period of 256 play 512.
    for (int32_t Done = 0; FRing && Done < Frames; Done += FPeriod)
        PlayPeriod();
}

void TPacedStream::PlayPeriod()
{
    FRing->Consume(FScratch.data(), FPeriod);
    Deliver(FScratch.data(), FPeriod);
}

bool TPacedStream::PeriodRendered() const
{
    return FRing->FramesPlayed() + FPeriod <= FRing->FramesWritten();
}

void TPacedStream::Run()
{
    timespec Next;
    clock_gettime(CLOCK_MONOTONIC, &Next);
    const int64_t PeriodNs = int64_t(FPeriod) * 1000000000 / std::max(FRate, 1);
    int32_t WaitedMs = 0;
    while (FRunning.load()) {
        // A writer that waits for the play cursor itself would wait forever: after a while the
        // period plays as it stands.
        if (FPacing == TStreamPacing::AsRendered) {
            if (PeriodRendered() || WaitedMs >= AsRenderedPatienceMs) {
                PlayPeriod();
                WaitedMs = 0;
            } else {
                FWakeUp.WaitFor(1);
                ++WaitedMs;
            }
            continue;
        }
        PlayPeriod();
        // Deadlines add up from the start time, so time spent in PlayPeriod does not shift later
        // ones. A period of 441 frames at 44100 is 10000000 ns, and a sum past one second carries
        // into tv_sec.
        const int64_t Ns = Next.tv_nsec + PeriodNs;
        Next.tv_sec += time_t(Ns / 1000000000);
        Next.tv_nsec = long(Ns % 1000000000);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Next, nullptr);
    }
}
