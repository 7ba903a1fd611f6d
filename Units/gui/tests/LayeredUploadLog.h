/*
 * Puts a recorder in place of the layered update function for as long as a TUploadLog lives, so
 * that a test can check what its forms ask for.
 */
#pragma once
// Every layered upload of a test, as asked for; the uploads themselves go on to the window core.
#include <optional>
#include <vector>

#include "Units/base/VistaUtil.h"
#include "platform/win/Layered.h"
#include "testing/ScopedOverride.h"

struct TUploadSeen {
    HWND Wnd;
    // Empty when the caller passed a null pointer, which keeps "not given" apart from a zero
    // value.
    std::optional<TPoint> To;
    std::optional<TSize> Size;
    bool Picture;
    uint8_t Alpha;
    std::optional<TRect> Dirty;
};

struct TUploadLog {
    // Static because the recorder is a plain function pointer and its lambda can capture no
    // instance; two logs alive at once would share it.
    static inline std::vector<TUploadSeen> Seen;
    vntest::TScopedOverride<BOOL (*)(HWND, const TUpdateLayeredWindowInfo*)> Recorder{
        UpdateLayeredWindowIndirect, [](HWND Wnd, const TUpdateLayeredWindowInfo* Info) -> BOOL {
            Seen.push_back({Wnd, Info->pptDst ? std::optional(*Info->pptDst) : std::nullopt,
                            Info->psize ? std::optional(*Info->psize) : std::nullopt, Info->hdcSrc != nullptr,
                            Info->pblend->SourceConstantAlpha,
                            Info->prcDirty ? std::optional(*Info->prcDirty) : std::nullopt});
            return layered::UpdateLayeredWindowIndirect(Wnd, Info);
        }};
    TUploadLog() { Seen.clear(); }
};
