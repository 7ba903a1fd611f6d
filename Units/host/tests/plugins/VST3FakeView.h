/*
 * Plays the plugin side of an editor: results come from a TFakeViewConfig, and most host calls
 * leave a text line with the recorder, so a test can compare their order and arguments. The size
 * queries, focus and reference counting leave none, apart from the last release. The size starts
 * from the configuration and then follows onSize; a drawn window follows it too. The object begins
 * with one reference, and the release that takes the count to zero deletes it.
 */
#pragma once
// The editor view of the VST3 fake's controller: every call is told to a recorder as
// "View.call args"; it keeps the frame it is given (with a reference) and answers as told. Built
// with PLUG_VIEW_DRAWS it makes a window of the test editor's colour in the X window it is
// attached to.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/vst/VST3ViewIntf.h"
#ifdef PLUG_VIEW_DRAWS
#include "EditorView.h"
#endif

using TFakeRecorder = void (*)(const char* Call);

struct TFakeViewConfig {
    bool Made = false;                // the controller makes a view at all
    bool SupportsPlatform = true;     // isPlatformTypeSupported of our X window id
    tresult AttachResult = kResultOk; // attached
    tresult WheelResult = kResultFalse;
    int32_t Width = 320, Height = 200;
};

class TFakeView final : public IPlugView, public IPlugViewContentScaleSupport {
public:
    TFakeView(const TFakeViewConfig& SetConfig, TFakeRecorder SetRecorder) : Config(SetConfig), Recorder(SetRecorder)
    {
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        const TGUID Asked = TUIDToGUID(iid);
        *obj = nullptr;
        // FUnknown is answered with the IPlugView base, so asking for it repeatedly gives the same
        // pointer. The casts matter because the two bases lie at different addresses within the
        // object.
        if (Asked == IID_FUnknown || Asked == IID_IPlugView)
            *obj = static_cast<IPlugView*>(this);
        else if (Asked == IID_IPlugViewContentScaleSupport)
            *obj = static_cast<IPlugViewContentScaleSupport*>(this);
        if (!*obj)
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32_t addRef() override { return ++References; }
    uint32_t release() override
    {
        // The count is kept in a local because References is gone after the delete. "destroyed" is
        // recorded before it, as Record reads a member.
        const uint32_t Left = --References;
        if (Left == 0) {
            Record("destroyed");
            delete this;
        }
        return Left;
    }

    tresult isPlatformTypeSupported(FIDString type) override
    {
        Record(std::string("isPlatformTypeSupported ") + type);
        return Config.SupportsPlatform && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk
                                                                                                : kResultFalse;
    }
    tresult attached(void* parent, FIDString type) override
    {
        Record("attached " + std::to_string(reinterpret_cast<uintptr_t>(parent)) + " " + type);
#ifdef PLUG_VIEW_DRAWS
        // The size is set before the window opens, since onSize may have changed it since
        // construction.
        Drawn.Resize(Width, Height);
        Drawn.Open(reinterpret_cast<uintptr_t>(parent));
#endif
        return Config.AttachResult;
    }
    tresult removed() override
    {
        Record("removed");
#ifdef PLUG_VIEW_DRAWS
        Drawn.Close();
#endif
        return kResultOk;
    }
    tresult onWheel(float distance) override
    {
        Record("onWheel " + Number(distance));
        return Config.WheelResult;
    }
    tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override
    {
        Record("onKeyDown " + Key(key, keyCode, modifiers));
        return kResultOk;
    }
    tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override
    {
        Record("onKeyUp " + Key(key, keyCode, modifiers));
        return kResultOk;
    }
    tresult getSize(ViewRect* size) override
    {
        *size = {0, 0, Width, Height};
        return kResultOk;
    }
    tresult onSize(ViewRect* newSize) override
    {
        // Only the extent is kept: a rectangle 10, 20, 330, 220 is recorded as 320x200.
        Width = newSize->right - newSize->left;
        Height = newSize->bottom - newSize->top;
        Record("onSize " + std::to_string(Width) + "x" + std::to_string(Height));
#ifdef PLUG_VIEW_DRAWS
        Drawn.Resize(Width, Height);
#endif
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* frame) override
    {
        Record(frame ? "setFrame" : "setFrame nil");
        // The new reference is taken before the old one is dropped: if the same frame is set
        // again, its count cannot touch zero in between. A null frame just gives up the held one.
        if (frame)
            frame->addRef();
        if (Frame)
            Frame->release();
        Frame = frame;
        return kResultOk;
    }
    tresult canResize() override { return kResultOk; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }
    tresult setContentScaleFactor(float factor) override
    {
        Record("setContentScaleFactor " + Number(factor));
        return kResultOk;
    }

    // The plugin asks its frame for a new size, as a plugin's own resize control would.
    tresult AskForSize(int32_t NewWidth, int32_t NewHeight)
    {
        ViewRect R{0, 0, NewWidth, NewHeight};
        // Width and Height stay as they are here; they change only if the frame answers with
        // onSize.
        return Frame ? Frame->resizeView(this, &R) : kResultFalse;
    }

    std::atomic<uint32_t> References{1};
    // Held by reference, so the configuration must outlive the view. Results changed in it later
    // apply to the next call, but the size is copied once at construction.
    const TFakeViewConfig& Config;
    TFakeRecorder Recorder;
    IPlugFrame* Frame = nullptr;
    int32_t Width = Config.Width, Height = Config.Height;

private:
#ifdef PLUG_VIEW_DRAWS
    TEditorView Drawn;
#endif
    void Record(const std::string& Call) const
    {
        // The text is a temporary, so a recorder must copy what it wants to keep.
        if (Recorder)
            Recorder(("View." + Call).c_str());
    }
    static std::string Number(double Value)
    {
        char Text[32];
        std::snprintf(Text, sizeof Text, "%g", Value);
        return Text;
    }
    static std::string Key(char16_t Character, int16_t Code, int16_t Modifiers)
    {
        return std::to_string(int(Character)) + " " + std::to_string(Code) + " " + std::to_string(Modifiers);
    }
};
