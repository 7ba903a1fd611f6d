#pragma once
// The parameter menu's view of the plugin windows: a control on one takes its window's
// envelope and tracking pages and its channel. GUI thread only.
#include "engine/mainwindow/ParamMenuLinks.h"

class TParamMenuPluginWindows : public TParamMenuPluginWindowLinks {
public:
    bool PluginWindowPlace(TControl& Control, TPluginWindowPlace& Place) override;
};
