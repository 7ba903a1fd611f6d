// The controller links as the engine holds them: internal links set their targets through
// their formulas from the audio thread, omni targets follow the rack and the mixer, a deleted
// channel takes its links along and renumbers the rest, and a closed source drops its links.
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineRemoteControlLinks.h"
#include "engine/app/Transport.h"
#include "engine/channels/ACArticulator.h"
#include "engine/channels/AutomationClips.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An event ID holds the channel above the low 16 bits and the item in them: item 5 of channel 2 is
// 0x20005.
int32_t ChanParam(int32_t Chan, int32_t Item) { return Chan * 65536 + Item; }

class EngineControllerLinks : public ::testing::Test {
protected:
    TRemoteControlLists& Lists() { return E.MIDI().RemoteControlLists(); }
    // The list number picks both the flags the link is made with and the list it joins. In these
    // tests list 0 holds links from controllers, where ControlID is a plain number, and list 1
    // internal links, where it is the event ID of the source.
    void AddLink(int32_t List, int32_t ControlID, int32_t EventID, const std::u16string& Formula = u"")
    {
        auto Link = NewRemoteControl(RemoteControlListFlags[List]);
        Link->ControlID = ControlID;
        Link->EventID = EventID;
        Link->MapFormulaEval = CompileLinkFormula(Formula);
        Lists().Add(List, std::move(Link));
        Lists().Sort();
    }
    // Gives the whole list as pairs of source and target in list order, so a comparison catches
    // links that are missing, left over or out of place.
    std::vector<std::pair<int32_t, int32_t>> Links(int32_t List)
    {
        std::vector<std::pair<int32_t, int32_t>> Result;
        for (int32_t I = 0; I < Lists().List(List).Count(); ++I)
            Result.push_back({Lists().List(List)[I].ControlID, Lists().List(List)[I].EventID});
        return Result;
    }
    double Value(int32_t ID) { return InstalledEventValues()->GetEventValue(ID); }

    TEngineObjects E;
};

TEST_F(EngineControllerLinks, InternalLinksSetTheirTargetsOnTheAudioThread)
{
    const int32_t Source = 0x20000000 + 0x8000, Pan = ChanParam(0, CI_Pan), Vol = ChanParam(0, CI_Vol);
    AddLink(1, Source, Pan, u"1-Input");
    AddLink(1, Source, Vol);
    {
        // The links and their formulas are made before this scope; just the applying runs as the
        // audio thread.
        vntest::AudioThreadScope Audio;
        E.Voices().Links.ApplyValueToLinks(Source, 16384);
    }
    // 16384 of 65536 is 0.25. The formula turns it into 1 - 0.25 = 0.75 for the panning, and the
    // link without one passes 0.25 to the volume.
    EXPECT_NEAR(Value(Pan), 0.75, 1e-4);
    EXPECT_NEAR(Value(Vol), 0.25, 1e-4);
}

TEST_F(EngineControllerLinks, OmniTargetsFollowTheRackAndTheMixer)
{
    InsertChannel(E.Rack(), 1, false);
    AddLink(0, 5, ChanParam(OmniChannel, CI_Pan));
    // Mixer tracks lie 0x400000 apart from 0x20000000, so this is a parameter on track number 127,
    // which stands for the current track.
    AddLink(0, 6, 0x3FC00000 + 0x1FC0);
    // With no channel selected the omni link has nothing to resolve to, which the next check
    // expects.
    for (int32_t I = 0; I < E.Rack().ChanList.Count(); ++I)
        E.Rack().ChanList.GetChannel(I)->Selected = false;
    EXPECT_EQ(Lists().FindLinkedEventID(5, false), NoLinkTarget);
    SelectChannelAlone(E.Rack(), *E.Rack().ChanList.GetChannel(1));
    EXPECT_EQ(Lists().FindLinkedEventID(5, false), ChanParam(1, CI_Pan));
    E.Mixer().CurrentFXTrack = 3;
    // The same parameter on track 3: 0x20000000 + 0xC00000 + 0x1FC0 = 0x20C01FC0.
    EXPECT_EQ(Lists().FindLinkedEventID(6, false), 0x20000000 + 3 * 4194304 + 0x1FC0);
}

TEST_F(EngineControllerLinks, DeletingAChannelDropsItsLinksAndRenumbersTheRest)
{
    InsertChannel(E.Rack(), 1, false);
    InsertChannel(E.Rack(), 2, false);
    // Both IDs are read before the deletion, which renumbers channel 2.
    const int32_t Chan1 = E.Rack().ChanList.GetChannel(1)->RECEventID;
    const int32_t Chan2 = E.Rack().ChanList.GetChannel(2)->RECEventID;
    AddLink(0, 1, ChanParam(1, CI_Vol));
    AddLink(0, 2, ChanParam(2, CI_Vol));
    AddLink(0, 3, ChanParam(OmniChannel, CI_Pan));
    AddLink(1, Chan1 + 0x10, ChanParam(0, CI_Pan)); // a source on the deleted channel
    AddLink(1, Chan2 + 0x10, ChanParam(2, CI_Pan));
    DeleteChannelAt(E.Rack(), 1);
    // Link 1 goes with its target. Link 2 follows channel 2 down to number 1, and the omni target
    // names no fixed channel, so it stays.
    EXPECT_EQ(Links(0), (std::vector<std::pair<int32_t, int32_t>>{{2, ChanParam(1, CI_Vol)},
                                                                  {3, ChanParam(OmniChannel, CI_Pan)}}));
    // The first link is dropped for its source, though its target on channel 0 lives on. The other
    // one's source moves from Chan2 to Chan1, the number the channel takes over.
    EXPECT_EQ(Links(1), (std::vector<std::pair<int32_t, int32_t>>{{Chan1 + 0x10, ChanParam(1, CI_Pan)}}))
        << "the renumbered source keeps its link";
}

