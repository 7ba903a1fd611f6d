/*
 * Keeps one shared font for each pairing of file and sanitized properties, with its users counted
 * in Holds. Acquire finds or opens it, Release gives a hold back, and a font without holds stays
 * in FFonts for reuse until CleanUp, Remove or Destroy takes it out. FLock guards both the map and
 * the counts.
 */
#include "platform/fontcache/FontRegistry.h"

#include <cstring>
#include <vector>

#include "platform/fontcache/FontFiles.h"

TFontRegistry& TFontRegistry::Instance()
{
    static TFontRegistry Registry;
    return Registry;
}

TFontRegistry::~TFontRegistry()
{
    for (const auto& [Key, Font] : FFonts)
        delete Font;
}

TQuickCachedFont* TFontRegistry::Acquire(const char* FileName, const TQuickFontProperties& Properties)
{
    const std::string File = ResolveFontFile(FileName ? FileName : "");
    if (File.empty())
        return nullptr;
    const TQuickFontProperties Sane = SanitizeProperties(Properties);
    std::string Key(reinterpret_cast<const char*>(&Sane), sizeof(Sane));
    Key += File;
    // The lock stays held while the file opens, so two threads missing the same key cannot both
    // add a font.
    std::lock_guard<std::mutex> Guard(FLock);
    if (auto Found = FFonts.find(Key); Found != FFonts.end()) {
        ++Found->second->Holds;
        return Found->second;
    }
    std::unique_ptr<TFontFace> Face = TFontFace::Open(File, Sane);
    if (!Face)
        return nullptr;
    TCachedFont* Font = new TCachedFont(Key, std::move(Face));
    FFonts.emplace(Key, Font);
    return Font;
}

void TFontRegistry::Release(TCachedFont* Font)
{
    std::lock_guard<std::mutex> Guard(FLock);
    if (--Font->Holds == 0 && !Font->InCache)
        delete Font; // taken out of the cache while held: nobody can find it again
}

// Callers hold FLock, which is not recursive. The InCache test matters after a Remove: a newer
// font may own the same key by then, and erasing by key would drop that one.
void TFontRegistry::Forget(TCachedFont* Font)
{
    if (Font->InCache)
        FFonts.erase(Font->Key());
    Font->InCache = false;
}

void TFontRegistry::Remove(TCachedFont* Font)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Forget(Font);
    if (Font->Holds == 0)
        delete Font;
}

// Deletes whatever Holds says, so no holder may use or release Font afterwards.
void TFontRegistry::Destroy(TCachedFont* Font)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Forget(Font);
    delete Font;
}

void TFontRegistry::Stats(TFontCacheStats& Stats)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Stats = {};
    int64_t Bytes = 0;
    for (const auto& [Key, Font] : FFonts) {
        ++Stats.Fonts;
        Stats.ReleasedFonts += Font->Holds == 0;
        Bytes += int64_t(sizeof(TCachedFont)) + Font->BytesUsed();
    }
    Stats.BytesUsed = int32_t(std::min<int64_t>(Bytes, INT32_MAX));
}

void TFontRegistry::CleanUp()
{
    std::lock_guard<std::mutex> Guard(FLock);
    // Collected first because Forget erases from FFonts, which would invalidate the loop's
    // iterator.
    std::vector<TCachedFont*> Unheld;
    for (const auto& [Key, Font] : FFonts)
        if (Font->Holds == 0)
            Unheld.push_back(Font);
    for (TCachedFont* Font : Unheld) {
        Forget(Font);
        delete Font;
    }
}
