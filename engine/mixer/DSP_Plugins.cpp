/*
 * Hosts one native plugin per object: loads its library, passes it the engine's settings, reads
 * its names and runs its editor window. OpenPlugin closes whatever was loaded before it loads
 * anew, and ClosePlugin takes the plugin off the shared lists before its object is destroyed and
 * its library freed. Editor state is held in the window while one exists and in EditorFlags,
 * EditorRect and EditorSheetIndex otherwise; CheckEditorFlags copies it to the window and
 * UpdateEditorFlags copies it back. The lists themselves belong to TPluginHosting and are shared
 * with other plugins.
 */
#include "engine/mixer/DSP_Plugins.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/SysTools.h"
#include "Units/host/BrivoPlugLoader.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTree.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr int32_t NameBufferSize = 261;
constexpr int32_t NameSection_Param = 0;
constexpr int32_t NameSection_OutCtrl = 3;
constexpr int32_t NameSection_Program = 6;
// Output controller n is the event RECEventID + 0x8000 + n: more would reach the next slot's ids.
constexpr int32_t MaxOutCtrls = 0x8000;

// The buffer starts zeroed and its last byte is forced to zero, so a plugin that writes nothing
// gives an empty name and one that fills the buffer still gives a terminated string.
std::u16string AskPluginName(TBrivoPlug& Plug, int32_t Section, int32_t Index)
{
    char Name[NameBufferSize] = {};
    Plug.GetName(Section, Index, 0, Name);
    Name[NameBufferSize - 1] = 0;
    return AnsiToUnicode(Name);
}

} // namespace

// Removes leading pairs of a caret and one code character: "^a^bCut" becomes "Cut". A lone caret
// stays, as it has no code after it.
std::u16string RemoveHintPrefixCodes(std::u16string S)
{
    while (S.size() >= 2 && S[0] == u'^')
        S.erase(0, 2);
    return S;
}

void ResetFloatControlWords()
{
    ResetFPU();
    ResetMXCSR();
}

TDSPPlugin::TDSPPlugin(TPluginHosting& SetHosting) : Hosting(SetHosting)
{
    // Each new slot's editor is placed one step further down and right: at a display scale of 1.5
    // the step is 39, so cascade step 2 starts at 90, 174.
    const int32_t Step = int32_t(std::floor(26 * Hosting.Settings.DisplayScale));
    const int32_t K = Hosting.NextCascadeStep();
    EditorRect = {12 + K * Step, 96 + K * Step, 0, 0};
    EditorFlags = Hosting.DefaultEditorFlags() | EditorFlag_PluginEditor;
    SetColor(DefaultPluginColor);
}

TDSPPlugin::~TDSPPlugin()
{
    // The slot classes close the plugin in their own destructors, while their overrides exist.
    TDSPPlugin::DestroyEditorForm(false);
}

// Gives 0 when there is no native plugin or it has no info, so callers can test bits without
// checking for either.
int32_t TDSPPlugin::PluginInfoFlags() const
{
    return IsNative() && BrivoPlug->Info ? BrivoPlug->Info->Flags : 0;
}

// Returns 0 on success. PlugClass_None just empties the slot, while an unknown class empties it
// and reports an error. An existing editor window is kept and pointed at the new content.
int32_t TDSPPlugin::OpenPlugin(const TPluginID& PluginID)
{
    LastPluginError = 0;
    if (IsNativePlugClass(PluginID.PlugClass))
        OpenBrivoPlugin(Utf8ToUtf16(PluginID.FileName));
    else {
        if (PluginID.PlugClass != PlugClass_None)
            LastPluginError = PluginError_ClassNotSupported;
        ClosePlugin();
    }
    if (EditorForm)
        EditorForm->SetPlugin(this);
    return LastPluginError;
}

