/*
 * Drives a plugin's own editor through one interface, whichever plugin format made it. The factory
 * picks the implementation from the plugin's dynamic type and stores the size callback on the
 * object that raises it. What it returns only refers to the plugin or its editor, so it must not
 * be used after they are gone. A VST2 call becomes one dispatcher opcode, while a VST3 call
 * creates the view on demand and remembers whether attaching worked.
 */
#include "Units/host/qvbridge/BridgedEditorKinds.h"

#include "Units/host/VST3Editor.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/VSTPlug.h"

namespace {

class TVST2EditorKind : public TBridgedEditorKind {
public:
    explicit TVST2EditorKind(TVSTPlugin& SetPlugin) : Plugin(SetPlugin) {}
    bool GetSize(int32_t& Width, int32_t& Height) override
    {
        // Stays null when the plugin does not fill it in. A rectangle from left 10 to right 410
        // gives a width of 400.
        ERect* Rect = nullptr;
        Plugin.Dispatch(effEditGetRect, 0, 0, &Rect);
        if (!Rect)
            return false;
        Width = Rect->right - Rect->left;
        Height = Rect->bottom - Rect->top;
        return true;
    }
    void Open(uint64_t Parent) override { Plugin.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(Parent))); }
    void Close() override { Plugin.Dispatch(effEditClose); }
    void Idle() override { Plugin.Dispatch(effEditIdle); }

private:
    TVSTPlugin& Plugin;
};

class TVST3EditorKind : public TBridgedEditorKind {
public:
    explicit TVST3EditorKind(TVST3Editor& SetEditor) : Editor(SetEditor) {}
    bool GetSize(int32_t& Width, int32_t& Height) override
    {
        // The size may be asked for before Open, so the view is created here as well.
        Editor.CreateAndInitView();
        Editor.RetrieveProperties();
        Width = Editor.Width;
        Height = Editor.Height;
        return Editor.View != nullptr;
    }
    void Open(uint64_t Parent) override
    {
        Editor.CreateAndInitView();
        Attached = Editor.View && Editor.View->attached(reinterpret_cast<void*>(uintptr_t(Parent)),
                                                        kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    void Close() override
    {
        // removed() pairs with an attached() that succeeded. Clearing the flag makes a second
        // Close do nothing.
        if (Attached && Editor.View)
            Editor.View->removed();
        Attached = false;
    }
    void Idle() override {}

private:
    TVST3Editor& Editor;
    bool Attached = false;
};

} // namespace

std::unique_ptr<TBridgedEditorKind> MakeBridgedEditorKind(TBaseAudioPlugin& Plugin,
                                                          std::function<bool(int32_t, int32_t)> OnSizeWindow)
{
    // On both null returns the callback is dropped without being stored anywhere.
    if (!Plugin.HasEditor)
        return nullptr;
    if (auto* VST = dynamic_cast<TVSTPlugin*>(&Plugin)) {
        VST->OnSizeWindow = std::move(OnSizeWindow);
        return std::make_unique<TVST2EditorKind>(*VST);
    }
    auto* VST3 = dynamic_cast<TVST3Plugin*>(&Plugin);
    TVST3Editor* Editor = VST3 ? VST3->FirstVST3Editor() : nullptr;
    if (!Editor)
        return nullptr;
    Editor->OnSizeWindow = std::move(OnSizeWindow);
    return std::make_unique<TVST3EditorKind>(*Editor);
}
