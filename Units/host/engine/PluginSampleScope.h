#pragma once
// The sample sheet's waveform view: the channel's sample framed, with its channel count, bit
// depth and loop points. Holding the left button previews the channel; dragging takes the
// sample's file out of the program. GUI thread.
#include <memory>

#include "Units/controls/WAVScope.h"
#include "Units/gui/DropSourceEx.h"

class TPluginForm;
class TPublicChannel;

class TPluginSampleScope : public THQWAVScope {
public:
    explicit TPluginSampleScope(TPluginForm& Form);
    ~TPluginSampleScope() override;

    // Shows the channel's sample, its view settings and its hint.
    void Bind(TPublicChannel* Channel);
    // The view painted into R of DIB.
    void PaintPicture(TDIB& DIB, const TRect& R);
    void DrawWaveData() override;

    // The drag out; the tests reach it to script the drop.
    TDropFileSource& DropSource() { return *FDropSource; }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void DragOut();
    // The drag ended: the song's open voices of the channel go, the file is the browser's latest.
    void DraggedOut(dragdrop::TDragResult Result);

    TPluginForm& FForm;
    TPublicChannel* FChannel = nullptr;
    std::unique_ptr<TDropFileSource> FDropSource;
    bool FPreviewing = false;
    TPoint FDownAt{0, 0};
};
