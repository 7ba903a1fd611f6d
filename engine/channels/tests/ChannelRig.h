/*
 * Builds the channels that other tests work on. TChannelRig::Add creates a channel, puts it in the
 * rack's list and gives it its type; from then on the channel and its plugin slot report to the
 * two recording links, whose counters and call lists the tests read. The rack holds plain
 * pointers, and the rig's vector is what keeps the channels alive.
 */
#pragma once
// Channels over a fresh song and mixer: recording fakes of the plugin slots' and the channels'
// outside links, a fake bass synth and a rack whose channels the rig owns.
#include "SongStateFixture.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/tests/FakeEditorWindow.h"

#include <memory>
#include <string>
#include <vector>

class TFakeBassSynth : public TChannelBassSynth {
public:
    void Reset() override { ++Resets; }
    // Points into this object, so the settings are valid only as long as the synth itself.
    TKV720* Synth() override { return &Settings; }
    int32_t Resets = 0;
    TKV720 Settings;
};

class TRecordingChannelPluginLinks : public TPluginLinks {
public:
    void KillPluginVoices(TChanPlugin*) override { Calls.push_back("KillPluginVoices"); }
    void DeleteEventIDsEverywhere(int32_t First, int32_t Last) override
    {
        Calls.push_back("DeleteEventIDs " + std::to_string(First) + ".." + std::to_string(Last));
    }
    void RemoveControllerLinks(int32_t First, int32_t Last) override
    {
        Calls.push_back("RemoveControllerLinks " + std::to_string(First) + ".." + std::to_string(Last));
    }
    // Answers at once in place of a user. Name, color and icon are written even when the empty
    // NewName makes it return false, so a caller has to go by the result.
    bool RenameDialog(int32_t, int32_t, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                      int32_t& Icon, const std::u16string& PresetsFile, int32_t Options) override
    {
        DialogCaption = Caption;
        DialogPresets = PresetsFile;
        DialogOptions = Options;
        Name = NewName;
        Color = 0x204060;
        Icon = 7;
        return !NewName.empty();
    }
    std::unique_ptr<TPluginEditorWindow> CreateEditorWindow(TDSPPlugin*) override
    {
        auto W = std::make_unique<TFakeEditorWindow>();
        // The caller gets ownership; the pointer kept here is good only while that window exists.
        Editors.push_back(W.get());
        return W;
    }
    std::vector<std::string> Calls;
    std::vector<TFakeEditorWindow*> Editors; // every settings window made, in order
    std::u16string DialogCaption, DialogPresets, NewName;  // NewName empty: the dialog is cancelled
    int32_t DialogOptions = 0;
};

class TRecordingChannelLinks : public TChannelLinks {
public:
    void KillChannelVoices(TChannel&) override { ++Kills; }
    void InvalidateArpSteps(TChannel&, int32_t Color) override { InvalidatedColors.push_back(Color); }
    std::unique_ptr<TChannelBassSynth> CreateBassSynth(TChannel&) override
    {
        auto Synth = std::make_unique<TFakeBassSynth>();
        // Only the newest synth is remembered, and the channel owns it, so the pointer ends with
        // that synth.
        LastSynth = Synth.get();
        ++SynthsMade;
        return Synth;
    }
    void CloseChannelEditors(TPublicChannel&) override { ++EditorCloses; }
    void ChannelRenamed(TPublicChannel&) override { ++Renames; }
    void NotifyOuterHost() override { ++HostNotifications; }

    int32_t Kills = 0, SynthsMade = 0, EditorCloses = 0, Renames = 0, HostNotifications = 0;
    TFakeBassSynth* LastSynth = nullptr;
    std::vector<int32_t> InvalidatedColors;
};

struct TChannelRig {
    // A new channel at the end of the rack.
    TPublicChannel& Add(int32_t Type = ChanType_Sampler)
    {
        // The count is read before the channel joins the list, so it equals the new channel's
        // index: 0 for the first, 1 for the second. Holding each channel by unique_ptr keeps its
        // address fixed when the vector grows.
        Channels.push_back(std::make_unique<TPublicChannel>(Rack, Rack.ChanList.Count()));
        TPublicChannel& C = *Channels.back();
        Rack.ChanList.Add(&C);
        C.SetType(Type, true);
        return C;
    }

    // The order of these members matters: each one is built from those above it. Channels comes
    // last and is therefore destroyed first, while the rack, links and song it refers to still
    // exist.
    TSongFixture SongRig;
    TRecordingChannelPluginLinks PluginLinks;
    TPluginHosting Hosting{SongRig.Mix, SongRig.Posts, PluginLinks};
    TRecordingChannelLinks Links;
    TChannelRack Rack{Hosting, SongRig.Song, Links};
    std::vector<std::unique_ptr<TPublicChannel>> Channels;
};
