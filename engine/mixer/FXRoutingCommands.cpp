// The routing commands of the mixer window: selected tracks to the current one and back, the
// send menu and button, channels to tracks, direct inputs and outputs, reset and auto-assign.
#include "engine/mixer/MixerTracks.h"

#include "Units/base/MessageBoxHook.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t OkCancelWarningBox = 0x01 | 0x30;
constexpr int32_t OutputTrackColor = 0x586166;
constexpr int32_t InputTrackColor = 0x665861;
constexpr int32_t OutputTrackIcon = 34;
constexpr int32_t InputTrackIcon = 33;
const char16_t* const ConfigChangeQuestion = u"Внимание!|Ваша конфигурация микшера будет изменена (не отменить).  ";
const char16_t* const AudioEditorPluginID = u"Soreth";

// Odd tags are the exclusive commands: the source's existing sends are switched off before the new
// one is set.
bool IsOdd(int32_t Tag) { return (Tag & 1) != 0; }

} // namespace

// Sends the selected tracks to the current one. For a submix it then asks for a bus name, passes
// name and colour on to the sources and sets separators around the group.
void TMixerTracks::RouteSelToThis(int32_t Tag)
{
    const int32_t Cur = CurrentFXTrack;
    std::vector<int32_t> Sources;
    Hosting.Links.SetBusyCursor(true);
    for (int32_t S = 0; S <= LastInsertFXTrack; ++S) {
        if (S == Cur || !IsCurrentOrSelected(S))
            continue;
        Sources.push_back(S);
        // Has to come before SetRouteTo, or it would switch the new send off as well.
        if (IsOdd(Tag) || Tag == CreateSubmixTag)
            SwitchOffSends(S, FXTrackCount - 1);
        // With the remaining tags the send is active at level 0.
        const bool Unity = Tag == RouteTag || Tag == RouteOnlyTag || Tag == CreateSubmixTag;
        Track(S).RouteSends[size_t(Cur)].Vol_I = Unity ? FXUnityLevel : 0;
        // 3 switches the send on without the follow-up, which runs once after the loop.
        SetRouteTo(S, Cur, 3);
    }
    AfterRouteChange();
    Hosting.Links.SetBusyCursor(false);
    // The name prompt appears for a submix only; cancelling it or leaving the track unnamed keeps
    // the routing and skips the rest.
    if (Tag != CreateSubmixTag || !PromptFXTrackName(Cur, DialogAtDefaultPlace, DialogAtDefaultPlace, 0) || Track(Cur).Name.empty())
        return;
    // Copied before the renaming, as the sources get the plain name: after "Drums" the bus becomes
    // "Drums master" and unnamed sources "Drums".
    const std::u16string BusName = Track(Cur).Name;
    SetFXTrackName(Cur, BusName + u" master");
    for (int32_t S : Sources) {
        Track(S).Color = Track(Cur).Color;
        if (Track(S).Name.empty())
            SetFXTrackName(S, BusName);
    }
    // Separators are set only when the sources follow each other without a gap, by
    // NextFXTrackOnSide.
    bool Run = !Sources.empty();
    for (size_t I = 1; I < Sources.size() && Run; ++I)
        Run = NextFXTrackOnSide(Sources[I - 1], 1) == Sources[I];
    if (Run) {
        int32_t First = Sources.front(), Last = Sources.back();
        // The bus joins the run when it sits directly after or before it. Sources 3, 4, 5 with bus
        // 6 next on the same side make the run 3 to 6, with separators on 3 and on the track
        // following 6.
        if (Track(Cur).DockSide == Track(Last).DockSide && NextFXTrackOnSide(Last, 1) == Cur)
            Last = Cur;
        else if (Track(Cur).DockSide == Track(First).DockSide && NextFXTrackOnSide(First, -1) == Cur)
            First = Cur;
        if (First > 0)
            Track(First).Separator = true;
        if (Last < FXTrackCount - 1)
            Track(NextFXTrackOnSide(Last, 1)).Separator = true;
    }
    Links.UpdateAll();
}

