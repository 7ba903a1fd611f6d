/*
 * Takes a plugin's editor view from creation to release. Open gets the view from the edit
 * controller, makes a panel of the view's size and attaches the view to the panel's native window.
 * Close detaches the view and frees the panel but keeps the view, which PluginWillBeUnloaded
 * releases. Size requests from the plugin arrive through the frame at ResizeView, and size changes
 * of the panel at PanelResized; the Resizing counter tells the editor's own placements from the
 * rest.
 */
#include "Units/host/VST3Editor.h"

#include "Units/base/SysTools.h"
#include "Units/host/VST3HostObject.h"
#include "Units/host/VST3KeyCodes.h"
#include "Units/host/VST3Panel.h"
#include "Units/host/VST3Plugin.h"
#include "platform/win/Focus.h"
#include "platform/win/WindowTree.h"

namespace {

// Plugin code runs on this thread and can leave the floating-point control state changed, so it is
// reset after the calls that create and attach the view.
void RestoreFloatState()
{
    ResetFPU();
    ResetMXCSR();
}

// Raises Resizing for as long as it lives.
class TEditorPlacing {
public:
    // A counter and not a flag, so that a placement nested in another does not end the outer one
    // early: 0, 1, 2, 1, 0.
    explicit TEditorPlacing(int32_t& SetCounter) : Counter(SetCounter) { ++Counter; }
    ~TEditorPlacing() { --Counter; }
    TEditorPlacing(const TEditorPlacing&) = delete;
    TEditorPlacing& operator=(const TEditorPlacing&) = delete;

private:
    int32_t& Counter;
};

} // namespace

float VST3Unscaled() { return 1; }
float (*VST3ViewScaling)() = VST3Unscaled;

// The frame the view is given; it outlives the editor while the plugin holds a reference.
class TVST3PlugFrame : public TVST3HostObject<IPlugFrame> {
public:
    explicit TVST3PlugFrame(TVST3Editor* SetEditor) : TVST3HostObject(1), Editor(SetEditor) {}
    tresult queryInterface(const TUID iid, void** obj) override { return AnswerOwnInterface(iid, IID_IPlugFrame, obj); }
    tresult resizeView(IPlugView* view, ViewRect* newSize) override
    {
        // Editor is null once the editor is gone; a plugin that kept the frame then gets
        // kResultFalse.
        return Editor && newSize ? Editor->ResizeView(view, *newSize) : kResultFalse;
    }
    TVST3Editor* Editor;
};

TVST3Editor::TVST3Editor(TVST3Plugin* SetPlugin)
    : TBaseAudioPluginEditor(SetPlugin), EditorFrame(new TVST3PlugFrame(this))
{
    Implemented = true;
}

TVST3Editor::~TVST3Editor()
{
    // Cleared before the release, because the frame may live on in the plugin's hands and must not
    // call a destroyed editor.
    EditorFrame->Editor = nullptr;
    EditorFrame->release();
    MyPanel.reset();
}

TVST3Plugin& TVST3Editor::VST3Plugin() { return *static_cast<TVST3Plugin*>(Plugin); }

void TVST3Editor::CreateAndInitView()
{
    if (View)
        return;
    Plugin->AddToLog(u"CreateAndInitView", true, 1, false);
    EditController = VST3Plugin().EditController;
    if (EditController) {
        View = EditController->createView(kViewTypeEditor);
        // A view that cannot be embedded in an X11 window is given back at once, and the null View
        // makes Open mark the editor as not implemented.
        if (View && View->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk) {
            View->release();
            View = nullptr;
        }
        if (View) {
            void* Scaling = nullptr;
            if (View->queryInterface(GUIDToTUID(IID_IPlugViewContentScaleSupport).data(), &Scaling) == kResultOk &&
                Scaling) {
                auto* Support = static_cast<IPlugViewContentScaleSupport*>(Scaling);
                // Set before Open asks for the size, so that the view can take the scale into
                // account in its answer.
                Support->setContentScaleFactor(VST3ViewScaling());
                Support->release();
            }
            View->setFrame(EditorFrame);
        }
    }
    RestoreFloatState();
    Plugin->AddToLog(u"Finished (CreateAndInitView)", false, -1, false);
}

