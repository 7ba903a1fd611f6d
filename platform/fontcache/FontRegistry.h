#pragma once
// The cache's index of fonts by file and properties, and its counts.
#include <map>
#include <mutex>
#include <string>

#include "platform/fontcache/CachedFont.h"

class TFontRegistry {
public:
    static TFontRegistry& Instance();
    ~TFontRegistry();

    TQuickCachedFont* Acquire(const char* FileName, const TQuickFontProperties& Properties);
    void Release(TCachedFont* Font);
    void Remove(TCachedFont* Font);
    void Destroy(TCachedFont* Font);
    void Stats(TFontCacheStats& Stats);
    void CleanUp();

private:
    void Forget(TCachedFont* Font);

    std::mutex FLock;
    std::map<std::string, TCachedFont*> FFonts;
};