// The reverse direction: the current track sends to every other selected one. Its old sends are
// cleared once, ahead of the loop, so that the new ones add up.
void TMixerTracks::RouteThisToSel(int32_t Tag)
{
    const int32_t Cur = CurrentFXTrack;
    Hosting.Links.SetBusyCursor(true);
    if (IsOdd(Tag))
        SwitchOffSends(Cur, FXTrackCount - 1);
    for (int32_t D = 0; D <= LastInsertFXTrack; ++D) {
        if (D == Cur || !IsCurrentOrSelected(D))
            continue;
        // Tags from SideChainTag upwards make an active send at level 0.
        Track(Cur).RouteSends[size_t(D)].Vol_I = Tag < SideChainTag ? FXUnityLevel : 0;
        SetRouteTo(Cur, D, 3);
    }
    AfterRouteChange();
    Hosting.Links.SetBusyCursor(false);
}

// Routes the current and all selected tracks to one destination, skipping the destination itself.
// Despite the name, other sends are cleared for odd tags only.
void TMixerTracks::RouteToOnly(int32_t DestTrackNum, int32_t Tag)
{
    for (int32_t S = 0; S <= LastInsertFXTrack; ++S) {
        if (S == DestTrackNum || !IsCurrentOrSelected(S))
            continue;
        if (IsOdd(Tag))
            SwitchOffSends(S, FXTrackCount - 1);
        Track(S).RouteSends[size_t(DestTrackNum)].Vol_I = Tag < SideChainTag ? FXUnityLevel : 0;
        // 1 leaves the follow-up on, so it runs for each source whose send is allowed.
        SetRouteTo(S, DestTrackNum, 1);
    }
}

// Shift and Ctrl act on all selected tracks: Shift adds a level 0 send, Ctrl makes the destination
// the only one, and both together do both. A plain click sets the current track's send to NewState
// and leaves its level alone.
void TMixerTracks::SendButtonClick(int32_t DestTrackNum, bool Shift, bool Ctrl, bool NewState)
{
    if (Shift)
        RouteToOnly(DestTrackNum, Ctrl ? SideChainOnlyTag : SideChainTag);
    else if (Ctrl)
        RouteToOnly(DestTrackNum, RouteOnlyTag);
    else
        SetRouteTo(CurrentFXTrack, DestTrackNum, NewState ? 1 : 0);
}

void TMixerTracks::RouteSelectedChannels(int32_t Tag)
{
    if (CurrentFXTrack == CurrentFXTrackView)
        return;
    // Gives the next current or selected track after From, or -1 when there is none.
    auto NextInSet = [this](int32_t From) {
        for (int32_t T = From + 1; T <= LastInsertFXTrack; ++T)
            if (IsCurrentOrSelected(T))
                return T;
        return -1;
    };
    int32_t Target = NextInSet(-1);
    for (int32_t C = 0; C < Links.ChannelCount(); ++C) {
        if (!Links.ChannelSelected(C) || !Links.ChannelRoutedToMixer(C))
            continue;
        Links.RouteChannelToFXTrack(C, Target);
        // With tracks 2 and 5 selected, three channels go to 2, 5, 5, as the last selected track
        // takes the remainder. The other mode counts on from the first selected track, 2, 3, 4,
        // and stays at the last insert track once there.
        if (Tag == LinkToNextSelectedTag) {
            const int32_t Next = NextInSet(Target);
            if (Next >= 0)
                Target = Next;
        } else {
            Target = std::min(Target + 1, LastInsertFXTrack);
        }
    }
    Hosting.Posts.SetProjectChanged();
}

void TMixerTracks::SelectLinkedChannels()
{
    Links.ClearChannelFilter();
    for (int32_t C = 0; C < Links.ChannelCount(); ++C) {
        const int32_t Target = Links.ChannelTargetFXTrack(C);
        // The range is checked first, so a channel without a valid target track never reaches the
        // selection lookup.
        const bool Linked = Target >= 0 && Target < FXTrackCount && IsCurrentOrSelected(Target);
        Links.SetChannelSelected(C, Links.ChannelRoutedToMixer(C) && Linked);
    }
}

void TMixerTracks::SelectOutput(int32_t Number)
{
    Track(CurrentFXTrack).OutputChanNum = Number;
    // Finds the new number by comparing it with the old one, so the device is reacquired only when
    // the choice differs.
    ApplyFXTrackIOChanges();
    Hosting.Posts.SetProjectChanged();
}

