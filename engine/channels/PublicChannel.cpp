/*
 * Gives a channel its identity in the project: its kind, number, name, colours and the event IDs
 * built from its number. A change of kind frees what the old kind owned, sets up the new one and
 * then recomputes levels, times and the row's knobs. Name and colour changes are passed on to the
 * rack and mark the project as changed. Cleanup finds the channel's events and controller links
 * through RECEventID, so that must still be the ID they were made with.
 */
#include "engine/channels/PublicChannel.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

#include <random>

namespace {
constexpr int32_t KV720FilterCut = 120;
constexpr int32_t KV720FilterRes = 80;
constexpr int32_t KV720GateTime = 800;
constexpr int32_t AutoClipMaxVol = 12800;
constexpr int32_t ClipPitchCentre = 6000;  // cents: takes the middle note 60 back out of the pitch
constexpr int32_t VisualUpdate_RackAndTempo = 12;
// The envelope page's knobs: an envelope's fields but its LFO shape, which has cells of its own.
constexpr int32_t EnvPageFirstField = 2, EnvPageLastField = 16, EnvShapeField = 13;
constexpr int32_t EnvControlRefreshFlags = EV_Read | EV_PassOn | EV_UpdateControl;

// Kinds whose channel takes its default name on entering them.
bool TakesDefaultName(int32_t ChanType) { return ChanType != ChanType_Sampler && ChanType != ChanType_Generator; }

// Kinds whose default name is the kind's own.
bool NamedByKind(int32_t ChanType)
{
    return ChanType == ChanType_KV720 || ChanType == ChanType_Layer || ChanType == ChanType_AutoClip;
}
}

TPublicChannel::TPublicChannel(TChannelRack& SetRack, int32_t Index)
    : TChannel(SetRack), SSGrid(SetRack.Song.NotesLock)
{
    // The array's zero fill would read as HoldKeyDown for every note.
    HoldNoteT.fill(HoldKeyUntouched);
    // Comes before the name and colour, whose setters already present this channel to the rack.
    SetChanIndex(Index);
    SetName(u"");
    SetColor(ChannelTypeColor(ChanType_Sampler));
    UpdateStepSeqControls();
}

// The base destructor can no longer reach this override, so the cleanup runs here while this
// class's members still exist.
TPublicChannel::~TPublicChannel() { TPublicChannel::FreeResources(); }

void TPublicChannel::FreeResources()
{
    if (IsPLClip)
        Rack.Links.SetPLClip(*this, false);
    Rack.Links.CloseChannelEditors(*this);
    // The synth's own events fill a block of 256 IDs; they go with it, since the next kind has no
    // use for them.
    if (KV720)
        Hosting.Links.DeleteEventIDsEverywhere(RECEventID + KV720EventIDs, RECEventID + KV720EventIDs + 255);
    if (ACArticulator)
        Hosting.Links.DeleteEventIDsEverywhere(RECEventID + ArticulatorEventIDs,
                                               RECEventID + ArticulatorEventIDs + 255);
    // While a song loads, the links stay in place even if the channel changes kind.
    if (!Hosting.Song.Loading)
        Hosting.Links.RemoveControllerLinks(RECEventID, RECEventID + ChannelEventIDRange - 1);
    // The base cleanup goes last, so that the tests above still see what the old kind owned.
    TChannel::FreeResources();
}

void TPublicChannel::SetType(int32_t Value, bool AdjustName)
{
    // An unchanged or invalid kind skips the rebuild, but the row's knobs and the type lists are
    // refreshed either way.
    if (Value != ChanType && IsValidChannelType(Value)) {
        // Runs while ChanType still names the old kind.
        FreeResources();
        ChanType = Value;
        // Cleared first, because EnterType sets it again only for layers and automation clips.
        GenType = GenType_None;
        EnterType(Value);
        // An empty name lets the default one show. Samplers and generators keep the name they had.
        if (AdjustName && TakesDefaultName(Value))
            SetName(u"");
        SetColor(ChannelTypeColor(Value));
        // Follows EnterType, which may have changed IntLevels and GateTime.
        UpdateLevels();
        UpdateTimes();
        SetStretchTime(StretchTime, false);
        ChanReset();
    }
    UpdateStepSeqControls();
    Rack.RebuildChannelTypeLists();
}

