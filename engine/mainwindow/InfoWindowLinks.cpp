/*
 * Stands in front of the application event links installed before it, answering for the
 * information window itself and passing the rest on. It also hooks the engine's ShowInfo callback,
 * so the form and engine must outlive it.
 */
#include "engine/mainwindow/InfoWindowLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/files/StateModel.h"
#include "engine/files/InfoForm.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/win/Focus.h"

TInfoWindowLinks::TInfoWindowLinks(TTamborelMainForm& SetForm, TEngineObjects& SetE)
    : Form(SetForm), E(SetE), Others(AppEventLinks())
{
    // Others was bound before this install; bound later it would be this object and forwarding
    // would never end.
    InstallAppEventLinks(this);
    E.MainWindowLinks().ShowInfo = [this] { ShowProjectInfo(); };
}

TInfoWindowLinks::~TInfoWindowLinks()
{
    E.MainWindowLinks().ShowInfo = nullptr;
    if (&AppEventLinks() == this)
        InstallAppEventLinks(&Others);
    ::CloseInfoForm();
}

HWND TInfoWindowLinks::InfoFormHandle() { return InfoForm ? InfoForm->Handle() : nullptr; }

void TInfoWindowLinks::FocusInfoForm()
{
    if (InfoForm && InfoForm->Visible())
        SetFocus(InfoForm->Handle());
}

void TInfoWindowLinks::CloseInfoForm() { ::CloseInfoForm(); }

void TInfoWindowLinks::ShowProjectInfo()
{
    // An open window is shown again even if the project does not ask for one.
    if (!Form.Visible() || (!E.Model().Settings.ShowInfo && !InfoForm))
        return;
    TTamborelMainForm* Main = &Form;
    ShowInfoForm(&Form, E.Model().Settings.Info, [Main] { return Main->FirstTimeStuffPending; });
}
