#pragma once
// The offline render's links in the program: its dialog parts reach the render dialog while one
// is open. The main window's and the channels' parts do what a program without those windows
// can: nothing.
#include "engine/mixer/RenderLinks.h"

class TEngineRenderLinks : public TRenderLinks {
public:
    void ShowRenderRunning(bool Running) override;
    void RestoreApplication() override;
};