// What entering a kind sets up.
void TPublicChannel::EnterType(int32_t Value)
{
    switch (Value) {
    case ChanType_Sampler:
        RefreshProcessedSample();
        break;
    case ChanType_AudioClip:
        RefreshProcessedSample();
        // The channel becomes a playlist clip only after its sample has been refreshed.
        Rack.Links.SetPLClip(*this, true);
        break;
    case ChanType_KV720:
        KV720 = Rack.Links.CreateBassSynth(*this);
        IntLevels.FCut = KV720FilterCut;
        IntLevels.FRes = KV720FilterRes;
        GateTime = KV720GateTime;
        Monophonic = 1;
        SetCutByItself(true);
        RefreshProcessedSample();
        break;
    case ChanType_Generator:
        SetChanIndex(ChanIndex);
        break;
    case ChanType_Layer:
        GenType = GenType_Layer;
        Pitchable = false;
        SetCutByItself(true);
        break;
    case ChanType_AutoClip:
        GenType = GenType_AutoClip;
        ACArticulator = std::make_unique<TACArticulator>();
        SetMaxPoly(1);
        Pitchable = false;
        IntLevels.Pan = 0;
        IntLevels.Vol = AutoClipMaxVol;
        // Last, once the articulator and the levels are in place.
        Rack.Links.SetPLClip(*this, true);
        break;
    default:
        break;
    }
}

void TPublicChannel::SetChanIndex(int32_t Value)
{
    ChanIndex = Value;
    // The number fills the high 16 bits, which leaves each channel 65536 event IDs: channel 3
    // starts at 196608. Renumbering a channel therefore shifts all its IDs.
    RECEventID = Value << 16;
}

void TPublicChannel::UpdateLevels_Pitch()
{
    TChannel::UpdateLevels_Pitch();
    if (!IsPLClip)
        return;
    // Audio clips have no articulator and only need the visual update below.
    if (ACArticulator) {
        const double S = Levels.Pitch + ClipPitchCentre;
        // Held as a double, so that 1 / PPQ is not an integer division.
        const double PPQ = Rack.Song.PPQ;
        // The pitch in cents becomes a speed factor that doubles per octave: a pitch of -4800
        // gives S = 1200 and a scale of 2 / PPQ. S = 0 gives the same 1 / PPQ that exp2 would.
        const double Scale = S != 0 ? std::exp2(S / 1200) / PPQ : 1 / PPQ;
        ACArticulator->SetTimeScale(Scale, Scale);
    }
    Hosting.Posts.PostVisualUpdate(VisualUpdate_RackAndTempo);
}

void TPublicChannel::AfterLoaded()
{
    TChannel::AfterLoaded();
    // Playlist clips do not loop, whatever the loaded sample says.
    if (IsPLClip)
        WAVSample->Looped = false;
    // The row's knobs and mute button start from the loaded state.
    FrontPan = IntLevels.Pan;
    FrontVol = IntLevels.Vol;
    MuteBtnDown = ChanEnabled;
}

void TPublicChannel::RefActivity(int32_t Value)
{
    int32_t Ref = Activity.Ref.load(std::memory_order_relaxed);
    // A plain atomic add could take the count below 0. On failure the exchange reloads Ref, so the
    // clamped sum is worked out again from the current count: 0 with -1 stays 0.
    while (!Activity.Ref.compare_exchange_weak(Ref, std::max(Ref + Value, 0), std::memory_order_relaxed)) {
    }
}

void TPublicChannel::ResetActivity()
{
    Activity.Ref.store(0, std::memory_order_relaxed);
    Activity.Level = 0;
    Activity.Level_Vis = 0;
}

// The first source that has a name wins: the base class, the kind for those named by it, the
// sample's file name, a number for a sample without a file, and at last the kind. Index 4 gives
// "Channel #5".
std::u16string TPublicChannel::GetDefaultName(int32_t Flags) const
{
    std::u16string Name = TChannel::GetDefaultName(Flags);
    if (!Name.empty())
        return Name;
    if (NamedByKind(ChanType))
        return ChannelTypeName(ChanType);
    if (!WAVSample->SampleFileName.empty())
        return ExtractFileNameNoExt(WAVSample->SampleFileName);
    if (!WAVSample->IsEmpty())
        return u"Channel #" + IntToStrPadded(ChanIndex + 1, 0, u'0');
    return ChannelTypeName(ChanType);
}