int32_t TDSPPlugin::OpenBrivoPlugin(const std::u16string& DLLName)
{
    ClosePlugin();
    if (!ProgramFolder.empty()) {
        std::error_code Ignored;
        // The current folder belongs to the whole process, so this affects relative paths
        // everywhere. A failure is ignored and loading goes on.
        std::filesystem::current_path(std::filesystem::path(Utf16ToUtf8(ProgramFolder)), Ignored);
    }
    std::string Why;
    BrivoPlug = LoadBrivoPlugLibrary(DLLName, DLLHandle, reinterpret_cast<intptr_t>(this), &Why);
    if (!BrivoPlug) {
        Hosting.Posts.AppendDebugLogLine(Why);
        LastPluginError = PluginError_NotLoaded;
        return LastPluginError;
    }
    // The type is set before the calls below because SetQuality, for one, sends nothing unless
    // IsNative holds. Enabling comes last, once the plugin has its rate, block size, tempo and
    // quality.
    PluginType = PluginType_Native;
    BrivoPlug->Dispatcher(PlugMsg_SetSampleRate, 0, Hosting.Mix.MixSampleRate);
    UpdateBlockSize();
    UpdateTimeSig();
    UpdateTempo();
    UpdateNumSends();
    BrivoPlug->Dispatcher(PlugMsg_SetPlaying, 0, Hosting.Song.Playing ? 1 : 0);
    // The interpolation setting travels in the bits from 8 up: setting 2 is sent as 512.
    SetQuality(Hosting.Settings.Interpolation << 8);
    DLLFileName = DLLName;
    OrigPluginName = ExtractFileNameNoExt(DLLName);
    NumParams = BrivoPlug->Info ? BrivoPlug->Info->NumParams : 0;
    SetEnabled(true);
    return LastPluginError;
}

// Can be true only while a song loads. File names are compared without regard to case.
bool TDSPPlugin::CheckIfSame(const TPluginID& PluginID) const
{
    return Hosting.Song.Loading && IsNative() && IsNativePlugClass(PluginID.PlugClass) &&
           LowerCase(Utf8ToUtf16(PluginID.FileName)) == LowerCase(DLLFileName);
}

// Goes on when just the library handle is left, so a library without a plugin object is freed too.
// Calling it on an empty slot does nothing.
void TDSPPlugin::ClosePlugin()
{
    if (!IsValid() && DLLHandle == 0)
        return;
    SetEnabled(false);
    if (IsNative()) {
        ShowBrivoEditor(0);
        PluginType = PluginType_None;
        // The lists must let go of the plugin before DestroyObject, or a thread walking them could
        // call a dead object.
        RemoveFromPlugLists();
        // ShowBrivoEditor ends in AddToIdle(true), which puts a plugin with WantIdle above 1 back
        // on the idle list, so it has to be removed after that call.
        AddToIdle(false);
        BrivoPlug->DestroyObject();
        BrivoPlug = nullptr;
        DestroyEditorForm(false);
    }
    AddToIdle(false);
    WantIdle = 1;
    if (DLLHandle != 0) {
        // Freed after DestroyObject, whose code lives in this library.
        FreeBrivoPlugLibrary(DLLHandle);
        ResetFloatControlWords();
    }
    PluginType = PluginType_None;
    OrigPluginName.clear();
    PluginName.clear();
    SetUID(u"");
    DLLFileName.clear();
    PresetNameT.Clear();
    NumParams = 0;
    SetLastTweakedParamNum(-1);
    // Just the size is cleared; left and top stay, so the next plugin's editor opens at the same
    // place.
    EditorRect.Right = EditorRect.Bottom = 0;
}

// The two locks are taken one after the other and not nested, so no lock order arises here. The
// threaded index is rebuilt under the same lock as the removal, so the mixer can't see an index
// that disagrees with the list.
void TDSPPlugin::RemoveFromPlugLists()
{
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        Hosting.GenRenderList.Remove(this);
        Hosting.ThreadedGenList.Remove(this);
        Hosting.MIDIInPluginList.Remove(this);
        Hosting.Links.RebuildThreadedGenIndex();
    }
    TPICriticalSectionLock ClockLock(Hosting.MIDIClockLock);
    Hosting.MIDITickPluginList.Remove(this);
}

