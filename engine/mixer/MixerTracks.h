#pragma once
// The mixer track table: 105 tracks (0 the master, 1..103 inserts, 104 the current-track
// view) with their defaults, enabling, solo, routing and sends, the processing order with the
// tracks' output hooks, the routing commands of the mixer window and the moving of tracks.
// The records themselves are TPluginHosting::FXTracks, which the plugin slots share.
#include "engine/mixer/FXReach.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixerTrackLinks.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TPluginHosting;

inline constexpr int32_t MixOrderLength = 104;  // tracks 0..103, the master last
using TFXTrackPerm = std::array<int32_t, FXTrackCount>;

// Menu tags of the routing commands.
enum : int32_t { RouteTag = 0, RouteOnlyTag = 1, SideChainTag = 2, SideChainOnlyTag = 3, CreateSubmixTag = 4 };
enum : int32_t { ResetIOTag = 0, AutoAssignIOTag = 1 };
enum : int32_t { LinkToNextSelectedTag = 0, LinkToNextTrackTag = 1 };

struct TMixerOptions {
    bool AutoPDC = true;
    bool NamesOnTop = false;
    bool InspectorOnLeft = false;
    bool ShowCables = true;
    bool WaveformView = false;
    bool CompactSlots = false;
    int32_t ColorfulMixer = 1;  // 0..3
    bool LinesBetweenTracks = true;
    bool AutoDisarm = false;
    bool AutoAudioClip = true;
    bool RecLatencyCompensation = true;
    bool Rec32Bit = true;
    int32_t SlotRowHeight = 22;
    float SplitterRatio = 0.33333334f;
    // The mixer window's view.
    int32_t FXViewMode = 0;  // 0..5
    bool ShowStereo = true;
    bool ShowSharedPanel = true;
    bool LargeEQ = false;
    // Touching a strip's control makes its track current.
    bool SelectOnTouch = true;
    // The settings' alternative peak-meter scale: a flatter meter curve.
    bool AlternativeMeterScale = false;
};

// A selectable item of a device input or output list.
// A dialog position meaning the dialog's own default place.
inline constexpr int32_t DialogAtDefaultPlace = -1;

struct TFXIOItem {
    int32_t Number = 0;
    std::u16string Text;
    bool SeparatorAfter = false;
};

class TMixerTracks {
public:
    TMixerTracks(TPluginHosting& Hosting, TMixerTrackLinks& Links);
    ~TMixerTracks();
    TMixerTracks(const TMixerTracks&) = delete;
    TMixerTracks& operator=(const TMixerTracks&) = delete;

    // Once, before any audio runs: defaults of every record and its ten slots. Controllers,
    // plugins and the mixer window hear of the new tracks once, when all are made.
    void CreateFXTracks();

    TFXTrack* Tracks();
    const TFXTrack* Tracks() const;
    TFXTrack& Track(int32_t Index) { return Tracks()[Index]; }
    bool IsCurrent(int32_t Index) const { return Index == CurrentFXTrack; }
    bool IsCurrentOrSelected(int32_t Index) const;

    // Table.
    void ResetFXTrack(int32_t Index);
    void UpdateFXEQBand(int32_t Index, int32_t Band);
    void SnapFXTrackRamps(int32_t Index);
    // The track's volume, send and slot mix ramps at their goals.
    void SnapFXTrackGains(int32_t Index);
    void SnapAllFXTrackRamps();
    // Its gains snapped, its delay line emptied and its EQ's ring-out ended.
    void ClearFXTrackState(int32_t Index);
    // Value < 0 toggles.
    void SetFXTrackEnabled(int32_t Index, int32_t Value);
    void SetFXTrackEffectsEnabled(int32_t Index, bool Value);
    int32_t FindFreeFXSlot(int32_t Index) const;
    bool IsFXTrackUsed(int32_t Index);
    int32_t NextFXTrackOnSide(int32_t Index, int32_t Step) const;
    bool FXTrackWantsUnit(int32_t Index) const;
    // The colourful mixer's strip colour for Color (0x00BBGGRR), opaque.
    uint32_t FXTrackStripColor(int32_t Color) const;
    // A project reset: every track's parameters to their defaults, its look reset and the
    // default routing; then delays and routing rebuilt.
    void ResetFXTracks();

