#pragma once
// The generic controller mappings as the program holds them: loaded from the program's mapping
// folder for the open MIDI inputs, resolved against the focused plugin window or form, swapped
// in under the mixer lock. The focused form comes from the main window, which installs its
// query; without one no form has the focus. GUI thread.
#include <functional>

#include "engine/midi/GenericMappings.h"

class TCustomForm;
class TEngineObjects;

class TEngineGenericMappings final : public TGenericMappingLinks {
public:
    explicit TEngineGenericMappings(TEngineObjects& E) : E(E) {}

    TGenericMappings& Mappings() { return FMappings; }
    // AllPorts: every port's file (the link window), else the open inputs' ports.
    void LoadGenericMappings(bool AllPorts);
    // The mapping folder the links are read from and saved to; empty while unknown.
    std::u16string Folder() const;

    TMappingFocus GetFocusedMappingTarget() override;
    bool GetPluginFromEventID(int32_t ID, TEventPlugin& Plugin) override;
    void EnterMixLock() override;
    void LeaveMixLock() override;

    std::function<TCustomForm*()> FocusedForm;

private:
    TMappingFocus FormTarget(TCustomForm* Form);

    TEngineObjects& E;
    TGenericMappings FMappings{*this};
};