void TDSPPlugin::Reset()
{
    if (IsEnabled() && IsNative())
        BrivoPlug->Dispatcher(PlugMsg_Reset, 0, 0);
    ResetFloatControlWords();
}

void TDSPPlugin::SetEnabled(bool Value)
{
    Enabled.store(Value, std::memory_order_relaxed);
    UpdateEnabled();
}

bool TDSPPlugin::CanProcess() const { return !(PluginInfoFlags() & PlugFlag_NoMixerOutput); }

void TDSPPlugin::SetQuality(int32_t Quality)
{
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_SetQuality, 0, Quality);
}

void TDSPPlugin::SetWantSD(bool Value)
{
    // The counter restarts from the full sample count whether the setting is turned on or off.
    WantSD = Value;
    SDCounter.store(Hosting.SmartDisableSamples(), std::memory_order_relaxed);
}

std::u16string TDSPPlugin::GetDefaultName(int32_t Flags) const
{
    if (IsNative() && BrivoPlug->Info) {
        const char* Name = (Flags & 1) ? BrivoPlug->Info->ShortName : BrivoPlug->Info->LongName;
        return Name ? AnsiToUnicode(Name) : std::u16string();
    }
    return OrigPluginName;
}

std::u16string TDSPPlugin::GetValidName(int32_t Flags) const
{
    return PluginName.empty() ? GetDefaultName(Flags) : PluginName;
}

// An empty PluginName means "use the default", so a name equal to the default is dropped and
// GetValidName follows the plugin again.
void TDSPPlugin::ResetNameIfDefault()
{
    if (PluginName == GetDefaultName(0))
        PluginName.clear();
}

void TDSPPlugin::SetName(const std::u16string& NewName)
{
    if (!IsValid())
        return;
    PluginName = NewName;
    UpdateEditorCaption();
}

std::u16string TDSPPlugin::GetUID() const
{
    return SanitizeFileName(PluginUID.empty() ? OrigPluginName : PluginUID);
}

// Returns the help target and opens it only if Trigger is set. A plugin listed by UID gets a topic
// in the main help file; otherwise a page beside the library is used if it exists, and the result
// is empty if not.
std::u16string TDSPPlugin::GetHelpFileName(bool Trigger) const
{
    const size_t Dot = DLLFileName.find_last_of(u'.');
    const size_t Slash = DLLFileName.find_last_of(u"/\\");
    // A dot counts as the extension only after the last slash: "a.b/plug.dll" gives
    // "a.b/plug.htm", and "a.b/plug" gives the same instead of being cut at the folder's dot.
    const std::u16string Page =
        (Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash) ? DLLFileName.substr(0, Dot)
                                                                                       : DLLFileName) + u".htm";
    const std::u16string UID = GetUID();
    for (int32_t I = 0; I < Hosting.HelpPluginUIDs.Count(); ++I)
        if (Hosting.HelpPluginUIDs.Strings(I) == UID) {
            const std::u16string Topic = Hosting.MainHelpFile + u"::/html/plugins/" +
                                         Page.substr(Slash == std::u16string::npos ? 0 : Slash + 1);
            if (Trigger)
                Hosting.Links.DisplayHelpTopic(Topic);
            return Topic;
        }
    std::error_code Ignored;
    if (DLLFileName.empty() || !std::filesystem::is_regular_file(std::filesystem::path(Utf16ToUtf8(Page)), Ignored))
        return {};
    if (Trigger)
        Hosting.Links.OpenFileMaximized(Page);
    return Page;
}

