#pragma once
// The generic link window as the program opens it: on the program's generic mappings and
// their folder, with the event values' names, the main window's hint and the settings
// window's stored auto-detection; the controller devices hear of changed mappings.
#include <cstdint>
#include <vector>

#include "engine/midi/GenericLinkWindowLinks.h"

class TEngineObjects;

class TEngineGenericLinkWindow final : public TGenericLinkWindowLinks {
public:
    explicit TEngineGenericLinkWindow(TEngineObjects& E) : E(E) {}

    // Modal; nothing before the mappings are loaded or for no parameter.
    void ShowGenericLinkFormMulti(const std::vector<int32_t>& EventIDs);
    void ShowGenericLinkForm(int32_t EventID) { ShowGenericLinkFormMulti({EventID}); }

    bool EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner) override;
    TGenericMappings& Mappings() override;
    TGenericMappingLinks& MappingLinks() override;
    void LoadGenericMappings(bool AllPorts) override;
    std::u16string MappingFolder() override;
    void ShowHint(const std::u16string& Text) override;
    bool AutoDetectController() override;
    void NotifyControllersMappingChanged() override;

private:
    TEngineObjects& E;
};
