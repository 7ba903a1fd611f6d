#pragma once
// The parameter menu's link items as the program checks them: a project link or a generic
// link drives the event. The link items open the link windows.
#include "engine/mainwindow/ParamMenuLinks.h"

class TEngineParamMenuControllerLinks final : public TParamMenuControllerLinks {
public:
    bool HasControllerLink(int32_t EventID) override;
    bool HasGenericLink(int32_t EventID) override;
};

// The program's, for as long as it runs.
TEngineParamMenuControllerLinks& EngineParamMenuControllerLinks();
