#pragma once
// Finishing a loaded project: its channels are checked, the rack shows its steps and is fitted
// to them, the mixer's delays and the output latency follow it, its controller links are
// sorted and the controllers hear that everything changed. The windows' refreshes and the
// online search are not built here: their calls do nothing.
#include "engine/files/ProjectFinishLinks.h"

class TEngineObjects;

class TEngineFinishLinks : public TProjectFinishLinks {
public:
    explicit TEngineFinishLinks(TEngineObjects& E) : E(E) {}
    void UpdateStepsShown() override;
    void ValidateChannels() override;
    void FitChannelRack() override;
    void UpdateFXTrackDelays() override;
    void UpdateOutputLatency() override;
    void SortControllerLinks() override;
    void NotifyControllers() override;

private:
    TEngineObjects& E;
};
