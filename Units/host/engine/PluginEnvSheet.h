#pragma once
// The plugin window's envelope sheet: a target selector over the channel's five envelopes, the
// envelope and LFO wheels bound to the current target's events, the boxes and shape cells that
// write the target's flags, the filter controls, the envelope and LFO pictures, and the hidden
// controls of the built-in synth's sheet. GUI thread.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/vcl/SystemColors.h"

class TControl;
class TCustomSelector;
class TCustomVectorPanel;
class TCustomWheel;
class TPluginForm;
class TPublicChannel;
class TQuickCheckBox;
class TQuickPaintBox;
class TDIB;
class TQuickTabSelector;
class TSelector;
struct TEnvSwitches;
struct TEnvelope;

constexpr int32_t EnvTargetCount = 5;

class TPluginEnvSheet {
public:
    explicit TPluginEnvSheet(TPluginForm& Form);

    void Bind(TPublicChannel* Channel) { FChannel = Channel; }
    // Ranges and values of the current target, the boxes and the filter read back.
    void Refresh();
    // The target selector's choice: what the sheet shows and binds follows it.
    void SetTarget(int32_t Target);
    // The boxes and the shape cells show the current target's envelope switches.
    void ShowSwitches(const TEnvSwitches& Switches);
    // The control of a channel item takes Value quietly; false when no control shows it.
    bool RefreshEvent(int32_t Item, int32_t Value);

    TControl* ControlByName(const std::u16string& Name) const;
    TCustomVectorPanel& EnvPanel() const { return *FEnvPanel; }
    TQuickPaintBox& EnvPicture() const { return *FEnvPicture; }
    TQuickPaintBox& LFOPicture() const { return *FLFOPicture; }
    // The current target's colour (the pictures' lines) and its darker shade (the wheels).
    TColor EnvColorT() const { return FEnvColor; }
    TColor EnvShade() const { return FEnvShade; }
    // The wheel a click in a picture drags, until the button goes up.
    TCustomWheel* DraggedWheel() const { return FDragged; }

private:
    struct TBound {
        TCustomSelector* Control;
        int32_t Tag;
        bool PerTarget;
    };
    TCustomSelector& AddWheel(TControl& Parent, const std::u16string& Name, int32_t Tag, bool PerTarget);
    TQuickCheckBox& AddBox(TControl& Parent, const std::u16string& Name, const std::u16string& Caption);
    void CreateControls();
    void CreateKV720Controls();
    void Layout();
    int32_t Item(const TBound& B) const;
    void WheelChanged(const TBound& B);
    void ReadBack(const TBound& B);
    // The boxes and the shape cells: the target's flags, under the mixer lock.
    void FlagsChanged(bool ShapeChanged);
    TEnvelope* Envelope(int32_t Target) const;
    void ResetReleasedVoices();
    void PictureMouseDown(TQuickPaintBox& Picture, bool Left, int32_t X, int32_t Y);
    void ShowTargetColor(int32_t Target);
    TDIB* FramedPicture(TQuickPaintBox& Picture) const;
    void PaintEnvelope();
    void PaintLFO();

    TPluginForm& FForm;
    TPublicChannel* FChannel = nullptr;
    bool FRefreshing = false;
    std::vector<TBound> FBound;
    std::map<std::u16string, TControl*> FByName;
    TQuickTabSelector* FTargetSelect = nullptr;
    TCustomVectorPanel* FEnvPanel = nullptr;
    TCustomVectorPanel* FLFOPanel = nullptr;
    TSelector* FShapeSelect = nullptr;
    TQuickPaintBox* FEnvPicture = nullptr;
    TQuickPaintBox* FLFOPicture = nullptr;
    TCustomWheel* FDragged = nullptr;
    int32_t FDragY = 0;
    TColor FEnvColor = 0, FEnvShade = 0;
};
