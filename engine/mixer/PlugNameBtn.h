#pragma once
// The name button of an effect slot row in the mixer's shared panel: a flat box for an empty
// slot, a shaded one for a slot holding a plugin (pressed while its editor shows), with the
// plugin's icon and name. The tag holds the slot it shows.
#include "Units/controls/MyTransBtn_QuickBtn.h"

class TPluginRack;

class TPlugNameBtn : public TQuickBtn {
public:
    using TQuickBtn::TQuickBtn;
    TPluginRack* Slot() const { return reinterpret_cast<TPluginRack*>(Tag); }

protected:
    void Paint() override;
};
