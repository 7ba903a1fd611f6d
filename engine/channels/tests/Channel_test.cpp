/*
 * Checks the channel model without loading files: defaults, names, kind changes, cut numbers, the
 * rack's lists, colours and activity. A TChannelRig supplies the rack and adds channels with
 * consecutive indexes, which matter because event ID ranges and default names are derived from
 * them. SetType is the centre of many tests: it creates and frees the kind's objects, resets
 * levels and knobs, and removes events of the kind left behind. The fakes in R.Links and
 * R.PluginLinks count or record these effects, and tests clear the record before the step they
 * examine.
 */
#include "ChannelRig.h"
#include "Units/base/AllTools_Color.h"
#include "engine/channels/ChannelColors.h"
#include "engine/mixer/FXTrackNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ChannelModel, Defaults)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    EXPECT_EQ(C.ChanType, ChanType_Sampler);
    EXPECT_EQ(C.GenType, GenType_None);
    EXPECT_EQ(C.IntLevels.Pan, 6400);
    EXPECT_EQ(C.IntLevels.Vol, 10000);
    EXPECT_EQ(C.IntLevels.FCut, 256);
    EXPECT_EQ(C.OfsLevels.Vol, 12800);
    EXPECT_EQ(C.OfsLevels.Pan, 0);
    EXPECT_EQ(C.TrackLevels[0].Middle, 100);
    EXPECT_EQ(C.TrackLevels[1].Middle, 60);
    EXPECT_EQ(C.PortaTime, 500);
    EXPECT_EQ(C.GateTime, 1447);
    EXPECT_EQ(C.DelayPan, 12800);
    EXPECT_EQ(C.DelayNum, 4);
    EXPECT_EQ(C.DelayTime, 144);
    EXPECT_EQ(C.FXStDelValue, 2048);
    EXPECT_EQ(C.FXRevType, 1);
    EXPECT_EQ(C.ArpChord, -1);
    EXPECT_EQ(C.ArpGate, 48);
    EXPECT_EQ(C.PitchRange, 2);
    EXPECT_EQ(C.SSTempo, -1);
    EXPECT_EQ(C.SSNote, -1);
    EXPECT_EQ(C.FileType, -1);
    EXPECT_EQ(C.DSParams.Tune, 60);
    EXPECT_TRUE(C.Pitchable && C.PortaNoGate && C.SSUseRiff && C.ChanEnabled);
    EXPECT_EQ(C.AUSmpRate, 44100);
    EXPECT_FLOAT_EQ(C.StretchMulFactor, 1.0f);
    ASSERT_TRUE(C.WAVSample);
    EXPECT_TRUE(C.WAVSample->IsEmpty());
    EXPECT_EQ(C.ColorParams[15].NextStepTime, NoNextArpStep);
    EXPECT_EQ(C.ColorParams[0].Stale, 1);
    EXPECT_EQ(C.HoldNoteT[0], 2);
    EXPECT_EQ(C.HoldNoteT[131], 2);
    // The default colour also passes through the normalising step, so comparing with the raw value
    // would be wrong.
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x6A655C));
}

TEST(ChannelModel, FindUniqueChanName)
{
    struct TCase {
        std::vector<std::u16string> Others;
        std::u16string Name, Expected;
    };
    // The number is taken off and the lowest free form is returned: first the bare name, then #2,
    // #3 and so on. So "Kick #3" becomes "Kick" when no other channel has that name, although
    // "Kick #3" itself was free.
    const TCase Cases[] = {
        {{u"Kick", u"Kick #2"}, u"Kick #3", u"Kick #3"},
        {{u"Kick", u"Kick #3"}, u"Kick #3", u"Kick #2"},
        {{u"Snare"}, u"Kick #3", u"Kick"},
        {{u"kick"}, u"Kick", u"Kick"},  // case counts
        {{u"Kick"}, u"", u""},
    };
    for (const TCase& Case : Cases) {
        TChannelRig R;
        for (const std::u16string& Name : Case.Others)
            R.Add().SetName(Name);
        TPublicChannel& Own = R.Add();
        Own.SetName(Case.Name);  // its own name never counts as taken
        EXPECT_EQ(Own.FindUniqueChanName(Case.Name), Case.Expected);
    }
}

