/*
 * Draws a channel's sample, plays it while the left button is held and turns a long enough drag
 * into a file drop. Bind chooses the channel that the painting and the mouse handlers work on.
 * FPreviewing ties the handlers together: a left press sets it and starts the preview, and either
 * the release or the drag out clears it and stops the preview. PaintPicture serves both the
 * control itself and the drag image.
 */
#include "Units/host/engine/PluginSampleScope.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/Input.h"

namespace {

constexpr uint32_t ScopeFrame = 0xFF191F23, SpectrumInside = 0xFF000000;
// TColor keeps blue above green above red: 0x00302A25 is red 0x25, green 0x2A, blue 0x30. The two
// constants above are ARGB and go to the drawing calls as they are.
constexpr TColor ScopeBack = 0x00302A25, ScopeLine = 0x00E0C8A0;
constexpr uint8_t SpectrumViewFlag = 0x80;
constexpr int32_t SpectrumQuality = 4096;
constexpr int32_t DraggedNote = 60;
constexpr int32_t TextLeft = 5, TextBottom = 6, BitDepthGap = 14;
constexpr uint32_t TextBottomLeft = 16;
constexpr char16_t ChannelsGlyph = u'\uF065';

// Makes one UTF-16 unit of each byte, which is right for ASCII text such as digits.
std::u16string ToText(const std::string& S) { return std::u16string(S.begin(), S.end()); }

} // namespace

TPluginSampleScope::TPluginSampleScope(TPluginForm& Form)
    : THQWAVScope(&Form), FForm(Form), FDropSource(std::make_unique<TDropFileSource>(nullptr))
{
    SetName(u"WAVScope");
    SpecMaxQuality = SpectrumQuality;
    SetBackColor(ScopeBack);
    SetLineColor(ScopeLine);
}

TPluginSampleScope::~TPluginSampleScope() = default;

void TPluginSampleScope::Bind(TPublicChannel* Channel)
{
    FChannel = Channel;
    TWAVSample* Sample = Channel ? Channel->WAVSample.get() : nullptr;
    SetWAVSample(Sample);
    // Without a sample the base class is given null, and the hint, view mode and enabled state
    // keep their former values.
    if (!Sample)
        return;
    Hint = u"|^d" + Sample->GetDescription(0) + u", " + (Sample->IsInRAM() ? u"in RAM" : u"on disk");
    SetVisMode(Channel->ScopeVisMode & SpectrumViewFlag ? 1 : 0);
    SetMultiChannel(Channel->ScopeMultiChannel);
    SetEnabled(!Sample->IsEmpty());
    Invalidate();
}

void TPluginSampleScope::DrawWaveData()
{
    if (TDIB* DIB = QuickCanvas().FDIB)
        PaintPicture(*DIB, {0, 0, Width(), Height()});
}

void TPluginSampleScope::PaintPicture(TDIB& DIB, const TRect& R)
{
    DIB.FillRect(R, ScopeFrame, 256);
    const TRect Inside{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    // BackColor is a TColor, so it has to become an opaque ARGB value before the fill.
    DIB.FillRect(Inside, VisMode() != 0 ? SpectrumInside : OpaqueFromTColor(uint32_t(BackColor())), 256);
    if (!FWAVSample || FWAVSample->IsEmpty())
        return;
    DrawWaveData_HQ(DIB, Inside, DrawColor());
    TQuickFont& Font = QuickFont();
    const double X = Inside.Left + TextLeft, Y = Inside.Bottom - TextBottom;
    const uint32_t Ink = Font.GetDrawColor();
    DIB.DrawText(Font, ChannelsGlyph + ToText(std::to_string(FWAVSample->FNumChans)), X, Y, TextBottomLeft, Ink, 256);
    DIB.DrawText(Font, ToText(WAVFormatName(FWAVSample->FFormat)), X + BitDepthGap, Y, TextBottomLeft, Ink, 128);
    DrawLoopPoints(DIB, Inside);
}

void TPluginSampleScope::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    THQWAVScope::MouseDown(Button, Shift, X, Y);
    if (!FChannel)
        return;
    if (Button == TMouseButton::mbLeft) {
        // MouseMove measures the drag distance from this point.
        FDownAt = {X, Y};
        FPreviewing = true;
        FForm.Links().PreviewChannelSample(*FChannel);
    } else if (Button == TMouseButton::mbRight) {
        Tag = intptr_t(FForm.Plugin);
        FForm.Links().PopupPluginSampleMenu(*FChannel, ClientToScreen({X, Y}));
    }
}