void TPublicChannel::SetName(const std::u16string& NewName)
{
    PluginName = NewName;
    UpdateEditorCaption();
    Hosting.Links.RebuildViewMenuPluginList();
    Hosting.Links.RefreshBrowserProjectBranch();
    Rack.Links.ChannelRenamed(*this);
    if (Rack.PluginMode)
        Rack.Links.NotifyOuterHost();
    Hosting.Posts.SetProjectChanged();
}

void TPublicChannel::PromptName(int32_t X, int32_t Y, int32_t Options)
{
    // The dialog edits copies, so cancelling leaves the channel as it was.
    std::u16string Name = GetValidName(0);
    int32_t NewColor = Color, NewIcon = IconIndex;
    const std::u16string Title = u"  Канал #" + IntToStrPadded(ChanIndex + 1, 0, u'0') + u" Имя ";
    const std::u16string Presets = ProgramFolder + u"System/Config/NamePresets_Channel.txt";
    if (!Hosting.Links.RenameDialog(X, Y, Title, Name, NewColor, NewIcon, Presets, Options | 4))
        return;
    // Set before SetName and SetColor, so that the refreshes they trigger already find the new
    // icon.
    IconIndex = NewIcon;
    SetName(Name);
    SetColor(NewColor);
}

void TPublicChannel::ShowEditor(int32_t Value)
{
    TChannel::ShowEditor(Value);
    // Follows the base call, so that the row reads the window's new state.
    Rack.Links.RefreshRow(*this);
}

// Also where the window's own close button lets go of it.
void TPublicChannel::DestroyEditorForm(bool NotFully)
{
    TChannel::DestroyEditorForm(NotFully);
    Rack.Links.RefreshRow(*this);
}

std::u16string TPublicChannel::SetBtnHint() const
{
    std::u16string Hint = u"|^^" + (IsValid() ? TChannel::GetDefaultName(0) : ChannelTypeName(ChanType)) + u"^" + PluginName;
    // Patches are counted from 1: index 127 shows patch 128, and index 128 shows none.
    if (Rack.PluginMode && ChanIndex < MIDIPatchChannels)
        Hint += u" - MIDI patch " + IntToStrPadded(ChanIndex + 1, 0, u'0');
    return Hint;
}

void TPublicChannel::SetColor(int32_t Value)
{
    Color = NormalizeChannelColor(Value);
    // The other two colours derive from the normalised Color, not from the raw Value, so the three
    // stay in step.
    ActivityColor = ChannelActivityColor(Color);
    NoteColor = ChannelNoteColor(Color);
    Rack.Links.ChannelColorChanged(*this);
    Hosting.Posts.SetProjectChanged();
}

void TPublicChannel::RandomColor()
{
    // Seeded once per thread and kept between calls.
    static thread_local std::mt19937 Generator{std::random_device{}()};
    std::uniform_real_distribution<float> Random(0, 1);
    const float H = Random(Generator), L = Random(Generator), S = Random(Generator);
    SetColor(RandomChannelColor(H, L, S));
}

bool TPublicChannel::IsInChanFilter() const
{
    return Rack.ShownFilterGroup == AllFilterGroups || FilterNum == Rack.ShownFilterGroup;
}

void TPublicChannel::UpdateEnvControls()
{
    if (!EditorForm || !WAVSample)
        return;
    const int32_t Target = EditorForm->EnvTarget();
    // Target indexes the envelope array below, so a value outside it ends the refresh.
    if (Target < 0 || Target >= etTargetCount)
        return;
    // Each target has 256 IDs: field 5 of target 2 is RECEventID + CI_Env + 517.
    const int32_t Base = RECEventID + CI_Env + Target * 256;
    for (int32_t Field = EnvPageFirstField; Field <= EnvPageLastField; ++Field)
        if (Field != EnvShapeField)
            SetEventValue(Base + Field, 0, EnvControlRefreshFlags);
    const TEnvelope& E = WAVSample->Envelopes.Env[Target];
    // The LFO shape, skipped in the loop, is shown here with the switches.
    EditorForm->ShowEnvSwitches({E.Enabled, bool(E.Flags & EF_EnvTempoBased), bool(E.Flags & EF_LFOTempoBased),
                                 bool(E.Flags & EF_LFOGlobal), E.LFOShape});
}
