#include "Units/controls/ControlsStartup.h"

#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/gui/ControlFactory.h"

void InitQuickControls()
{
    // Other makers (a kind not built here yet, or a test's double) stay installed.
    TControlFactory Factory = ControlFactory();
    Factory.SysBtn = [](TComponent* AOwner) -> ISysBtn* { return new TSysBtn(AOwner); };
    SetControlFactory(std::move(Factory));
}

void DoneQuickControls()
{
    TControlFactory Factory = ControlFactory();
    Factory.SysBtn = nullptr;
    SetControlFactory(std::move(Factory));
}
