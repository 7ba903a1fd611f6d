#pragma once
// The bridge program's side of one bridged plugin: a client bridge to the host that started
// it, the plugin held as a TBaseAudioPlugin, and the answer to every plugin command. It calls
// OnEnd (on the GUI thread) once its bridge is gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Units/host/BaseAudioPlugin.h"
#include "Units/host/BridgedPlug.h"
#include "Units/host/qvbridge/BridgeEditorView.h"
#include "Units/host/qvbridge/BridgeProgramHost.h"
#include "platform/win/PICriticalSection.h"

class TBridgedPluginServer {
public:
    explicit TBridgedPluginServer(const std::string& Address);
    ~TBridgedPluginServer();
    TBridgedPluginServer(const TBridgedPluginServer&) = delete;
    TBridgedPluginServer& operator=(const TBridgedPluginServer&) = delete;

    void Start();
    std::function<void()> OnEnd;

private:
    void Receive(int ShareIndex, TBridgeMessage& Msg);
    void LoadPlugin(TBridgeMessage& Msg);
    void UnloadPlugin();
    void SaveState(TBridgeMessage& Msg);
    // The plugin's whole state, as its kind saves it; false for a kind that cannot.
    bool SavePluginState(std::vector<uint8_t>& State);
    void LoadState(TBridgeMessage& Msg);
    void SetActive(TBridgeMessage& Msg);
    void VendorSpecific(TBridgeMessage& Msg);
    void OpenEditor(TBridgeMessage& Msg);
    void Process();
    void Log(const std::string& Text);

    TWrapperBridge Bridge;
    TBridgeProgramHost Host;
    // Held while the plugin is processed, made or freed: a block never meets half a plugin.
    TPICriticalSection PluginLock;
    std::unique_ptr<TBaseAudioPlugin> Plugin;
    // The plugin's editor, when it has one; gone before the plugin.
    std::unique_ptr<TBridgeEditorView> Editor;
    TShellPluginInfoList HostShellList;
};