TEST(ChannelModel, BassSynthKindComesAndGoes)
{
    TChannelRig R;
    R.Add();
    TPublicChannel& C = R.Add(ChanType_KV720);
    ASSERT_TRUE(C.KV720);
    EXPECT_EQ(C.GetValidName(0), u"KV720");
    const std::string SynthIDs = "DeleteEventIDs 65792..66047";  // channel 1: 0x10000 + 256 .. + 511

    // Adding the channels made calls too; clearing them lets the counts of 1 below speak for the
    // kind change alone.
    R.PluginLinks.Calls.clear();
    C.SetType(ChanType_Sampler, true);
    EXPECT_FALSE(C.KV720);
    EXPECT_EQ(std::count(R.PluginLinks.Calls.begin(), R.PluginLinks.Calls.end(), SynthIDs), 1);
    // Controller links go for the whole range of channel 1, 0x10000 to 0x1FFFF, while events go
    // only for the synth's own part of it.
    EXPECT_EQ(std::count(R.PluginLinks.Calls.begin(), R.PluginLinks.Calls.end(), "RemoveControllerLinks 65536..131071"), 1);

    // A value away from the expected 120 proves that the change of kind sets the cutoff again.
    C.IntLevels.FCut = 10;
    C.SetType(ChanType_KV720, true);
    ASSERT_TRUE(C.KV720);
    // One synth came with Add and one with the return to the kind; the first was freed in between
    // and is not reused.
    EXPECT_EQ(R.Links.SynthsMade, 2);
    EXPECT_EQ(C.IntLevels.FCut, 120);
    EXPECT_EQ(C.IntLevels.FRes, 80);
    EXPECT_EQ(C.GateTime, 800);
    EXPECT_EQ(C.Monophonic, 1);
    EXPECT_NE(C.CutNum, 0);
    EXPECT_EQ(C.CutByNum, C.CutNum);
    EXPECT_GE(R.Links.LastSynth->Resets, 1);  // ChanReset
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x868178));
}

TEST(ChannelModel, SameKindOnlyRefreshesKnobsAndLists)
{
    TChannelRig R;
    TPublicChannel& C = R.Add(ChanType_Layer);
    // Three marks tell a refresh from a full change: the changed pan must survive, while the
    // emptied knobs and the cleared list must be filled again. An unchanged kill count shows that
    // no voices were stopped.
    C.IntLevels.Pan = 100;
    C.RowKnobs = {};
    R.Rack.ChannelTypeLists[ChanType_Layer].Clear();
    const int32_t Kills = R.Links.Kills;
    C.SetType(ChanType_Layer, true);
    EXPECT_EQ(R.Links.Kills, Kills);
    EXPECT_EQ(C.IntLevels.Pan, 100);
    EXPECT_EQ(C.RowKnobs.Pan.Default, 6400);
    EXPECT_EQ(R.Rack.ChannelTypeLists[ChanType_Layer].Count(), 1);
}

TEST(ChannelModel, KindSettings)
{
    TChannelRig R;
    TPublicChannel& Layer = R.Add(ChanType_Layer);
    EXPECT_EQ(Layer.GenType, GenType_Layer);
    EXPECT_FALSE(Layer.Pitchable);
    EXPECT_EQ(Layer.CutNum, 65535);
    EXPECT_EQ(Layer.GetValidName(0), u"Layer");

    TPublicChannel& Clip = R.Add(ChanType_AutoClip);
    ASSERT_TRUE(Clip.ACArticulator);
    EXPECT_EQ(Clip.GenType, GenType_AutoClip);
    EXPECT_EQ(Clip.MaxPoly, 1);
    // For this kind the pan and volume knobs hold the lowest and highest output level, as their
    // hints say, so they start at 0 and 12800 instead of the sampler's 6400 and 10000.
    EXPECT_EQ(Clip.IntLevels.Pan, 0);
    EXPECT_EQ(Clip.IntLevels.Vol, 12800);
    EXPECT_EQ(Clip.RowKnobs.Pan.Hint, u"|^b^aOutput min level");
    EXPECT_EQ(Clip.RowKnobs.Vol.Hint, u"|^b^aOutput max level");
    EXPECT_EQ(Clip.RowKnobs.Vol.Default, 12800);
    EXPECT_FALSE(Clip.RowKnobs.Pan.HasDetent);

    R.PluginLinks.Calls.clear();
    Clip.SetType(ChanType_Sampler, true);
    EXPECT_FALSE(Clip.ACArticulator);
    // Channel 1 starts at 65536: adding 1536 gives 67072, adding 1791 gives 67327. Deleting these
    // events is the first call the change makes.
    EXPECT_EQ(R.PluginLinks.Calls.front(), "DeleteEventIDs 67072..67327");  // channel 1: + 1536 .. + 1791
    EXPECT_EQ(Clip.RowKnobs.Pan.Default, 6400);
    EXPECT_TRUE(Clip.RowKnobs.Pan.HasDetent);
    EXPECT_EQ(Clip.RowKnobs.Pan.Hint, u"|^b^aПанорамирование");
    EXPECT_EQ(Clip.RowKnobs.Vol.Default, 10000);
    EXPECT_EQ(Clip.RowKnobs.Vol.Hint, u"|^b^aГромкость     ");
}