TEST_F(EngineControllerLinks, AClosedSourceDropsItsInternalLinks)
{
    AddLink(1, 0x20008000, ChanParam(0, CI_Vol));
    AddLink(1, 0x20018000, ChanParam(0, CI_Pan));
    AddLink(0, 0x20008000, ChanParam(0, CI_Vol));
    // The range covers the source 0x20008000 but not 0x20018000. The link in list 0 has the same
    // number but stays, because there it names a controller.
    E.Hosting().Links.RemoveControllerLinks(0x20000000, 0x2000FFFF);
    EXPECT_EQ(Links(1), (std::vector<std::pair<int32_t, int32_t>>{{0x20018000, ChanParam(0, CI_Pan)}}));
    EXPECT_EQ(Links(0).size(), 1u);
}

TEST_F(EngineControllerLinks, AnAutomationClipMovesItsControlThroughItsFormulaAsTheSongPlays)
{
    const int32_t Vol = ChanParam(0, CI_Vol);
    TEngineNoteRecordLinks RecordLinks;
    TSongRecording Recording(E.Patterns(), E.Rack(), RecordLinks);
    // Creating the clip also makes the internal link from the clip's own event ID to the volume,
    // carrying the formula; no AddLink is needed.
    TPublicChannel* Clip =
        CreateAutomationClip(E.PLClips(), E.SampleWork(), *InstalledEventValues(), Recording, Vol, false, u"1-Input");
    ASSERT_TRUE(Clip);
    EXPECT_EQ(Links(1), (std::vector<std::pair<int32_t, int32_t>>{{Clip->RECEventID, Vol}}));
    // Holds the clip's value at 0.25, so the result does not depend on how far the song has
    // played.
    Clip->ACArticulator->InitWith(0.25f);
    E.PLClips().MakeDefaultPLItem(*Clip);
    // PaintItem is copied after MakeDefaultPLItem has set it up for this clip; the copy is then
    // made one bar long and put on the first playlist track.
    TPLEvent Item = E.PLClips().PaintItem;
    Item.Length = 384;
    Item.NoteNum = int16_t(LastPLTrack - 1);
    E.Song().SongPlaylist.InsertTimedEvent(&Item);

    E.Transport().SetSongMode(1, 0);
    E.Transport().SetTransportPlaying(Transport_Play, 0);
    {
        // The mix lock is taken before the audio scope begins, so any wait for it falls outside,
        // and it is released before the transport is stopped.
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        vntest::AudioThreadScope Audio;
        // Each pass renders one buffer beyond the position reached so far, eight buffers in all.
        for (int32_t Block = 0; Block < 8; ++Block)
            E.Routine().RenderMixToPos(E.Routine().MixPos + E.Mix().MixBufferLength);
    }
    E.Transport().SetTransportPlaying(Transport_Stop, 0);
    EXPECT_NEAR(Value(Vol), 0.75, 1e-3) << "the clip at a quarter, turned over by the formula";
}

TEST_F(EngineControllerLinks, ASmoothedValueIsTheGlidesGoalUntilItLands)
{
    const int32_t Vol = ChanParam(0, CI_Vol);
    TEngineRemoteControlLinks& Links = E.RemoteControlLinks();
    // EV_Read makes this a read; the 0 is not stored.
    const int32_t Before = SetEventValue(Vol, 0, EV_Read);
    EXPECT_EQ(Links.GetSmoothedEventValue(Vol, true), Before) << "no glide: the current value";

    Links.SmoothTarget(Vol, 16384, 469);
    const int32_t Goal = Links.GetSmoothedEventValue(Vol, true);
    // The volume runs to 12800, so 16384 of 65536 becomes 3200.
    EXPECT_EQ(Goal, 12800 / 4) << "a quarter, in the volume's own range";
    EXPECT_EQ(SetEventValue(Vol, 0, EV_Read), Before) << "the glide has not moved yet";

    // Both locks are held while the glides are stepped, the mix lock taken before the notes lock,
    // and stay held to the end of the test.
    TPICriticalSectionLock Mix(E.Mix().MixLock), Notes(E.Song().NotesLock);
    // The bound turns a glide that never lands into a failed check below instead of an endless
    // loop.
    for (int32_t Tick = 0; Tick < 1000 && !E.Routine().Glides.Empty(); ++Tick)
        E.Routine().Glides.Step(true);
    ASSERT_TRUE(E.Routine().Glides.Empty());
    EXPECT_EQ(Links.GetSmoothedEventValue(Vol, false), Goal) << "landed where it aimed";
}

} // namespace