void TDSPPlugin::ListBrivoPresets(int32_t Num)
{
    PresetNameT.Clear();
    if (IsNative())
        for (int32_t I = 0; I < Num; ++I)
            PresetNameT.Add(AskPluginName(*BrivoPlug, NameSection_Program, I));
    CleanPresets();
    CheckNumPresets();
}

// Shrinks a run of equal names at the end to one: A, B, Init, Init, Init becomes A, B, Init. Equal
// names elsewhere stay, so the indices of the remaining presets still match the plugin's. A single
// preset named "Default" leaves the list empty.
void TDSPPlugin::CleanPresets()
{
    const int32_t N = PresetNameT.Count();
    if (N == 1 && PresetNameT.Strings(0) == u"Default") {
        PresetNameT.Clear();
        return;
    }
    if (N == 0)
        return;
    const std::u16string Last = PresetNameT.Strings(N - 1);
    int32_t First = N - 1;
    while (First > 0 && PresetNameT.Strings(First - 1) == Last)
        --First;
    for (int32_t I = N - 1; I > First; --I)
        PresetNameT.Delete(I);
}

void TDSPPlugin::SetPreset(int32_t PresetNum)
{
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_SetPreset, PresetNum, 0);
}

std::u16string TDSPPlugin::GetParamName(int32_t Index) const
{
    if (!IsNative() || Index < 0 || Index >= NumParams)
        return {};
    return AskPluginName(*BrivoPlug, NameSection_Param, Index);
}

int32_t TDSPPlugin::NumOutCtrls() const
{
    if (!IsNative() || !BrivoPlug->Info)
        return 0;
    return std::clamp(BrivoPlug->Info->NumOutCtrls, 0, MaxOutCtrls);
}

std::u16string TDSPPlugin::GetOutCtrlName(int32_t Index) const
{
    if (Index < 0 || Index >= NumOutCtrls())
        return {};
    return AskPluginName(*BrivoPlug, NameSection_OutCtrl, Index);
}

void TDSPPlugin::ListParams(TStringList& List, int32_t MaxCount) const
{
    if (!IsNative())
        return;
    for (int32_t I = 0; I < std::min(NumParams, MaxCount); ++I) {
        const std::u16string Name = Trim(RemoveHintPrefixCodes(GetParamName(I)));
        // Unnamed parameters are skipped, so a row isn't a parameter index; the index travels as
        // the row's object. Names "Cut", "" and "Res" give two rows with objects 0 and 2.
        if (!Name.empty())
            List.AddObject(Name, reinterpret_cast<void*>(intptr_t(I)));
    }
}

void TDSPPlugin::SetLastTweakedParamNum(int32_t Index)
{
    if (Index == LastTweakedParamNum)
        return;
    LastTweakedParamNum = Index;
    UpdateLastTweakedParamNum();
}

void TDSPPlugin::CreateEditorForm()
{
    if (EditorForm)
        return;
    EditorForm = Hosting.Links.CreateEditorWindow(this);
    if (!EditorForm)
        return;
    EditorForm->SetPlugin(this);
    // -1 applies the stored flags without showing or hiding the window.
    CheckEditorFlags(-1);
    UpdateEditorCaption();
}

void TDSPPlugin::CheckEditorFlags(int32_t ShowValue)
{
    if (!EditorForm)
        return;
    TPluginEditorWindow& W = *EditorForm;
    const bool PluginPage = EditorFlags & EditorFlag_PluginEditor;
    W.SetSettingsButtonDown(!PluginPage);
    // Both special states are cleared before the move and restored after it, so the stored
    // position is applied to a normal window.
    W.SetMaximized(false);
    W.SetCaptionOnly(false);
    W.MakeResizable();
    W.SetParented(!(EditorFlags & EditorFlag_Detached));
    W.SetSheetIndex(PluginPage ? 0 : EditorSheetIndex);
    W.RunShowHandler();
    W.MoveClientTo(EditorRect.Left, EditorRect.Top);
    W.SetMaximized(EditorFlags & EditorFlag_Maximized);
    W.SetCaptionOnly(EditorFlags & EditorFlag_CaptionOnly);
    if (ShowValue != -1)
        ShowEditor(ShowValue);
    W.SetPlugEditorVisible(W.Visible());
    if (!W.Visible())
        W.SetNoResize(2);
}