TEST(ChannelModel, CutNumbersSkipThoseInUse)
{
    TChannelRig R;
    TPublicChannel& A = R.Add();
    TPublicChannel& B = R.Add();
    TPublicChannel& C = R.Add();
    // A number counts as used whether it cuts or is cut by: 1 is taken through CutNum and 2
    // through CutByNum, so C gets 3.
    A.CutNum = 1;
    B.CutByNum = 2;
    C.SetCutByItself(true);
    EXPECT_EQ(C.CutNum, 3);
    EXPECT_EQ(C.CutByNum, 3);
    C.SetCutByItself(false);
    EXPECT_EQ(C.CutNum, 0);
    EXPECT_EQ(C.CutByNum, 0);
}

TEST(ChannelModel, TypeListsAndFilterGroups)
{
    TChannelRig R;
    TPublicChannel& Sampler = R.Add();
    TPublicChannel& Generator = R.Add(ChanType_Generator);
    TPublicChannel& Synth = R.Add(ChanType_KV720);
    const TQuickList* Lists = R.Rack.ChannelTypeLists;
    // List 0 holds the channels of every kind, in rack order; the other lists are indexed by kind.
    EXPECT_EQ(Lists[0].Count(), 3);
    EXPECT_EQ(Lists[0].IndexOf(&Sampler), 0);
    EXPECT_EQ(Lists[2].Count(), 1);
    EXPECT_EQ(Lists[2].IndexOf(&Generator), 0);
    EXPECT_EQ(Lists[1].IndexOf(&Synth), 0);
    // Counts cannot be negative, so a sum of 0 means that each of the three lists is empty.
    EXPECT_EQ(Lists[3].Count() + Lists[4].Count() + Lists[5].Count(), 0);

    Generator.FilterNum = 2;
    Sampler.Selected = Generator.Selected = true;
    R.Rack.ShownFilterGroup = 2;
    // Rebuilding the type lists also rebuilds the filtered list and deselects channels outside the
    // shown group, so a hidden row cannot stay selected.
    R.Rack.RebuildChannelTypeLists();
    ASSERT_EQ(R.Rack.FilteredChanList.Count(), 1);
    EXPECT_EQ(R.Rack.FilteredChanList.GetChannel(0), &Generator);
    EXPECT_FALSE(Sampler.Selected);
    EXPECT_TRUE(Generator.Selected);
}

TEST(ChannelModel, EditorCaptionDimsTheTrack)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    C.SetName(u"Kick");
    C.SetTargetFXTrack(3);
    // The two private-use characters enclose the track's part, so the channel name before them is
    // left as it is.
    EXPECT_EQ(C.GetEditorCaption(0), u"Kick\uE5A0 (" + GetFXTrackName(R.Hosting, 3, false) + u")\uE5FF");
}

