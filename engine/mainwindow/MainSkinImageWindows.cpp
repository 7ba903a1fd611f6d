/*
 * Answers the skin image drawing from the main window and, once it exists, the channel rack. The
 * object puts itself into the global SkinImageWindows and keeps the previous holder, which the
 * destructor puts back without a check, so nested installations must end in reverse order.
 */
#include "engine/mainwindow/MainSkinImageWindows.h"

#include "Units/gui/BmpLists.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mainwindow/MainForm.h"

TMainSkinImageWindows::TMainSkinImageWindows(TTamborelMainForm& Main) : FMain(Main), FBefore(SkinImageWindows)
{
    SkinImageWindows = this;
}

TMainSkinImageWindows::~TMainSkinImageWindows() { SkinImageWindows = FBefore; }

const TDispMetrics& TMainSkinImageWindows::MainContext()
{
    const TDispMetrics* Metrics = GetDispMetrics(FMain);
    // A form without metrics of its own is drawn with the main display's.
    return Metrics ? *Metrics : *MainDispMetrics;
}

TDIBmpList& TMainSkinImageWindows::TimeArrowList() { return *FMain.TimeArrowList; }

uint32_t TMainSkinImageWindows::RackBackColor() { return StepSeqForm ? StepSeqForm->RackBackColor() : 0x0046413C; }

const TDispMetrics& TMainSkinImageWindows::RackContext()
{
    return StepSeqForm ? StepSeqForm->Metrics() : MainContext();
}

TPoint TMainSkinImageWindows::StepCellSize() { return StepSeqForm ? StepSeqForm->StepCellSize() : TPoint{0, 0}; }
