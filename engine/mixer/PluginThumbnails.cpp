/*
 * Turns a plugin's open editor window into a small cached picture. Saving takes one snapshot,
 * scales it down, writes it to disk under the plugin's UID and keeps a shadowed copy in
 * FThumbnail. Fetching returns that copy, or rebuilds it from the file on disk, so both paths must
 * agree on folder, file name and where the shadow is added.
 */
#include "engine/mixer/PluginThumbnails.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/WindowPicture.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/dsp_ipp/ippi.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

namespace {

constexpr int32_t ThumbnailPPI = 192;
constexpr int32_t ThumbnailMaxWidth = 256;
constexpr int32_t ThumbnailShadowStrength = 16;
// Enough for the editor to show and paint; a plugin that keeps posting cannot hold us up.
constexpr int32_t SnapShotPumpedMessages = 256;

std::u16string ThumbnailFolder() { return ProgramFolder + u"System/Config/Thumbnails/"; }
std::u16string ScreenshotFolder() { return ProgramFolder + u"System/Config/Screenshots/"; }

void ApplyThumbnailShadow(TDIB& Picture, double DisplayScale)
{
    const int32_t Size = int32_t(std::floor(2 * DisplayScale));
    Picture.Shadow(Size, ThumbnailShadowStrength, Size, Size);
}

} // namespace

TThumbnailSize ThumbnailSize(int32_t Width, int32_t Height, int32_t PPI)
{
    PPI = std::max(PPI, 96);
    const int32_t HalfHeight = Height / 2;
    // The 64 pixel minimum yields to half the height: a snapshot 100 high at 96 PPI gives 33, is
    // raised to 64, then cut to 50. Height must not be 0, as it divides below.
    int32_t H = std::min(std::clamp(int32_t(Round(Height * 32.0 / PPI)), 64, 128), HalfHeight);
    // Too wide a result is sized from the width instead. 1200 x 300 at 96 PPI first gives H = 100
    // and a width of 400, so H becomes 64 and the width 256.
    if (double(H) * Width / Height > ThumbnailMaxWidth)
        H = std::min(int32_t(Round(Height * double(ThumbnailMaxWidth) / Width)), HalfHeight);
    return {int32_t(Round(double(H) * Width / Height)), H};
}

std::unique_ptr<TDIB> TExPlugin::MakeSnapShot()
{
    if (!IsNative())
        return nullptr;
    ShowEditor(1);
    ShowSettings(false);
    TMsg Msg;
    // The null window takes messages for all windows of this thread, so other handlers can run
    // during the snapshot.
    for (int32_t I = 0; I < SnapShotPumpedMessages && PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE); ++I) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
    if (!EditorForm)
        return nullptr;
    return CopyWindowPicture(BrivoPlug->EditorHandle, EditorForm->CanvasPPI());
}

std::shared_ptr<TDIB> TExPlugin::MakeThumbnail(std::unique_ptr<TDIB> Snapshot) const
{
    // A height of 1 is refused because half of it, the thumbnail's limit, would be 0.
    if (!Snapshot || Snapshot->GetEmpty() || Snapshot->Width() <= 0 || Snapshot->Height() <= 1)
        return nullptr;
    const TThumbnailSize Size = ThumbnailSize(Snapshot->Width(), Snapshot->Height(), Snapshot->PPI);
    if (Size.Width <= 0 || Size.Height <= 0)
        return nullptr;
    auto Thumb = std::make_shared<TDIB>(Size.Width, Size.Height, 24, true);
    const bool Enlarging = Size.Width > Snapshot->Width() || Size.Height > Snapshot->Height();
    // Super sampling only reduces, so growth in either direction needs Lanczos.
    Snapshot->Stretch(*Thumb, Snapshot->GetRect(), Thumb->GetRect(), Enlarging ? IPPI_INTER_LANCZOS : IPPI_INTER_SUPER);
    Thumb->PPI = ThumbnailPPI;
    return Thumb;
}

void TExPlugin::SaveThumbnail()
{
    if (PluginType == PluginType_None)
        return;
    FreeThumbnail();
    // One snapshot serves both: taking it shows the editor and waits for its paint.
    std::unique_ptr<TDIB> Snapshot = MakeSnapShot();
    // The full-size copy must be made before the snapshot is moved away below. The screenshot
    // folder is not created here, so these pictures are written only where it already exists.
    const std::unique_ptr<TDIB> FullSnapshot =
        Snapshot && DirExists(ScreenshotFolder()) ? std::make_unique<TDIB>(*Snapshot, true) : nullptr;
    FThumbnail = MakeThumbnail(std::move(Snapshot));
    if (!FThumbnail)
        return;
    ForceDirs(ThumbnailFolder());
    // Saved before the shadow is drawn, because GetThumbnail adds a shadow to what it loads and
    // would otherwise double it.
    FThumbnail->SaveToFile(ThumbnailFolder() + GetUID() + u".png");
    ApplyThumbnailShadow(*FThumbnail, Hosting.Settings.DisplayScale);
    if (FullSnapshot)
        FullSnapshot->SaveToFile(ScreenshotFolder() + GetUID() + u".png");
}

std::shared_ptr<TDIB> TExPlugin::GetThumbnail()
{
    if (FThumbnail)
        return FThumbnail;
    // A missing or unreadable .png falls through to the .bmp. If neither loads, nothing is cached
    // and the next call searches the disk again.
    for (const char16_t* Ext : {u".png", u".bmp"}) {
        const std::u16string FileName = ThumbnailFolder() + GetUID() + Ext;
        if (!SafeFileExists(FileName))
            continue;
        auto Picture = std::make_shared<TDIB>();
        try {
            Picture->LoadFromFile(FileName);
        } catch (...) {
            // A damaged cache file is as good as none: the next snapshot replaces it.
            continue;
        }
        Picture->QuickStretch_PPI(int32_t(Round(96 * Hosting.Settings.DisplayScale)), 0);
        ApplyThumbnailShadow(*Picture, Hosting.Settings.DisplayScale);
        FThumbnail = Picture;
        return FThumbnail;
    }
    return nullptr;
}