bool TMixerTracks::OutputItemSelectable(int32_t TrackNum) const
{
    const int32_t Kind = Links.OutputDeviceKind();
    // The master can be selected whatever the device; other tracks need a device that is neither
    // absent nor DirectSound.
    return TrackNum == MasterFXTrack || (Kind != NoOutputDevice && Kind != DirectSoundDevice);
}

void TMixerTracks::SelectInput(int32_t Number)
{
    TFXTrack& T = Track(CurrentFXTrack);
    T.InputChanNum = Number;
    // A negative number means no input, which also disarms the track.
    if (Number < 0) {
        Links.SetFXTrackArmed(CurrentFXTrack, false);
    } else {
        // The audio editor plugin records by itself.
        bool RecordsItself = false;
        for (const TPluginRack* Slot : T.PluginsT)
            RecordsItself = RecordsItself || (Slot && Slot->IsValid() && Slot->OrigPluginName == AudioEditorPluginID);
        // With that plugin in a valid slot, the track's armed state is left as it was.
        if (!RecordsItself)
            Links.SetFXTrackArmed(CurrentFXTrack, true);
    }
    ApplyFXTrackIOChanges();
    Hosting.Posts.SetProjectChanged();
}

bool TMixerTracks::AutoAssignOffered(bool Outputs, int32_t InputItemCount) const
{
    // Inputs need more than one menu item; outputs depend on the device kind alone.
    if (!Outputs)
        return InputItemCount > 1;
    const int32_t Kind = Links.OutputDeviceKind();
    return Kind == ASIODevice || Kind == PluginOutputDevice;
}

const char16_t* TMixerTracks::AutoAssignHint(bool Outputs)
{
    return Outputs ? u"|Assign mixer tracks to available output targets" : u"|Assign mixer tracks to available input sources";
}

// After confirmation, either hands the items out to consecutive tracks from the current one, or
// resets that direction on all tracks. Changes are written to the tracks first and applied
// together at the end.
void TMixerTracks::ResetOrAutoAssignIO(bool Outputs, int32_t Tag, const std::vector<TFXIOItem>& Items)
{
    if (HintMessageBox(ConfigChangeQuestion, OkCancelWarningBox) != IDOK)
        return;
    if (Tag == AutoAssignIOTag) {
        // Ends at the last insert track or when the items run out: from track 4, three items go to
        // 4, 5 and 6.
        for (int32_t K = CurrentFXTrack; K <= LastInsertFXTrack && size_t(K - CurrentFXTrack) < Items.size(); ++K) {
            const TFXIOItem& Item = Items[size_t(K - CurrentFXTrack)];
            TFXTrack& T = Track(K);
            (Outputs ? T.OutputChanNum : T.InputChanNum) = Item.Number;
            SetFXTrackName(K, Item.Text);
            T.Color = Outputs ? OutputTrackColor : InputTrackColor;
            T.IconIndex = Outputs ? OutputTrackIcon : InputTrackIcon;
            SwitchOffSends(K, LastInsertFXTrack);  // the track plays to its output only
            // Inputs stop at the first item followed by a separator, so later groups of the list
            // aren't assigned; outputs run on past it.
            if (!Outputs && Item.SeparatorAfter)
                break;
        }
    } else {
        for (int32_t K = 0; K < FXTrackCount; ++K) {
            TFXTrack& T = Track(K);
            if (Outputs) {
                T.OutputChanNum = K == MasterFXTrack ? 0 : -1;
                // Tracks that lose their direct output get their master send back where allowed;
                // their other sends stay as they are.
                if (CanRouteFXTrack(K, MasterFXTrack))
                    T.RouteSends[MasterFXTrack].Active = true;
            } else {
                T.InputChanNum = -1;
            }
            SetFXTrackName(K, u"");
            T.Color = DefaultFXTrackColor;
        }
    }
    // Runs once for the whole batch, so at most one device reacquisition follows.
    ApplyFXTrackIOChanges();
    Links.UpdateAll();
    Hosting.Posts.SetProjectChanged();
}
