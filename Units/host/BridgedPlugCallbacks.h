#pragma once
// The callbacks the bridge program sends about its plugin, handed to the plugin's host. Counts
// and indexes in them are the peer's: checked against share 3's parameter count and share 7's
// size, a violation is a logged protocol error and the callback is dropped.
#include <cstdint>

#include "Units/host/AudioPluginHostIf.h"
#include "Units/host/BridgedPlug.h"

// What the callbacks need of the bridged plugin beyond its host.
class TBridgeCallbackTarget {
public:
    virtual ~TBridgeCallbackTarget() = default;
    virtual bool IsPluginValid() const = 0;
    // The plugin changed a parameter (the index is checked).
    virtual void PluginParamChanged(int32_t Index, float Value) = 0;
    // The first editor re-reads its size and position.
    virtual void RetrieveEditorProperties() = 0;
    virtual void SetPluginLatency(uint32_t Latency) = 0;
    virtual void DoStuffChanged(TStuffChangedSet Changed, bool Post) = 0;
};

// Posted by OnEditorChange, handled later on the GUI thread.
constexpr WPARAM BridgePostedEditorChange = 0x1002;

// False when Msg is no callback.
bool HandleBridgeCallback(TWrapperBridge& Bridge, TBridgeMessage& Msg, TAudioPluginHostIf& Host,
                          TBridgeCallbackTarget& Target);
void HandleBridgePostedMessage(WPARAM Msg, TAudioPluginHostIf& Host, TBridgeCallbackTarget& Target);
