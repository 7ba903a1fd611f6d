#pragma once
// What the generic link window asks of the program: the parameters' names, the generic
// mapping with its loading and mixer lock, the folder it is saved to, the hint bar, the
// settings window's auto-detection and the controller surfaces told of new mappings. The
// program installs its own; tests install recorders. GUI thread.
#include <cstdint>
#include <string>

class TGenericMappingLinks;
class TGenericMappings;

class TGenericLinkWindowLinks {
public:
    virtual ~TGenericLinkWindowLinks() = default;
    // False for an id no parameter has; Owner is what the parameter belongs to.
    virtual bool EventIDName(int32_t /*ID*/, std::u16string& /*Name*/, std::u16string& /*Owner*/) { return false; }
    virtual TGenericMappings& Mappings() = 0;
    virtual TGenericMappingLinks& MappingLinks() = 0;
    // AllPorts: every port's file, else those of the open inputs.
    virtual void LoadGenericMappings(bool AllPorts) = 0;
    // Empty while the program has no mapping folder.
    virtual std::u16string MappingFolder() { return {}; }
    virtual void ShowHint(const std::u16string& /*Text*/) {}
    // The settings window's "Авто-определение контроллера".
    virtual bool AutoDetectController() { return false; }
    virtual void NotifyControllersMappingChanged() {}
};