void TPluginSampleScope::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    THQWAVScope::MouseMove(Shift, X, Y);
    // The movement has to exceed the system's threshold on one axis: with a threshold of 4 pixels,
    // 4 is still a click and 5 is a drag.
    const bool Beyond = std::abs(X - FDownAt.X) > GetSystemMetrics(SM_CXDRAG) ||
                        std::abs(Y - FDownAt.Y) > GetSystemMetrics(SM_CYDRAG);
    // FPreviewing is set only after MouseDown has found a channel, so testing it first guards the
    // access to FChannel. A sample without a file name has nothing to drop.
    if (FPreviewing && (Shift & ssLeft) && Beyond && !FChannel->WAVSample->SampleFileName.empty())
        DragOut();
}

void TPluginSampleScope::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    THQWAVScope::MouseUp(Button, Shift, X, Y);
    if (Button == TMouseButton::mbLeft && FPreviewing) {
        FPreviewing = false;
        FForm.Links().StopChannelSamplePreview(*FChannel);
    }
}

void TPluginSampleScope::DragOut()
{
    // Cleared before the drag so that a later MouseUp does not stop the preview a second time.
    FPreviewing = false;
    TPluginFormLinks& Links = FForm.Links();
    Links.StopChannelSamplePreview(*FChannel);
    // Half the view, but at least one pixel each way: a 712 by 92 view gives a 356 by 46 picture
    // with its hot spot at 178, 0.
    TDIB Picture(std::max(1, Width() / 2), std::max(1, Height() / 2), 32, false);
    PaintPicture(Picture, {0, 0, Picture.Width(), Picture.Height()});
    TDropFileSource& Source = *FDropSource;
    Source.Files = {LocateDataFile(FChannel->WAVSample->SampleFileName)};
    Source.ShowImage = true;
    Source.DragImage = &Picture;
    Source.ImageHotSpotX = Picture.Width() / 2;
    Source.ImageHotSpotY = 0;
    // Collapsed to its caption, the window leaves the desktop free for the drop.
    const bool WasCaptionOnly = FForm.CaptionOnly();
    const TRect Kept = FForm.BoundsRect();
    const auto Restore = [&] {
        FForm.SetCaptionOnly(WasCaptionOnly);
        // A window without editor limits does not count itself collapsed: its size comes back here.
        if (!WasCaptionOnly)
            FForm.SetBoundsRect(Kept);
    };
    FForm.SetCaptionOnly(true);
    dragdrop::TDragResult Result = dragdrop::drCancel;
    // The window has to come back even when the drag throws. The exception then travels on, past
    // the note release and DraggedOut.
    try {
        Result = Source.Execute();
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
    Links.ReleaseChannelNote(*FChannel, DraggedNote);
    DraggedOut(Result);
}

void TPluginSampleScope::DraggedOut(dragdrop::TDragResult Result)
{
    const bool Dropped = Result == dragdrop::drDropCopy || Result == dragdrop::drDropMove || Result == dragdrop::drDropLink;
    // A cancelled drag ends here without touching voices or browser, and the empty test protects
    // front() below.
    if (!Dropped || FDropSource->Files.empty())
        return;
    if (FChannel->Hosting.Song.Playing)
        FForm.Links().ReleaseChannelVoices(*FChannel);
    FForm.Links().SetRecentBrowserFile(FDropSource->Files.front());
}