// Rebuilds the flags from the window, keeping just the plugin page bit, which the window isn't
// asked for. Without a window only the visible bit is cleared and the rest keep their last values.
void TDSPPlugin::UpdateEditorFlags()
{
    EditorFlags &= ~EditorFlag_Visible;
    if (!EditorForm)
        return;
    const TPluginEditorWindow& W = *EditorForm;
    EditorFlags &= EditorFlag_PluginEditor;
    if (W.Visible())
        EditorFlags |= EditorFlag_Visible;
    if (!W.Parented())
        EditorFlags |= EditorFlag_Detached;
    if (W.Maximized())
        EditorFlags |= EditorFlag_Maximized;
    if (W.CaptionOnly())
        EditorFlags |= EditorFlag_CaptionOnly;
    // Sheet 0 is the plugin page, so the index is stored only while a settings sheet is up;
    // otherwise the remembered sheet would be lost.
    if (!(EditorFlags & EditorFlag_PluginEditor))
        EditorSheetIndex = W.SheetIndex();
    EditorRect.Left = W.ClientLeft();
    EditorRect.Top = W.ClientTop();
}

void TDSPPlugin::DestroyEditorForm(bool NotFully)
{
    if (EditorForm) {
        EditorForm->UnhookEvents();
        // Read while the window still exists, so a later one can reopen in the same place and
        // state.
        UpdateEditorFlags();
        if (NotFully)
            EditorForm.release();  // the window frees itself
        else
            EditorForm.reset();
    }
    EditorRect.Right = EditorRect.Bottom = 0;
}

void TDSPPlugin::DetachEditor(bool Detach)
{
    if (EditorForm) {
        // Parented equal to Detach means the window is in the opposite state to the one asked for;
        // otherwise nothing is done.
        if (EditorForm->Parented() == Detach) {
            EditorForm->Hide();
            EditorForm->MoveParentKeepingPosition(!Detach);
            EditorForm->Show();
        }
        return;
    }
    if (bool(EditorFlags & EditorFlag_Detached) == Detach)
        return;
    EditorFlags ^= EditorFlag_Detached;
    // With no window the stored position is converted between work area and screen coordinates: an
    // origin of 0, 120 turns a top of 96 into 216 when detaching, and back into 96 when attaching.
    const int32_t Sign = Detach ? 1 : -1;
    int32_t OriginLeft, OriginTop;
    Hosting.Links.WorkAreaOrigin(OriginLeft, OriginTop);
    EditorRect.Left += Sign * OriginLeft;
    EditorRect.Top += Sign * OriginTop;
}

void TDSPPlugin::ShowBrivoEditor(intptr_t SetParent)
{
    if (SetParent == EditorParent)
        return;
    EditorParent = SetParent;
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_ShowEditor, 0, SetParent);
    // Asked again after each change of parent, because a plugin with WantIdle 1 idles only while
    // EditorParent is set.
    AddToIdle(true);
}

// A negative Value toggles, 0 hides and a positive one shows, or focuses if already visible.
// Hiding without a window returns early, so none is created just to be hidden.
void TDSPPlugin::ShowEditor(int32_t Value)
{
    if (!EditorForm && Value == 0)
        return;
    CreateEditorForm();
    if (!EditorForm)
        return;
    const bool Show = Value < 0 ? !EditorForm->Visible() : Value != 0;
    if (!Show)
        EditorForm->Hide();
    else if (EditorForm->Visible())
        EditorForm->Focus();
    else
        EditorForm->Show();
}