    // Solo. Mode 0 unsolo, 1 solo, -1 test (false when a track differs). Index -1: the
    // selected tracks with the current one.
    bool SoloFXTrack(int32_t Index, int32_t Mode, bool WithSources);
    bool IsFXTrackSoloed(int32_t Index, bool WithSources) { return SoloFXTrack(Index, -1, WithSources); }
    void SetFXTrackSolo(int32_t Index, int32_t Value, bool WithSources);

    // Routing.
    bool FXTrackReaches(int32_t Source, int32_t Dest) const { return ::FXTrackReaches(Tracks(), Source, Dest); }
    bool CanRouteFXTrack(int32_t Source, int32_t Dest) const { return ::CanRouteFXTrack(Tracks(), Source, Dest); }
    // -1 when refused (nothing changes); else the new state. Value < 0 toggles, else bit 0 is
    // the state; bit 1 leaves AfterRouteChange to the caller.
    int32_t SetRouteTo(int32_t TrackNum, int32_t DestTrackNum, int32_t Value);
    void AfterRouteChange();
    void ApplyFXTrackIOChanges();

    // Processing order and output hooks.
    void RebuildMixerRouting();
    void RefreshRouteTables();
    void ResetMixerRouting();

    // Routing commands of the mixer window (the tag of the menu item chosen).
    void RouteSelToThis(int32_t Tag);
    void RouteThisToSel(int32_t Tag);
    void RouteToOnly(int32_t DestTrackNum, int32_t Tag);
    void SendButtonClick(int32_t DestTrackNum, bool Shift, bool Ctrl, bool NewState);
    void RouteSelectedChannels(int32_t Tag);
    void SelectLinkedChannels();
    // The current track's direct output or input: -1 none, else the item's number.
    void SelectOutput(int32_t Number);
    void SelectInput(int32_t Number);
    bool OutputItemSelectable(int32_t Track) const;
    // The reset and auto-assign menu: whether auto-assign is offered, and its hint.
    bool AutoAssignOffered(bool Outputs, int32_t InputItemCount) const;
    static const char16_t* AutoAssignHint(bool Outputs);
    // Items: the list's selectable items before its last (none). Asks first.
    void ResetOrAutoAssignIO(bool Outputs, int32_t Tag, const std::vector<TFXIOItem>& Items);

    // Names. SetFXTrackName stores the name; the track's slots re-apply theirs so that their
    // captions follow, and controllers and plugins hear of it. PromptFXTrackName opens the
    // rename dialog at (X, Y) for Track, or with Track < 0 for the current and the selected
    // tracks; false when cancelled.
    void SetFXTrackName(int32_t Index, const std::u16string& Name);
    bool PromptFXTrackName(int32_t Index, int32_t X, int32_t Y, int32_t Options);

    // Moving tracks (Direction -1 left, +1 right) and the renumbering behind it.
    bool MoveFXTracks(int32_t Direction);
    // New track i takes old track Perm[i].
    void ApplyFXTrackPermutation(const TFXTrackPerm& Perm);

    TPluginHosting& Hosting;
    TMixerTrackLinks& Links;
    int32_t CurrentFXTrack = 0;
    // The track the current-track view processes as: the current track, 0 while that is the
    // view itself. The mixer window writes it under the mixer lock.
    int32_t MirroredFXTrack = 0;
    // MirroredFXTrack for a new current track (the view itself mirrors the master), under the
    // mixer lock.
    void SetMirroredFXTrack(int32_t Current);
    int32_t MixProcessOrder[MixOrderLength] = {};
    bool RoutingBuilt = false;
    TMixerOptions Options;

private:
    // Controllers, plugins and the mixer window show the tracks' names again.
    void TracksRenamed();
    bool InSoloSet(int32_t Index, int32_t T) const;
    void SetDefaultRouting(int32_t Index);
    void SwitchOffSends(int32_t Index, int32_t LastDest);
    void InstallDefaultHooks();
    void BuildProcessOrder(const TFXReachMatrix& Reach);
    void LogProcessOrder();

    std::vector<std::unique_ptr<TPluginRack>> FSlots;
};

// A stored event ID (with its value) after tracks moved: Map[old track] is the new one.
void RenumberMixerEventID(const int32_t* Map, int32_t& ID, int32_t& Value);
