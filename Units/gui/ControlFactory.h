#pragma once
// The framework's forms and windows place a few controls of the controls folder (caption
// buttons, the menu window's scroll bar), which stands above this one. They know each by the
// members they use (QuickBtnIntf.h, NumBarIntf.h); the controls folder installs the makers of
// the real ones at start-up, and tests install doubles. A new kind is one more maker here and
// one more interface header.
#include <functional>

#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickBtnIntf.h"
#include "platform/vcl/SysUtils.h"

class TComponent;

// Each maker returns a new control owned by AOwner (the VCL's ownership; with no owner the
// caller frees it through its Control()).
struct TControlFactory {
    std::function<ISysBtn*(TComponent* AOwner)> SysBtn;
    std::function<INumBar*(TComponent* AOwner)> NumBar;
};

// Replaces every maker; an empty factory removes them.
void SetControlFactory(TControlFactory Factory);
const TControlFactory& ControlFactory();

// A kind asked for whose maker is not installed, or made nothing.
class EControlFactoryError : public Exception {
    using Exception::Exception;
};

ISysBtn& CreateSysBtn(TComponent* AOwner);
INumBar& CreateNumBar(TComponent* AOwner);