void TVST3Editor::Open(TWinControl* aParentControl, HWND aParentHandle, int32_t aLeft, int32_t aTop,
                       bool OpenExternal)
{
    TBaseAudioPluginEditor::Open(aParentControl, aParentHandle, aLeft, aTop, OpenExternal);
    CreateAndInitView();
    if (!View) {
        Implemented = false;
        return;
    }
    MyPanel = std::make_unique<TVST3Panel>(nullptr, aParentHandle);
    MyPanel->OnResize = [this](TObject&) { PanelResized(); };
    RetrieveProperties();
    PlacePanel(aLeft, aTop);
    MyPanel->Show();
    RestoreFloatState();
    // The view makes its own window inside the panel's.
    const uint64_t Parent = MyPanel->NativeWindow();
    if (View->attached(reinterpret_cast<void*>(uintptr_t(Parent)), kPlatformTypeX11EmbedWindowID) != kResultOk)
        return;
    RestoreFloatState();
    // Attaching may change the view's size, so it is read and applied a second time.
    RetrieveProperties();
    PlacePanel(aLeft, aTop);
    IsOpen = true;
}

void TVST3Editor::PlacePanel(int32_t x, int32_t y)
{
    TEditorPlacing Placing(Resizing);
    MyPanel->SetBounds(x, y, Width, Height);
}

void TVST3Editor::Close()
{
    if (!View || !IsOpen)
        return;
    // The view has to leave the panel's window before that window is destroyed.
    View->removed();
    MyPanel.reset();
    TBaseAudioPluginEditor::Close();
}

void TVST3Editor::Show(bool SetVisible)
{
    TBaseAudioPluginEditor::Show(SetVisible);
    if (MyPanel)
        MyPanel->SetVisible(SetVisible);
}

void TVST3Editor::SetPosition(int32_t x, int32_t y)
{
    TBaseAudioPluginEditor::SetPosition(x, y);
    if (MyPanel)
        PlacePanel(x, y);
    RetrieveProperties();
}

void TVST3Editor::RetrieveProperties()
{
    // The size stays 0 by 0 without a view or when getSize fails.
    Width = Height = 0;
    ViewRect R;
    if (View && View->getSize(&R) == kResultOk) {
        Width = R.right - R.left;
        Height = R.bottom - R.top;
    }
}

HWND TVST3Editor::GetWindowHandle() { return MyPanel && MyPanel->HandleAllocated() ? MyPanel->Handle() : nullptr; }

void TVST3Editor::PluginWillBeUnloaded()
{
    if (IsOpen)
        Close();
    if (!View)
        return;
    // The frame is taken away before the release, so the view has no way back to the editor while
    // it goes.
    View->setFrame(nullptr);
    View->release();
    View = nullptr;
    EditController = nullptr;
}

tresult TVST3Editor::ResizeView(IPlugView* aView, const ViewRect& NewSize)
{
    // Only the current view may resize the window; a request naming another one is refused.
    if (!View || aView != View)
        return kResultFalse;
    const int32_t NewWidth = NewSize.right - NewSize.left, NewHeight = NewSize.bottom - NewSize.top;
    if (MyPanel)
        // Outside Resizing: the panel's resize notice tells the owner at the next idle call.
        MyPanel->SetBounds(MyPanel->Left(), MyPanel->Top(), NewWidth, NewHeight);
    else if (!OnSizeWindow || !OnSizeWindow(NewWidth, NewHeight))
        return kResultFalse;
    Width = NewWidth;
    Height = NewHeight;
    // A copy, since NewSize is const and onSize takes a pointer to a rectangle it could change.
    ViewRect Given = NewSize;
    View->onSize(&Given);
    return kResultOk;
}

void TVST3Editor::PanelResized()
{
    if (Resizing == 0)
        VST3Plugin().BeenIdled = true;
}

bool TVST3Editor::SendKeyEvent(bool IsKeyDown, uint16_t Key, TShiftState Shift)
{
    if (!View)
        return false;
    if (HWND Focus = GetFocus(); Focus && IsWindowVisible(Focus) && ClassKeepsKeys(GetClassName(Focus)))
        return false;
    // The step through uint8_t keeps the low eight bits: -28 becomes 228 and not 65508.
    const char16_t Character = char16_t(uint8_t(Plugin->VirtualKeyToAscii(Key, Shift)));
    // F1, virtual key 112, becomes 40, while an unlisted key such as 65 stays 65.
    const int16_t Code = int16_t(VST3KeyCode(Key) & 0xFF);
    int16_t Modifiers = 0;
    if (Shift & ssShift)
        Modifiers |= kShiftKey;
    if (Shift & ssAlt)
        Modifiers |= kAlternateKey;
    if (Shift & ssCtrl)
        Modifiers |= kControlKey;
    if (IsKeyDown)
        View->onKeyDown(Character, Code, Modifiers);
    else
        View->onKeyUp(Character, Code, Modifiers);
    // The key counts as sent whatever the view answered.
    return true;
}
