/*
 * Passes the font entries on to the one registry, and bank requests to the source last handed in.
 */
#include "platform/fontcache/FontCache.h"

#include <atomic>

#include "platform/fontcache/FontRegistry.h"

namespace {
std::atomic<TThreadBankSource> ThreadBankSource{nullptr};
}

TQuickCachedFont* FontCache_AcquireFont(const char* FileName, const TQuickFontProperties& Properties)
{
    return TFontRegistry::Instance().Acquire(FileName, Properties);
}

void FontCache_GetStats(TFontCacheStats& Stats)
{
    TFontRegistry::Instance().Stats(Stats);
}

void FontCache_CleanUp()
{
    TFontRegistry::Instance().CleanUp();
}

void FontCache_SetThreadBankSource(TThreadBankSource Source)
{
    ThreadBankSource = Source;
}

TSharedThreadBank* FontCache_AcquireSharedThreadBank(int32_t Kind)
{
    // Read once, so that the test and the call use the same pointer even if another thread changes
    // the source in between.
    const TThreadBankSource Source = ThreadBankSource;
    return Source ? Source(Kind) : nullptr;
}
