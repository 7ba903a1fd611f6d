#pragma once
// A font of the cache: one face at one set of properties, shared by every caller that asked
// for the same and counted by their holds.
#include <memory>
#include <string>

#include "platform/fontcache/FontFace.h"
#include "platform/fontcache/TextLayout.h"

class TCachedFont final : public TQuickCachedFont {
public:
    TCachedFont(std::string Key, std::unique_ptr<TFontFace> Face) : FKey(std::move(Key)), FFace(std::move(Face)) {}

    void Release() override;
    void DestroyObject() override;
    void CacheCommonChars() override;
    void DrawText(TQFTextParams& Params) override;
    void GetMetrics(TQuickFontMetrics& Metrics) override;
    void RemoveFromCache() override;

    const std::string& Key() const { return FKey; }
    int64_t BytesUsed() const { return FFace->BytesUsed(); }
    // Guarded by the cache's lock.
    int32_t Holds = 1;
    bool InCache = true;

private:
    friend class TFontRegistry;
    ~TCachedFont() override = default;
    void InkBounds(double& Left, double& Top, double& Right, double& Bottom);
    void Draw(const TQFTextParams& Params);

    std::string FKey;
    std::unique_ptr<TFontFace> FFace;
    TTextLayout FLayout; // reused by each call under the face's lock
};
