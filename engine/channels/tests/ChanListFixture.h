/*
 * Builds a complete channel rack for tests and records the calls it makes to the outside. The rack
 * reports through the recording links, which store each call as text together with whether the
 * mixer lock was held, so a test can compare order and locking at once. The constructor connects
 * the lock, prepares the mixer tracks and installs the event values before a test adds channels.
 */
#pragma once
// A rack whose channels come from InsertChannel, over patterns, an undo history, the event-value
// service and a mixer, with recording fakes of the list's outside links.
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/tests/EventValuesRig.h"
#include "engine/channels/tests/UndoFixture.h"

#include <string>
#include <vector>

class TRecordingChanListLinks : public TRecordingChannelLinks {
public:
    void HandleQueuedVisualMessages() override { Keep("HandleQueuedVisualMessages"); }
    void ResyncPlayPosition() override { Keep("ResyncPlayPosition"); }
    void SuspendBrowserUpdates() override { Keep("SuspendBrowserUpdates"); }
    void ResumeBrowserUpdates() override { Keep("ResumeBrowserUpdates"); }
    void RearrangeRack(TPublicChannel* ScrollTo) override
    {
        Keep(ScrollTo ? "RearrangeRack " + std::to_string(ScrollTo->ChanIndex) : "RearrangeRack");
    }
    void UpdatePRView() override { Keep("UpdatePRView"); }
    void ValidateChannels() override { Keep("ValidateChannels"); }
    // The base class runs first, so the channel's clip flag really changes and tests can read it;
    // the call is recorded after that.
    void SetPLClip(TPublicChannel& Channel, bool Value) override
    {
        TChanListLinks::SetPLClip(Channel, Value);
        Keep("SetPLClip " + std::to_string(Channel.ChanIndex) + (Value ? " on" : " off"));
    }
    void AllNotesOff(TPublicChannel& Channel) override { Keep("AllNotesOff " + std::to_string(Channel.ChanIndex)); }

    // Adds " locked" when the calling thread holds the mixer lock at that moment. With MixLock
    // still null the call is kept without the mark.
    void Keep(const std::string& Call)
    {
        Calls.push_back(Call + (MixLock && MixLock->IsHeldByCurrentThread() ? " locked" : ""));
    }
    std::vector<std::string> Calls;
    TPICriticalSection* MixLock = nullptr;
};

struct TChanListFixture {
    TChanListFixture()
    {
        ListLinks.MixLock = &SongRig.Mix.MixLock;
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        // Installed through a global pointer, so the destructor has to clear it before Values is
        // destroyed.
        InstallEventValues(&Values);
    }
    ~TChanListFixture() { InstallEventValues(nullptr); }

    TPublicChannel& Chan(int32_t N) { return *Rack.ChanList.GetChannel(N); }
    // Channels named by the letters of Names, at the end of the rack.
    void AddChannels(const std::u16string& Names)
    {
        for (char16_t Name : Names)
            InsertChannel(Rack, InsertAtEnd, false).SetName(std::u16string(1, Name));
    }
    // Names in rack order; a selected channel in brackets, a muted one in lower case.
    std::string ChannelNames()
    {
        std::string S;
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
            const TPublicChannel& C = Chan(I);
            char Name = char(C.PluginName[0]);
            // Assumes names that start with a capital from A to Z, as only the first character is
            // shown: a muted B becomes b.
            if (!C.ChanEnabled)
                Name = char(Name - 'A' + 'a');
            S += C.Selected ? std::string("[") + Name + "]" : std::string(1, Name);
        }
        return S;
    }

    // Later members take references to earlier ones in their constructors, so the order of
    // declaration must stay: the hosting before the rack, the rack before the undo history and the
    // values.
    TSongFixture SongRig;
    TRecordingChannelPluginLinks PluginLinks;
    TPluginHosting Hosting{SongRig.Mix, SongRig.Posts, PluginLinks};
    TRecordingChanListLinks ListLinks;
    TChannelRack Rack{Hosting, SongRig.Song, ListLinks};
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{SongRig.Song, SongRig.Mix, PatLinks, VisMsgQueue};
    TRecordingUndoLinks UndoLinks;
    TUndoHistory Undo{Patterns, Rack, UndoLinks, SongRig.Clock};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TRecordingEventValueLinks ValueLinks;
    TEventValues Values{Rack, Mixer, ValueLinks};
};
