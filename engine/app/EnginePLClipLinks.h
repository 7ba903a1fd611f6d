#pragma once
// Clip channels' links as the engine holds them: an automation clip drives its control
// through an internal controller link. The playlist editor, the rack, the settings window and
// the browser are not built here: their calls keep the defaults.
#include "engine/channels/PLClipLinks.h"

class TEngineObjects;

class TEnginePLClipLinks final : public TPLClipLinks {
public:
    explicit TEnginePLClipLinks(TEngineObjects& E) : E(E) {}
    void AddControllerLink(int32_t FromID, int32_t ToID, const std::u16string& Formula) override;

private:
    TEngineObjects& E;
};
