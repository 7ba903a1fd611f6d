/*
 * Builds, tracks and frees the program's windows. CreateMainForms walks TAppForm in order, asks
 * each kind's installed maker for its form and records the result in Forms, which the accessors
 * read. Makers and the init hook take effect at start-up only when installed before that call, and
 * Application must exist by then, whether the host's or one made by CreateEngineApplication.
 * DestroyAppForms undoes the work in reverse order.
 */
#include "engine/app/MainForms.h"

#include "engine/app/ProjectState.h"

#include <array>
#include <string>

#include "Units/gui/VectorForm.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/ProjectState.h"
#include "engine/app/RunningInstance.h"
#include "engine/app/SplashWindow.h"
#include "platform/vcl/Application.h"
#include "platform/win/Input.h"
#include "platform/win/PublicWindows.h"
#include "platform/win/WindowTree.h"

namespace {

struct TFormDesign {
    const char* ClassName;
    const char16_t* Name;
    int32_t Width, Height;
};

// Indexed by TAppForm, so the rows must keep the enum's order; a swapped pair would give two
// placeholders each other's class, name and size.
constexpr std::array<TFormDesign, AppFormCount> Designs{{
    {MainWindowClass, u"VelvonaMainForm", 1280, 760},
    {"TStepSeqForm", u"StepSeqForm", 720, 420},
    {"TFXForm", u"FXForm", 980, 600},
    {"TMIDIForm", u"MIDIForm", 740, 580},
    {"TSampleListForm", u"SampleListForm", 280, 640},
    {"TEventEditForm", u"EventEditForm", 960, 540},
    {"TVNHintBarForm", u"VNHintBarForm", 480, 26},
}};

// An empty vector form registered under the window class of the form it stands for.
class TPlaceholderForm : public TVectorForm {
public:
    TPlaceholderForm(TComponent* AOwner, const TFormDesign& Design) : TVectorForm(AOwner), FClassName(Design.ClassName)
    {
        SetName(Design.Name);
        SetBounds(0, 0, Design.Width, Design.Height);
        Position = TPosition::poScreenCenter;
        // The frame and background every vector form draws, in the program's dark grey.
        SetBorderStyle(vfbsSizable);
        SetColor(TColor(0x0046413C));
    }

protected:
    void CreateParams(TCreateParams& Params) override
    {
        TVectorForm::CreateParams(Params);
        // Set after the inherited call, so that this class name has the last word.
        Params.WinClassName = FClassName;
    }

private:
    std::string FClassName;
};

// The static inside the function is built on first use, so an installer that runs during another
// source file's static initialisation finds it ready. The accessors below work the same way.
std::function<void()>& FormsInit()
{
    static std::function<void()> Init;
    return Init;
}

std::function<void()>& FormsSave()
{
    static std::function<void()> Save;
    return Save;
}

std::function<int32_t()>& CloseQuery()
{
    static std::function<int32_t()> Query;
    return Query;
}

std::array<TAppFormMaker, AppFormCount>& Makers()
{
    static std::array<TAppFormMaker, AppFormCount> M;
    return M;
}

std::array<TCustomForm*, AppFormCount> Forms{};
bool OwnsApplication = false;

void HookMainForm(TCustomForm& Main)
{
    // The main window's own caption (its project's) stays.
    if (Main.Caption().empty())
        Main.SetCaption(u"Velvona");
    // Hosted, closing only hides the window, so it and its project live on for the host.
    // Standalone, the answer 2 alone keeps it open.
    Main.OnCloseQuery = [&Main](TObject&, bool& CanClose) {
        if (Hosted) {
            Main.Hide();
            CanClose = false;
        } else
            CanClose = CheckIfSaved() != 2;
    };
    // The host hears every change of the main window's visibility.
    Main.OnShow = [](TObject&) {
        if (EngineHost)
            EngineHost->HostNotify(1, 0, 1);
    };
    Main.OnHide = [](TObject&) {
        if (EngineHost)
            EngineHost->HostNotify(1, 0, 0);
    };
}

} // namespace

void SetAppFormMaker(TAppForm Kind, TAppFormMaker Maker) { Makers()[size_t(Kind)] = std::move(Maker); }