void TDSPPlugin::FocusEditor()
{
    ShowEditor(1);
    if (EditorForm)
        EditorForm->Focus();
}

// A slot without a native plugin stays on the settings page whatever Value says. Without a window
// just the flag changes, and CheckEditorFlags applies it to the next one.
void TDSPPlugin::ShowSettings(bool Value)
{
    const int32_t Old = EditorFlags;
    if (IsNative() && !Value)
        EditorFlags |= EditorFlag_PluginEditor;
    else
        EditorFlags &= ~EditorFlag_PluginEditor;
    if (Old == EditorFlags || !EditorForm)
        return;
    EditorForm->SetCaptionOnly(false);
    if (EditorFlags & EditorFlag_PluginEditor) {
        EditorSheetIndex = EditorForm->SheetIndex();
        EditorForm->SetSheetIndex(0);
    } else
        EditorForm->SetSheetIndex(EditorSheetIndex);
    EditorForm->RefreshControlsAndLayout();
}

void TDSPPlugin::UpdateEditorCaption()
{
    if (!EditorForm)
        return;
    EditorForm->SetCaption(GetEditorCaption(4));
    UpdateEditorCaptionHint(u"");
    TPluginEditorWindow& W = *EditorForm;
    W.SetSettingsButtonVisible(IsNative());
    W.SetCaptionTextLeft((IsNative() ? W.SettingsButtonRight() : W.MenuButtonRight()) + W.CaptionHeight() / 8);
}

void TDSPPlugin::UpdateEditorSize()
{
    if (EditorForm)
        EditorForm->UpdateSize();
}

void TDSPPlugin::UpdateEditorControls_Visible()
{
    if (IsEditorVisible())
        EditorForm->UpdateControls();
}

// Forwards the wheel only when the cursor is over the plugin's own child window, so the rest of
// the editor frame keeps its scrolling. Answer is set only when this returns true.
bool TDSPPlugin::ForwardPluginWheelMessage(WPARAM WParam, LPARAM LParam, LRESULT& Answer)
{
    if (!IsNative() || !(PluginInfoFlags() & PlugFlag_WheelToEditor) || !EditorParent)
        return false;
    // The plugin shows its own editor as a child of the window it was given.
    HWND Own = GetWindow(reinterpret_cast<HWND>(EditorParent), GW_CHILD);
    TPoint Cursor;
    TRect Bounds;
    if (!Own || !GetCursorPos(Cursor) || !GetWindowRect(Own, Bounds) || !PtInRect(Bounds, Cursor))
        return false;
    Answer = SendMessage(Own, OwnWheelMessage, WParam, LParam);
    return true;
}

void TDSPPlugin::UpdateEditorCaptionHint(const std::u16string& ExtraInfo)
{
    if (EditorForm)
        EditorForm->SetCaptionHint(IsValid() ? u"|^^" + GetUID() + u"^" + ExtraInfo : ExtraInfo);
}

// WantIdle 0 means no idling, 1 idling while the editor has a parent, and other values idling at
// all times. AddUnique keeps repeated calls from listing a plugin twice.
void TDSPPlugin::AddToIdle(bool SetIdle)
{
    if (!SetIdle || WantIdle == 0 || (WantIdle == 1 && EditorParent == 0))
        Hosting.IdlePluginList.Remove(this);
    else
        Hosting.IdlePluginList.AddUnique(this);
}

// Runs from the end, so a plugin that removes itself while idling doesn't make the loop skip the
// next one.
void IdleAllPlugins(TPluginHosting& Hosting)
{
    for (int32_t I = Hosting.IdlePluginList.Count() - 1; I >= 0; --I) {
        if (I >= Hosting.IdlePluginList.Count())
            continue;  // an entry took others with it
        auto* Plugin = static_cast<TDSPPlugin*>(Hosting.IdlePluginList.Get(I));
        if (Plugin->BrivoPlug)
            Plugin->BrivoPlug->Idle_Public();
    }
}
