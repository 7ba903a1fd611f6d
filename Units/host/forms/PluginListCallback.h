#pragma once
// What the plugin list window tells its owner: selections, chosen items, favourite boxes and
// the scan buttons. The base keeps the favourites in the installed database; the rest does
// nothing, so the engine's window needs nothing more.
#include <cstdint>
#include <string>

#include "platform/vcl/System.h"

class TPluginListForm;

class TPluginListFormCallback : public TObject {
public:
    TPluginListForm* Form = nullptr;

    virtual void SelectItem(int32_t /*Index*/) {}
    virtual void ExecuteItem(int32_t /*Index*/) {}
    // Adds the list result's favourite copies, or removes them when there are some.
    virtual void CheckItem(int32_t Index, bool IsChecked);
    virtual void SkipPlugin() {}
    virtual void CancelScan() {}
    virtual void AddToLog(const std::u16string& /*Text*/, int32_t /*Increment*/, bool /*SaveNow*/) {}
};

// The engine's: favourites only.
class TMoreWindowCallback : public TPluginListFormCallback {};
