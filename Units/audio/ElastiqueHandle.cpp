/*
 * Loads the library and looks up a fixed list of exports, all or nothing, under the same lock that
 * guards unloading.
 */
#include "Units/audio/ElastiqueHandle.h"

#include "Units/base/QVLibrary.h"

std::vector<void*> TElastiqueHandle::Load()
{
    std::lock_guard<std::mutex> G(FLock);
    if (!FHandle) {
        FHandle = LoadSharedDLL(u"Elastique.dll", true);
        if (!FHandle)
            return {};
        for (const char* Name : FNames) {
            void* Export = FindEntry(FHandle, Name);
            if (!Export) {
                // Freed in place because Unload would lock FLock a second time, which a std::mutex
                // does not allow.
                FreeSharedDLL(FHandle);
                FHandle = nullptr;
                FExports.clear();
                return {};
            }
            FExports.push_back(Export);
        }
    }
    return FExports;
}

void TElastiqueHandle::Unload()
{
    std::lock_guard<std::mutex> G(FLock);
    FreeSharedDLL(FHandle);
    FHandle = nullptr;
    FExports.clear();
}