TEST(ChannelModel, NamesAndHints)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    EXPECT_EQ(C.GetValidName(0), u"Sampler");
    // The name falls back in steps: the channel's own name, then the sample's file name, then
    // "Channel #1" for a sample without a file, and the kind's name when there is no sample.
    C.WAVSample->AllocWAVP(10, true);
    EXPECT_EQ(C.GetValidName(0), u"Channel #1");
    C.WAVSample->SampleFileName = u"/home/me/Loops/Amen.break.wav";
    // Only the last extension is cut, so the dot inside "Amen.break" stays.
    EXPECT_EQ(C.GetValidName(0), u"Amen.break");

    const int32_t Renames = R.Links.Renames;
    C.SetName(u"Drums");
    EXPECT_EQ(R.Links.Renames, Renames + 1);
    EXPECT_EQ(R.Links.HostNotifications, 0);
    EXPECT_EQ(C.SetBtnHint(), u"|^^Sampler^Drums");
    R.Rack.PluginMode = true;
    // Setting the same name again still notifies the host in plugin mode.
    C.SetName(u"Drums");
    EXPECT_EQ(R.Links.HostNotifications, 1);
    EXPECT_EQ(C.SetBtnHint(), u"|^^Sampler^Drums - MIDI patch 1");
    // Patches are shown as index + 1, and MIDI has 128 of them, so index 128 has none and the hint
    // loses that part.
    C.SetChanIndex(128);
    EXPECT_EQ(C.SetBtnHint(), u"|^^Sampler^Drums");
}

TEST(ChannelModel, RenameDialog)
{
    TChannelRig R;
    R.Add();
    TPublicChannel& C = R.Add();
    C.SetName(u"Bass");
    C.PromptName(10, 20, 2);  // cancelled
    EXPECT_EQ(C.PluginName, u"Bass");
    EXPECT_EQ(R.PluginLinks.DialogCaption, u"  Канал #2 Имя ");
    EXPECT_TRUE(R.PluginLinks.DialogPresets.ends_with(u"System/Config/NamePresets_Channel.txt"));
    // The caller passed 2 and the dialog received 6, so 4 is added to the options.
    EXPECT_EQ(R.PluginLinks.DialogOptions, 6);

    R.PluginLinks.NewName = u"Sub";
    C.PromptName(10, 20, 0);
    EXPECT_EQ(C.PluginName, u"Sub");
    EXPECT_EQ(C.IconIndex, 7);
    EXPECT_EQ(C.Color, NormalizeChannelColor(0x204060));
}

TEST(ChannelModel, ColoursStayInTheRacksRange)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    C.SetColor(0xFFFFFF);
    // White has no hue or saturation, and its lightness is pulled down to 0.52 before the result
    // is brightened by 20.
    const uint32_t Grey = BrightenColor(HSLToColor(0, 0, 0.52f), 20);
    EXPECT_EQ(uint32_t(C.Color), Grey);
    EXPECT_EQ(C.Color & 0xFF, (C.Color >> 8) & 0xFF);  // saturation stays 0
    EXPECT_EQ(uint32_t(C.ActivityColor) >> 24, 0xFFu);
    EXPECT_EQ(uint32_t(C.NoteColor), BrightenColor(Grey, 76));  // a grey has nothing to swap

    C.SetColor(0x8080FF);  // a light red: lightness and saturation are clamped, hue kept
    float H, S, L;
    // The brightening by 20 is undone first, because the limits apply to the colour before that
    // step.
    ColorToHSL(BrightenColor(uint32_t(C.Color), -20), H, S, L);
    EXPECT_NEAR(L, 0.52f, 0.01f);
    EXPECT_NEAR(S, 0.45f, 0.02f);
    // Red sits in the low byte of Color and blue in the third, so the result is still a red.
    // NoteColor has the two swapped, which is why its third byte is compared with a low byte.
    EXPECT_GT(C.Color & 0xFF, (C.Color >> 16) & 0xFF);
    EXPECT_EQ((uint32_t(C.NoteColor) >> 16) & 0xFF, BrightenColor(uint32_t(C.Color), 76) & 0xFF);  // red to the pixel's top
}

TEST(ChannelModel, ActivityNeverGoesBelowZero)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    C.RefActivity(1);
    C.RefActivity(1);
    C.PulseActivity();
    R.Rack.ResetChannelSmoothers();
    EXPECT_EQ(C.Activity.Ref.load(), 0);
    EXPECT_EQ(C.Activity.Level, 0);
    // If the count dropped to -1 here, the next voice would only bring it back to 0 and the
    // channel would look idle while playing.
    C.RefActivity(-1);  // a voice from before the reset ends
    EXPECT_EQ(C.Activity.Ref.load(), 0);
    C.RefActivity(1);
    EXPECT_EQ(C.Activity.Ref.load(), 1);
}

}
