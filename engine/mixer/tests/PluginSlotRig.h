/*
 * Stands in for the application around plugin slots, so tests can open real plugin libraries
 * without a mixer window or dialogs. TPluginSlotRig ties the mixing resources and the recording
 * links into one TPluginHosting, which the slots are built on. Calls that a slot makes outwards
 * end up in the links' public fields, and other fields there supply the answers it gets back. The
 * helper functions build plugin IDs for the test libraries and reach the recorder's call log.
 */
#pragma once
// Plugin slots over fresh mixing resources, with recording links, a fake editor window, a small
// test channel and the test plugins.
#include "MixTestRig.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/host/BrivoHost.h"
#include "Units/host/tests/TestPlugins.h"
#include "Units/host/tests/plugins/CallLog.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/FakeEditorWindow.h"
// In-process fakes of plugins share the test plugins' base.
#define VN_PLUG_NAME "Fake"
#include "Units/host/tests/plugins/TestPlug.h"

#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

// Tests set Channels, Choice, Focused and NewName before acting, and read the other fields
// afterwards.
class TRecordingPluginLinks : public TPluginLinks {
public:
    void KillPluginVoices(TChanPlugin*) override { Calls.push_back("KillPluginVoices"); }
    void DeleteEventIDsEverywhere(int32_t First, int32_t Last) override
    {
        Calls.push_back("DeleteEventIDs " + std::to_string(First) + ".." + std::to_string(Last));
    }
    void RemoveControllerLinks(int32_t, int32_t) override { Calls.push_back("RemoveControllerLinks"); }
    void FocusPluginParamInBrowser(bool Effect, int32_t Plugin, int32_t Param) override
    {
        Calls.push_back(std::string(Effect ? "Effect " : "Generator ") + std::to_string(Plugin) + " " + std::to_string(Param));
    }
    void RebuildThreadedGenIndex() override { ++ThreadedIndexRebuilds; }
    int32_t ChannelCount() override { return int32_t(Channels.size()); }
    // The index must be below ChannelCount; there is no range check.
    TChanPlugin* Channel(int32_t I) override { return Channels[size_t(I)]; }
    std::unique_ptr<TPluginEditorWindow> CreateEditorWindow(TDSPPlugin*) override
    {
        auto W = std::make_unique<TFakeEditorWindow>();
        // The caller owns the window. This pointer only observes it and is valid for as long as
        // the slot keeps the window.
        LastWindow = W.get();
        return W;
    }
    int32_t WarningWithButtons(const std::u16string& Text, const std::vector<std::u16string>& Buttons) override
    {
        Warnings.push_back(Text);
        WarningButtons = Buttons;
        return Choice;
    }
    void OpenWebPage(const std::u16string& URL) override { OpenedURLs.push_back(URL); }
    TDSPPlugin* FocusedEditorPlugin() override { return Focused; }
    void WorkAreaOrigin(int32_t& Left, int32_t& Top) override { Left = WorkLeft, Top = WorkTop; }
    void DisplayHelpTopic(const std::u16string& Topic) override { HelpShown.push_back(Topic); }
    void OpenFileMaximized(const std::u16string& FileName) override { HelpShown.push_back(FileName); }
    bool RenameDialog(int32_t, int32_t, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                      int32_t& Icon, const std::u16string& PresetsFile, int32_t Options) override
    {
        // Options is written as a single character, so 4 gives "4"; this works for 0 to 9.
        Renames.push_back(Caption + u"|" + Name + u"|" + PresetsFile + u"|" + std::u16string(1, char16_t(u'0' + Options)));
        // The outputs are overwritten before the answer is known, so a caller may use them only
        // when true is returned.
        Name = NewName;
        Color = 0x123456;
        Icon = 7;
        return !NewName.empty();
    }

    std::vector<std::string> Calls;
    int32_t ThreadedIndexRebuilds = 0;
    // Not owned; a channel's position here is its number in event IDs.
    std::vector<TChanPlugin*> Channels;
    TFakeEditorWindow* LastWindow = nullptr;
    std::vector<std::u16string> Warnings;
    std::vector<std::u16string> WarningButtons;
    int32_t Choice = -1;
    int32_t WorkLeft = 0, WorkTop = 0;
    std::vector<std::u16string> OpenedURLs;
    TDSPPlugin* Focused = nullptr;
    std::vector<std::u16string> Renames;
    std::vector<std::u16string> HelpShown;
    std::u16string NewName;  // the rename dialog's answer; empty: cancelled
};

// A channel as the slots see it: records the channel steps of opening.
class TTestChannel : public TChanPlugin {
public:
    using TChanPlugin::TChanPlugin;
    void SetType(int32_t T) override { Type = T; }
    void SetGenType(int32_t T) override { GenType = T; }
    void SetIsMIDIOut(bool V) override { IsMIDIOut = V; }
    void SetMaxPoly(int32_t P) override { MaxPoly = P; }
    void SetCutByItself() override { CutByItself = true; }
    int32_t VoiceCount() const override { return Voices; }
    int32_t TargetFXTrack() const override { return Target; }

    // Type and MaxPoly start at -1 so that a 0 set while opening can be told from no call at all.
    // Voices and Target are answers a test may change.
    int32_t Type = -1, GenType = 0, MaxPoly = -1, Voices = 0, Target = 1;
    bool IsMIDIOut = false, CutByItself = false;
};

inline TPluginID NativePluginID(const std::string& RelPath, int32_t PlugClass = PlugClass_NativeGenerator)
{
    TPluginID ID;
    // Takes the folder between the first and the last slash as the name: in
    // "Effects/Gain/Gain.dll" these are at 7 and 12, so four characters from 8 give "Gain". The
    // path needs both slashes.
    ID.Name = RelPath.substr(RelPath.find('/') + 1, RelPath.rfind('/') - RelPath.find('/') - 1);
    ID.FileName = VN_TEST_PLUGINS + RelPath;
    ID.PlugClass = PlugClass;
    return ID;
}

inline const char* RecorderFile = "Generators/Recorder/Recorder.dll";
inline const char* ToneFile = "Generators/Tone/Tone.dll";
inline const char* SilentFile = "Generators/Silent/Silent.dll";

// The recorder's log, through the slot's own library handle.
inline TCallLog* RecorderLogOf(intptr_t LibraryHandle)
{
    // The symbol is looked up in the library the slot itself opened, so the log is the one that
    // plugin writes to. A library without it gives null.
    auto Get = reinterpret_cast<TGetCallLog>(dlsym(reinterpret_cast<void*>(LibraryHandle), GetCallLogName));
    return Get ? Get() : nullptr;
}
inline TCallLog* RecorderLog(const TDSPPlugin& Slot) { return RecorderLogOf(Slot.DLLHandle); }

struct TPluginSlotRig {
    TPluginSlotRig()
    {
        // The host is global and made once, then shared by all later rigs in the process.
        if (!BrivoPlugHost)
            CreateBrivoHost();
        // Boxes left from earlier code would otherwise be counted by the first check.
        TakeShownMessageBoxes();
    }
    ~TPluginSlotRig() { TakeShownMessageBoxes(); }

    // The order matters: Hosting refers to Rig and Links, so it is built after them and destroyed
    // before them.
    TMixTestRig Rig{44100, 512};
    TRecordingPluginLinks Links;
    TPluginHosting Hosting{Rig.Mix, Rig.Posts, Links};
};
