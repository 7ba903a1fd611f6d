#pragma once
// A hosted plugin's own editor as the bridge program drives it: its size, opened into an X
// window, closed and idled. A VST2 editor is asked through its dispatcher; a VST3 view is
// attached to the X window straight away, since the window the host gives is its panel.
#include <cstdint>
#include <functional>
#include <memory>

class TBaseAudioPlugin;

class TBridgedEditorKind {
public:
    virtual ~TBridgedEditorKind() = default;
    // The editor's size; false when the plugin gives none.
    virtual bool GetSize(int32_t& Width, int32_t& Height) = 0;
    virtual void Open(uint64_t Parent) = 0;
    virtual void Close() = 0;
    virtual void Idle() = 0;
};

// Nil for a plugin without an editor. OnSizeWindow is how a plugin asks for a new size; it
// answers whether the editor took it.
std::unique_ptr<TBridgedEditorKind> MakeBridgedEditorKind(TBaseAudioPlugin& Plugin,
                                                          std::function<bool(int32_t, int32_t)> OnSizeWindow);
