#include "SampleLoadRig.h"
#include "engine/channels/AudioEditorHandOff.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Every slot holds a plugin "Other" unless the test puts something else there; an empty slot
// gets "Soreth" from its template.
class TSlotLinks : public TRecordingSampleLinks {
public:
    bool SlotIsEmpty(int32_t t, int32_t s) override { return ID(t, s).empty(); }
    std::u16string SlotPluginID(int32_t t, int32_t s) override { return ID(t, s); }
    void SetSlotPreset(int32_t t, int32_t s, const std::u16string&, int32_t Mode) override
    {
        if (Mode == -1)
            Slots[{t, s}] = u"Soreth";
    }
    void HandFileToSlot(int32_t t, int32_t s, const std::u16string&) override { Handed = {t, s}; }
    void FocusSlotEditor(int32_t t, int32_t s) override { Focused = {t, s}; }
    bool RunDefaultSampleEditor(const std::u16string&) override { return External; }

    std::u16string ID(int32_t t, int32_t s)
    {
        const auto It = Slots.find({t, s});
        return It == Slots.end() ? u"Other" : It->second;
    }
    std::map<std::pair<int32_t, int32_t>, std::u16string> Slots;
    std::pair<int32_t, int32_t> Handed{-1, -1}, Focused{-1, -1};
    bool External = false;
};

struct TEditorRig {
    TVoiceRig Voices;
    TChannelRig& Rig = Voices.Rack;
    TSlotLinks Links;
    TSampleWork Work{Voices.Engine, Rig.Rack, Links};
};

TEST(AudioEditorHandOff, FullMixerOpensNothing)
{
    TEditorRig R;
    EXPECT_EQ(OpenInAudioEditor(R.Work, false, u"/a.wav", 0, u"AudioEditorTrack.bst", u"Soreth"), 0);
    EXPECT_EQ(OpenInAudioEditor(R.Work, true, u"/a.wav", 0, u"AudioEditorTrack.bst", u"Soreth"), 0);
    EXPECT_EQ(R.Links.Focused.first, -1);
}

TEST(AudioEditorHandOff, FindsSlotsByScanOrder)
{
    TEditorRig R;
    R.Links.Slots[{3, 2}] = u"";      // empty, reached after wrapping from track 100
    R.Links.Slots[{102, 5}] = u"";
    EXPECT_EQ(OpenInAudioEditor(R.Work, false, u"/a.wav", 100, u"AudioEditorTrack.bst", u"Soreth"), 1);
    EXPECT_EQ(R.Links.Handed, std::make_pair(102, 5));
    EXPECT_EQ(R.Links.Focused, std::make_pair(102, 5));

    // With reuse, the last slot that already runs the editor wins over empty ones.
    R.Links.Slots[{104, 0}] = u"Soreth";
    R.Links.Slots[{1, 9}] = u"Soreth";
    EXPECT_EQ(OpenInAudioEditor(R.Work, true, u"/a.wav", 100, u"AudioEditorTrack.bst", u"Soreth"), 1);
    EXPECT_EQ(R.Links.Handed, std::make_pair(1, 9));

    // A template that brings another plugin: focused, not handed the file.
    R.Links.Slots = {{{7, 0}, u""}};
    EXPECT_EQ(OpenInPitchEditor(R.Work, false, u"/a.wav", 0, u"PitchCorrectionTrack.bst", u"Tennaby"), 0);
    EXPECT_EQ(R.Links.Focused, std::make_pair(7, 0));

    R.Links.External = true;
    EXPECT_EQ(OpenInAudioEditor(R.Work, false, u"/a.wav", 0, u"AudioEditorTrack.bst", u"Soreth"), 2);
    EXPECT_EQ(OpenInPitchEditor(R.Work, false, u"/a.wav", 0, u"PitchCorrectionTrack.bst", u"Soreth"), 0);
}

} // namespace
