/*
 * Reads disk-kept samples into memory ahead of playback. Connecting the first client starts one
 * shared thread and disconnecting the last ends it. The thread turns a client's reported frame
 * into a span, and CacheFromTo maps and touches one window of it per round. ThreadLock is taken
 * before InstanceListLock, and the thread takes only the second, so joining it under ThreadLock
 * cannot deadlock.
 */
#include "Units/audio/WAV_Streaming.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "platform/win/FileMapping.h"
#include "platform/win/LightSync.h"
#include "platform/win/ThreadPriority.h"

namespace {

// Touches one byte in every 64 so the system reads the pages in; nothing is copied.
void TouchMemory(const uint8_t* p, uint64_t Size) {
    // The volatile reads keep the optimizer from dropping a loop whose sum nobody needs.
    uint8_t Sum = 0;
    for (uint64_t i = 0; i < Size; i += 64)
        Sum ^= reinterpret_cast<const volatile uint8_t*>(p)[i];
    static std::atomic<uint8_t> Sink;
    Sink.store(Sum, std::memory_order_relaxed);
}

class TWAVStreamingThread {
public:
    TWAVStreamingThread() : Thread([this] { Execute(); }) {}
    ~TWAVStreamingThread() {
        // The flag is set before the event, so a thread woken from its wait finds it on the next
        // loop test.
        Terminated.store(true);
        WaitEvent.Set();
        Thread.join();
    }
    std::vector<TWAVStreaming*> InstanceList;
    std::mutex InstanceListLock;

private:
    void Execute() {
        ResetFPU();
        ResetMXCSR();
        SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
        while (!Terminated.load()) {
            bool Mapped = false;
            {
                // Held while mapping and touching, so Disconnect cannot take a client away in
                // mid-use.
                std::lock_guard<std::mutex> Lock(InstanceListLock);
                // The latest client first; earlier ones once every later one is covered.
                for (size_t i = InstanceList.size(); i-- > 0 && !Mapped;) {
                    TWAVStreaming& Client = *InstanceList[i];
                    const int32_t From = Client.NextPosition.load(std::memory_order_relaxed);
                    // Added in 64 bits, since a frame near MaxInt plus the length ahead would
                    // overflow.
                    const int32_t To = int32_t(std::min<int64_t>(int64_t(From) + Client.AheadLength, MaxInt));
                    Mapped = Client.LockData.CacheFromTo(*Client.WAVSample, From, To);
                }
            }
            // After a successful mapping the next round starts at once.
            if (!Mapped)
                WaitEvent.WaitFor(100);
        }
    }
    std::atomic<bool> Terminated{false};
    TLightEvent WaitEvent;
    // Declared last, so the list, locks, flag and event exist before Execute runs.
    std::thread Thread;
};

// Guards starting and stopping the thread; the thread guards its own list.
std::mutex ThreadLock;
TWAVStreamingThread* StreamingThread = nullptr;

} // namespace

bool StreamingThreadRunning() {
    std::lock_guard<std::mutex> Lock(ThreadLock);
    return StreamingThread != nullptr;
}

TWAVStreaming::TWAVStreaming(TWAVSample& SetWAVSample) : WAVSample(&SetWAVSample) {
    // Ten seconds in frames: 441000 at 44100 Hz, but 1920000 at 192000 Hz is held to 1048576.
    AheadLength = int32_t(std::clamp<int64_t>(Round(SetWAVSample.MSToSamples(10000)), 1024, 1048576));
    LockData.Init();
    Connect();
}

TWAVStreaming::~TWAVStreaming() {
    // Must come first: until it returns, the thread may be using LockData.
    Disconnect();
    LockData.DeInit();
}

void TWAVStreaming::Connect() {
    std::lock_guard<std::mutex> Lock(ThreadLock);
    if (!StreamingThread)
        StreamingThread = new TWAVStreamingThread();
    std::lock_guard<std::mutex> ListLock(StreamingThread->InstanceListLock);
    StreamingThread->InstanceList.push_back(this);
}

void TWAVStreaming::Disconnect() {
    std::lock_guard<std::mutex> Lock(ThreadLock);
    if (!StreamingThread)
        return;
    // The list lock lives inside the object deleted below and the thread needs it to finish its
    // round, so the inner scope releases it first.
    bool Empty;
    {
        std::lock_guard<std::mutex> ListLock(StreamingThread->InstanceListLock);
        auto& List = StreamingThread->InstanceList;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
        Empty = List.empty();
    }
    if (Empty) {
        delete StreamingThread; // waits for the thread, which holds no lock between rounds
        StreamingThread = nullptr;
    }
}

bool TWAVLockData::CacheFromTo(TWAVSample& Sample, int32_t x1, int32_t x2) {
    if (Sample.IsInRAM() || Sample.IsEmpty())
        return false;
    const uint64_t G = AllocationGranularity();
    const int32_t s = Sample.FFrameShift;
    const uint64_t O = Sample.hMappingOfs;
    const uint64_t DataEnd = O + uint64_t(Sample.GetSize());
    uint64_t w = uint64_t(std::max<int64_t>(Round(Sample.MSToSamples(300)), 0)) << s;
    // Whole granules, at least one. With G 65536, 52920 bytes become 65536 and 230400 become
    // 196608.
    w = std::max(w / G * G, G);
    Sample.ClipX1X2(x1, x2);
    uint64_t Start = ((uint64_t(x1) << s) + O) / G * G;
    const uint64_t End = ((uint64_t(x2) << s) + O + G - 1) / G * G;
    // Steps one window past the last, up to End. A last window beyond End means the player jumped
    // back, so reading restarts at x1.
    if (LastL != 0 && LastX <= End)
        Start = std::min(std::max(Start, LastX + w), End);
    w = Start < DataEnd ? std::min(w, DataEnd - Start) : 0;
    bool Result = false;
    if (Start != LastX || LastL == 0) {
        if (pMapping)
            TFileMapping::UnmapView(pMapping);
        pMapping = nullptr;
        if (w > 0)
            if (const uint8_t* View = Sample.hMapping->MapView(Start, w)) {
                pMapping = const_cast<uint8_t*>(View);
                TouchMemory(View, w);
                Result = true;
            }
        // Remembered even when mapping failed, so the next call does not retry the same window.
        LastX = Start;
    }
    LastL = 1;
    return Result;
}
