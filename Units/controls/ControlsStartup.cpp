/*
 * Plugs the real caption button and number bar into the control factory and the check-box painter
 * into its hook, and takes all three out again at the end.
 */
#include "Units/controls/ControlsStartup.h"

#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/NumB.h"
#include "Units/gui/ControlFactory.h"
#include "Units/gui/SkinImageWindows.h"

void InitQuickControls()
{
    // Other makers (a kind not built here yet, or a test's double) stay installed.
    TControlFactory Factory = ControlFactory();
    Factory.SysBtn = [](TComponent* AOwner) -> ISysBtn* { return new TSysBtn(AOwner); };
    Factory.NumBar = [](TComponent* AOwner) -> INumBar* { return new TNumBar(AOwner); };
    SetControlFactory(std::move(Factory));
    PaintSkinCheckBoxHook = PaintSkinCheckBox;
}

void DoneQuickControls()
{
    // Changed as a copy and put back whole, so makers set by others survive here too.
    TControlFactory Factory = ControlFactory();
    Factory.SysBtn = nullptr;
    Factory.NumBar = nullptr;
    SetControlFactory(std::move(Factory));
    PaintSkinCheckBoxHook = nullptr;
}
