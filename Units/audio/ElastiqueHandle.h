#pragma once
// A handle of its own on the stretching library, for one binding (the beat tracker, the pitch
// analyser): loaded on the first request, freed at exit. When the library or one of the
// binding's exports is missing it is freed again, and the next request tries anew.
#include <mutex>
#include <vector>

class TElastiqueHandle {
public:
    explicit TElastiqueHandle(std::vector<const char*> Exports) : FNames(std::move(Exports)) {}
    ~TElastiqueHandle() { Unload(); }
    TElastiqueHandle(const TElastiqueHandle&) = delete;
    TElastiqueHandle& operator=(const TElastiqueHandle&) = delete;

    // The exports in the order they were named, or none when the load failed.
    std::vector<void*> Load();
    void Unload();

private:
    std::mutex FLock; // the first load happens once even when two threads ask together
    void* FHandle = nullptr;
    std::vector<const char*> FNames;
    std::vector<void*> FExports;
};
