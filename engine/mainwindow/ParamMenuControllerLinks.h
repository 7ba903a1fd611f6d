#pragma once
// The parameter menu's generic link item as the program checks it: a generic mapping drives the
// event. The project links and both link windows are the default links'.
#include "engine/mainwindow/ParamMenuLinks.h"

class TEngineParamMenuControllerLinks final : public TParamMenuControllerLinks {
public:
    bool HasGenericLink(int32_t EventID) override;
};

// The program's, for as long as it runs.
TEngineParamMenuControllerLinks& EngineParamMenuControllerLinks();
