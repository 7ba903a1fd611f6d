#pragma once
// The offline render's links in the program: its dialog parts reach the render dialog while one
// is open; the channels render with the render's interpolation. The main window's parts do what
// a program without those windows can: nothing.
#include "engine/mixer/RenderLinks.h"

class TVoiceEngine;

class TEngineRenderLinks : public TRenderLinks {
public:
    void ShowRenderRunning(bool Running) override;
    void RestoreApplication() override;
    int32_t Interpolation() override;
    // The resampling quality every voice started from now on binds; plugins keep the quality
    // they were made with.
    void SetChannelInterpolation(int32_t Interpolation, int32_t QualityFlags, bool Dither) override;

    TVoiceEngine* Voices = nullptr;
};
