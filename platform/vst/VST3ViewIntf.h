#pragma once
// A VST3 plugin's editor view and what the host offers around it: the view and its frame, the
// content scale, the component handler's context menus with their items and targets, and the
// parameter command lists of the PreSonus extension. Methods are virtual in the order below (the
// vtable slots plugins are built against); records carry static_asserts of their layout.
#include <cstddef>
#include <cstdint>

#include "platform/vst/VST3ComponentIntf.h"

// The platform type of a parent that is an X window id; on Linux a view is attached to one.
inline constexpr char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";
// The name of the editor view a controller creates.
inline constexpr char kViewTypeEditor[] = "editor";

using UCoord = int32_t;

struct ViewRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// IPlugView::onKeyDown's modifiers.
enum KeyModifier : int16_t { kShiftKey = 1, kAlternateKey = 2, kCommandKey = 4, kControlKey = 8 };

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    virtual tresult setContentScaleFactor(float factor) = 0;

protected:
    ~IPlugViewContentScaleSupport() = default;
};

// IContextMenuItem's flags.
enum ContextMenuItemFlags : int32_t { kIsSeparator = 1, kIsDisabled = 2, kIsChecked = 4 };

struct IContextMenuItem {
    String128 name;
    int32_t tag;
    int32_t flags;
};

class IContextMenuTarget : public FUnknown {
public:
    virtual tresult executeMenuItem(int32_t tag) = 0;

protected:
    ~IContextMenuTarget() = default;
};

class IContextMenu : public FUnknown {
public:
    virtual int32_t getItemCount() = 0;
    virtual tresult getItem(int32_t index, IContextMenuItem& item, IContextMenuTarget** target) = 0;
    virtual tresult addItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const IContextMenuItem& item, IContextMenuTarget* target) = 0;
    virtual tresult popup(UCoord x, UCoord y) = 0;

protected:
    ~IContextMenu() = default;
};

class IComponentHandler3 : public FUnknown {
public:
    // paramID may be nil: the menu of the view as a whole.
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;

protected:
    ~IComponentHandler3() = default;
};

// The PreSonus command lists: CommandInfo's flags.
enum CommandInfoFlags : int32_t { kCanExecute = 1, kIsCommandSeparator = 2, kIsCommandChecked = 4 };

struct CommandInfo {
    String128 title;
    int32_t flags;
};

class ICommandList : public FUnknown {
public:
    virtual int32_t getCommandCount() = 0;
    virtual tresult getCommandInfo(int32_t index, CommandInfo& info) = 0;
    virtual tresult executeCommand(int32_t index) = 0;

protected:
    ~ICommandList() = default;
};

class IHostCommandHandler : public FUnknown {
public:
    virtual ICommandList* createParamCommands(ParamID tag) = 0;
    // plugView nil: (xPos, yPos) are within the host's editor window rather than the view.
    virtual tresult popupCommandMenu(ICommandList* commandList, UCoord xPos, UCoord yPos, IPlugView* plugView) = 0;

protected:
    ~IHostCommandHandler() = default;
};

inline constexpr TGUID IID_IPlugView = {0x5BC32507, 0xD060, 0x49EA, {0xA6, 0x15, 0x1B, 0x52, 0x2B, 0x75, 0x5B, 0x29}};
inline constexpr TGUID IID_IPlugFrame = {0x367FAF01, 0xAFA9, 0x4693, {0x8D, 0x4D, 0xA2, 0xA0, 0xED, 0x08, 0x82, 0xA3}};
inline constexpr TGUID IID_IPlugViewContentScaleSupport = {0x65ED9690, 0x8AC4, 0x4525, {0x8A, 0xAD, 0xEF, 0x7A, 0x72, 0xEA, 0x70, 0x3F}};
inline constexpr TGUID IID_IComponentHandler3 = {0x69F11617, 0xD26B, 0x400D, {0xA4, 0xB6, 0xB9, 0x64, 0x7B, 0x6E, 0xBB, 0xAB}};
inline constexpr TGUID IID_IContextMenuTarget = {0x3CDF2E75, 0x85D3, 0x4144, {0xBF, 0x86, 0xD3, 0x6B, 0xD7, 0xC4, 0x89, 0x4D}};
inline constexpr TGUID IID_IContextMenu = {0x2E93C863, 0x0C9C, 0x4588, {0x97, 0xDB, 0xEC, 0xF5, 0xAD, 0x17, 0x81, 0x7D}};
inline constexpr TGUID IID_ICommandList = {0xE3C1E6D5, 0x1D7B, 0x4E2A, {0x9C, 0x5F, 0x5B, 0x2D, 0x36, 0x1E, 0x0A, 0x71}};
inline constexpr TGUID IID_IHostCommandHandler = {0xF1A6C3B2, 0x5E27, 0x4D08, {0xB1, 0x4C, 0x7A, 0x90, 0x2E, 0x63, 0xD5, 0x18}};

static_assert(sizeof(ViewRect) == 16);
static_assert(offsetof(IContextMenuItem, tag) == 256 && sizeof(IContextMenuItem) == 264);
static_assert(sizeof(CommandInfo) == 260);