TCustomForm* AppForm(TAppForm Kind) { return Forms[size_t(Kind)]; }

HWND MainFormHandle()
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    return Main ? Main->Handle() : nullptr;
}

TWinControl* MainWorkPanel()
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    if (!Main)
        return nullptr;
    // The cast gives null both when no such component exists and when it is not a window control;
    // either way the main window itself serves as the parent.
    if (auto* Panel = dynamic_cast<TWinControl*>(Main->FindComponent(u"WorkPanel")))
        return Panel;
    return Main;
}

void CreateEngineApplication()
{
    new TApplication(nullptr);
    OwnsApplication = true;
}

void SetMainFormsInit(std::function<void()> Init) { FormsInit() = std::move(Init); }

void SetMainFormsSave(std::function<void()> Save) { FormsSave() = std::move(Save); }

void SaveMainForms()
{
    if (FormsSave())
        FormsSave()();
}

TCustomForm* CreateAppForm(TAppForm Kind)
{
    const TAppFormMaker& Maker = Makers()[size_t(Kind)];
    // An empty maker and a maker that answers null both end in the placeholder, so the factory
    // hands back a form in either case.
    TCustomForm* Form = Application->CreateForm([&](TComponent* Owner) -> TCustomForm* {
        TCustomForm* Made = Maker ? Maker(Owner) : nullptr;
        return Made ? Made : new TPlaceholderForm(Owner, Designs[size_t(Kind)]);
    });
    // Recorded only once the form is built: during the first creation AppForm still answers null
    // for this kind, while forms made earlier can already be found.
    Forms[size_t(Kind)] = Form;
    return Form;
}

void CreateMainForms()
{
    // Asks Windows for one-millisecond timer resolution; the timeEndPeriod(1) in DestroyAppForms
    // must stay its match.
    timeBeginPeriod(1);
    StartupDone = false;
    // The prefix has to go on before BuildLayoutSectionName, which copies WindowsSection into the
    // layout name. In the other order a plugin would use the standalone program's window places.
    if (PluginMode) {
        WindowsSection = u"Plugin version specific\\" + WindowsSection;
        DevicesSection = u"Plugin version specific\\" + DevicesSection;
    }
    BuildLayoutSectionName();
    // The main form has enum value 0 and so comes first, which lets later makers place their
    // windows inside MainWorkPanel.
    for (int32_t I = 0; I < AppFormCount; ++I)
        CreateAppForm(TAppForm(I));
    TCustomForm& Main = *AppForm(TAppForm::MainForm);
    // Hooked before the init hook and Show, so that the first showing already reaches the host
    // notification.
    HookMainForm(Main);
    if (FormsInit())
        FormsInit()();
    else
        EngineObjects->OpenAudioOutput();
    if (!Hosted)
        Main.Show();
    // What the start-up set is the new project's state, no unsaved work.
    EngineObjects->Project().SetProjectChanged(0);
    StartupDone = true;
    // Only now may a second start hand this window its file.
    Main.HandleNeeded();
    if (RegisterPublicClass(MainWindowClass))
        PublishWindow(Main.Handle());
    // Handles the messages queued up during creation while the splash is still on screen, and only
    // then closes it.
    Application->ProcessMessages();
    CloseSplash();
}

void DestroyAppForms()
{
    // The last made first: a form inside the main window's work area goes before the main
    // window, which would free it as its child.
    for (auto Form = Forms.rbegin(); Form != Forms.rend(); ++Form) {
        // Deleting a null entry does nothing, so this also works when only some of the forms were
        // made.
        delete *Form;
        *Form = nullptr;
    }
    timeEndPeriod(1);
    // An application made by the host is left alone; our own goes only after the forms it owns.
    if (OwnsApplication) {
        delete Application;
        OwnsApplication = false;
    }
}

void SetProjectCloseQuery(std::function<int32_t()> Query) { CloseQuery() = std::move(Query); }

// The query is looked up at each call, so one installed after the main window was hooked still
// decides its closing.
int32_t CheckIfSaved() { return CloseQuery() ? CloseQuery()() : 7; }
