#pragma once
// Where a control of a plugin window sits, for the parameter menu: the window's channel and its
// tracking page. Envelope pages stay 0 until the envelope sheet is built.
#include "engine/mainwindow/ParamMenuLinks.h"

class TPluginWindowPlaces : public TParamMenuPluginWindowLinks {
public:
    bool PluginWindowPlace(TControl& Control, TPluginWindowPlace& Place) override;
};
