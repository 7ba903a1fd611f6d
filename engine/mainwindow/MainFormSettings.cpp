// The main window's settings: read once every form is made, in the order the windows and the
// engine need them (the sample rate before the output opens, the tools before the windows
// show), and written back at the close.
#include <algorithm>

#include "Units/base/FileFolderTools.h"
#include "Units/base/FormPlacement.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/WPControl.h"
#include "engine/app/AppSettings.h"
#include "engine/app/BackupFiles.h"
#include "engine/app/DefaultWallpaper.h"
#include "engine/app/DisplayScalingSettings.h"
#include "engine/app/SearchPathRows.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/ProjectState.h"
#include "engine/app/RecentFiles.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PlaylistHelpers.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/UndoHistory.h"
#include "engine/commands/MIDIForm.h"
#include "engine/mainwindow/GUIRefreshLinks.h"
#include "engine/mainwindow/GeneralOptions.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/MainFileDialogs.h"
#include "engine/mainwindow/MainFormInit.h"
#include "engine/mainwindow/MainWindowLayout.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/SettingsControlValues.h"
#include "engine/mainwindow/TransportOptionButtons.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

namespace {

constexpr char16_t GeneralSection[] = u"General";
constexpr char16_t SettingsFormSection[] = u"General\\MIDIForm";
// Rates and lengths beyond these make no output or overflow the engine's derived lengths.
constexpr int32_t MinStoredSampleRate = 1, MaxStoredSampleRate = 1000000;
constexpr int32_t MaxStoredBufferLength = 1 << 20;

// Sections of the values a plugin build keeps apart from the program's.
std::u16string PluginPrefix() { return PluginMode ? u"Plugin version specific\\" : u""; }
// PluginPrefix is not added here, so the program and the plugin build share one sample rate and
// buffer length.
std::u16string AudioOutputSection() { return DevicesSection + u"\\Audio output"; }

// Sent after reading, in this order, for the controls whose state the engine must take.
constexpr const char16_t* AppliedControlClicks[] = {u"SlaveTempoBox", u"RecAutoBox", u"SmallScrollBox",
                                                    u"HPPowerPlanBox"};

// Needs EngineObjects and its rack; the step button may be null while there is no StepSeqForm.
TSettingsControlValues SettingsControls()
{
    return TSettingsControlValues(AppForm(TAppForm::MIDI), StepSeqForm ? StepSeqForm->IntSSBtn : nullptr,
                                  EngineObjects->Rack().StepView.InteractiveSteps);
}

// The selectors show the MIDI channel, 0 for none; a role keeps the channel less one.
void ReadMIDIChanRoles(TSettingsControlValues& Controls, TMIDIChanRoles& Roles)
{
    // A missing control counts as 0 and so gives -1, the same as no channel; channel 10 is kept as
    // 9.
    auto Role = [&Controls](const char16_t* Name) { return Controls.Value(Name).value_or(0) - 1; };
    Roles.MultiChanSelect = Role(u"MultiChanSelect");
    Roles.PLMarkerChanSelect = Role(u"PLMarkerChanSelect");
    Roles.MuteChanSelect = Role(u"MuteChanSelect");
    Roles.PLLiveChanSelect = Role(u"PLLiveChanSelect");
    Roles.MuteRelBox = Controls.State(u"MuteRelBox").value_or(false);
}

std::u16string DefaultTemplateFile()
{
    return ProjectTemplatesFolder() + (PluginMode ? u"Other/Patch bank/Patch bank.vnp" : u"Minimal/Basic with limiter/Basic with limiter.vnp");
}

// The piano roll's, the editor's, the metronome's and the scope's values of "General".
void TransferGeneralValues(TTamborelMainForm& Main, TAppSettings& S, TQuickRegIniFile& Ini, bool Write)
{
    // The scope itself holds this value, not TAppSettings. The local is filled from the scope for
    // a write; on a read it receives the stored value, which is handed to the scope at the end.
    bool ScopeStereo = Main.MixScope && Main.MixScope->MultiChannel();
    // Names and pointers pair up by position, so a new value must go into the same place in both
    // arrays. The names are the stored keys: renaming one loses what users have saved under it.
    const std::u16string BoolNames[] = {u"GhostChannels", u"EditableGhosts", u"BlackKeys",   u"KeyDetection",
                                        u"NotePropLength", u"AUZeroCrossing", u"AUStretch",  u"AUStep",
                                        u"AUSlide",        u"Only when recording", u"Scope Stereo", u"Scope Long"};
    bool* const Bools[] = {&S.GhostChannels,  &S.EditableGhosts, &S.BlackKeys, &S.KeyDetection,
                           &S.NotePropLength, &S.AUZeroCrossing, &S.AUStretch, &S.AUStep,
                           &S.AUSlide,        &S.OnlyWhenRecording, &ScopeStereo, &S.ScopeLong};
    BoolsFromToReg(BoolNames, Bools, Ini, "General", Write);

    const std::u16string IntegerNames[] = {u"AUGlass",          u"NoteCol",       u"AUGrid",
                                           u"Metronome number", u"Precount time", u"Scope Mode"};
    // The metronome number lives in Main.Ops, which must therefore exist before the settings are
    // read or written.
    int32_t* const Integers[] = {&S.AUGlass, &S.NoteCol, &S.AUGrid, &Main.Ops->MetronomeNumber, &S.PrecountTime, &S.ScopeMode};
    IntegersFromToReg(IntegerNames, Integers, Ini, "General", Write);
    if (!Write && Main.MixScope)
        Main.MixScope->SetMultiChannel(ScopeStereo);
}

// Steps 8 and 9: the stored picture while it exists, else the one for the user's language.
void ReadWallpaper(TTamborelMainForm& Main, TAppSettings& S, TQuickRegIniFile& Ini)
{
    const std::u16string Artwork = ProgramFolder + u"Artwork/";
    const std::u16string DefaultPicture = Artwork + DefaultWallpaperForLanguage(UserLanguageID());
    S.BackPicFileName = Ini.ReadString(GeneralSection, u"BackPicFileName", DefaultPicture);
    if (!SafeFileExists(S.BackPicFileName))
        S.BackPicFileName = DefaultPicture;
    S.BackHTMLFileName = Ini.ReadString(GeneralSection, u"BackHTMLFileName", Artwork + u"Wallpapers/Default.txt");
    S.BackMode = Ini.ReadInteger(GeneralSection, u"BackMode", 2);
    Main.BackgroundPicture = S.BackPicFileName;
    Main.BackgroundPage = S.BackHTMLFileName;
    // The stored number is checked before the cast, so one outside the range falls back to
    // wbProcedural. S.BackMode keeps the number as read, and WriteIniFile stores it again
    // unchanged.
    Main.BackgroundMode = S.BackMode >= wbPicture && S.BackMode <= wbProcedural ? TWorkBackgroundMode(S.BackMode)
                                                                                   : wbProcedural;
    Main.SetBackground();
}

void ReadAudioOutputValues(TAppSettings& S, TQuickRegIniFile& Ini, TSettingsControlValues& Controls)
{
    const std::u16string Section = AudioOutputSection();
    // A missing rate, or one out of range such as 0 or 2000000, becomes 44100. WriteIniFile later
    // stores the mixer's rate, so a bad value does not return by itself.
    int32_t Rate = Ini.ReadInteger(Section, u"Sample rate", 44100);
    if (Rate < MinStoredSampleRate || Rate > MaxStoredSampleRate)
        Rate = 44100;
    EngineObjects->Mix().SetMixSampleRate(Rate);
    TDSOutput& DS = EngineObjects->Output().DS;
    const int32_t Length = Ini.ReadInteger(Section, u"Buffer length (DS)", 4096);
    DS.DSBufferLength = Length >= 1 && Length <= MaxStoredBufferLength ? Length : 4096;
    // At the greatest length accepted, 1048576, this is 8388608, which still fits an int32_t with
    // ease.
    S.DSLargestBlock = DS.DSBufferLength * 8;
    // Each flag keeps its present value when the settings window has no such control.
    DS.DSPollMode = Controls.State(u"PollBox").value_or(DS.DSPollMode);
    DS.DSHardwareBuffer = Controls.State(u"HardBufBox").value_or(DS.DSHardwareBuffer);
    DS.DS32BitBuffer = Controls.State(u"DS_32BitBufBox").value_or(DS.DS32BitBuffer);
}

void ReadExternalToolsAndStart(TAppSettings& S)
{
    TSettingsWindowLinks& Links = *MainWindowLinks().Settings;
    // The list must be in the settings before the launches, which name a tool by its index in it.
    S.ExternalTools = ReadExternalTools();
    for (size_t I = 0; I < S.ExternalTools.size(); ++I)
        if (S.ExternalTools[I].Params & tpStartWithProgram)
            Links.LaunchExternalTool(int32_t(I));
    Links.BuildToolsMenu();
    Links.Tools_Update();
}

// The selected device as its kind digit and name; nothing while no device is listed.
void WriteAudioDeviceName(TQuickRegIniFile& Ini)
{
    const TAudioOutput& Output = EngineObjects->Output();
    if (Output.AudioDeviceList.empty())
        return;
    const int32_t Last = int32_t(Output.AudioDeviceList.size()) - 1;
    // The selection may lie outside the list, so it is moved to the nearest device: with three
    // listed, -1 gives the first and 7 the last.
    const TOutputInfo& Device = Output.AudioDeviceList[size_t(std::clamp(Output.SelectedAudioDevice, 0, Last))];
    // The kind comes first with no separator: kind 1 named "Speakers" is stored as "1Speakers".
    Ini.WriteString(AudioOutputSection(), u"Device name",
                    Utf8ToUtf16(std::to_string(Device.OutputType) + Device.Name));
}

// Null when the window is absent or of another class, so each caller checks before using it.
TMIDIForm* SettingsForm() { return dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI)); }

// The skin the settings window shows, else the stored name.
std::u16string ChosenSkin(const TAppSettings& S)
{
    const TMIDIForm* Form = SettingsForm();
    const std::u16string Chosen = Form ? SelectedItemText(*Form->StylesBox) : std::u16string();
    return Chosen.empty() ? S.Skin : Chosen;
}

} // namespace

// Starts from a fresh TAppSettings, reads the controls' stored states, copies them into the
// objects that use them, and only then sends the clicks and loads the window layout. Most steps
// depend on an earlier one, so moving a line needs care.
void TTamborelMainForm::ReadSettingsFromRegistry()
{
    Settings = std::make_unique<TAppSettings>();
    TAppSettings& S = *Settings;
    TQuickRegIniFile& Ini = *AppSettingsFile;
    TSettingsWindowLinks& Links = *MainWindowLinks().Settings;
    const std::u16string P = PluginPrefix();
    TSettingsControlValues Controls = SettingsControls();

    // Only a starting value: Controls.Read below may replace it, and AppliedControlClicks sends
    // this click again for whatever state then holds.
    if (PluginMode) {
        Controls.SetOn(u"SlaveTempoBox", true);
        Links.ControlClick(u"SlaveTempoBox");
    }
    // The defaults first, so that whatever this screen's layout lacks has a sensible place.
    ArrangeWindows(-1, 0);
    ReadFormPlacement(*this, Ini, Utf16ToUtf8(LayoutSection));
    // Stored back at once, so a run that never reaches WriteIniFile still counts. S.RunCounter
    // holds the number of runs before this one: 0 the first time, while 1 is stored.
    S.RunCounter = Ini.ReadInteger(GeneralSection, u"Run counter", 0);
    Ini.WriteInteger(GeneralSection, u"Run counter", S.RunCounter + 1);

    // Must come before the State and Value lookups below, which would otherwise see the controls
    // as they were before the stored values arrived.
    Controls.Read(Ini);
    ReadMIDIChanRoles(Controls, EngineObjects->NoteInput().Typed().Roles);
    // Before the rack takes its size: the option bounds its height by its rows.
    if (StepSeqForm) {
        StepSeqForm->Layout.AutoSelectLinked = Controls.State(u"AutoSelectBox").value_or(true);
        StepSeqForm->Layout.BothMouseButtons = Controls.State(u"MouseBtnBox").value_or(true);
    }
    if (const std::optional<int32_t> Mode = Controls.Value(u"AutoSaveBox"); Mode && ProjectCommands)
        ProjectCommands->AutoSave.SetAutoSaveInterval(*Mode);
    TUndoHistory& Undo = EngineObjects->Undo();
    // Without the control the present capacity stays; a stored number outside the limits is
    // brought to the nearer one.
    if (const std::optional<int32_t> Capacity = Controls.Value(u"UndoCapacitySelect"))
        Undo.SetUndoCapacity(std::clamp(*Capacity, MinUndoCapacity, MaxUndoCapacity));
    Undo.UndoKnobTweaks = Controls.State(u"UndoKnobBox").value_or(Undo.UndoKnobTweaks);
    S.SyncType = Ini.ReadInteger(SettingsFormSection, u"SyncType", S.SyncType);
    if (TMIDIForm* Form = SettingsForm())
        Form->SyncTypeSelect->UpdateValue(S.SyncType, false);
    S.MTCOffset = Ini.ReadInteger(SettingsFormSection, u"MTC offset", 0);
    S.BrivoTracksPath = Ini.ReadString(GeneralSection, u"BrivoTracks path", u"");
    TransferGeneralValues(*this, S, Ini, false);
    if (FileDialogs)
        FileDialogs->LoadFavorites();
    ReadWallpaper(*this, S, Ini);

    S.UseWAV = 1;
    S.UseMIDI = Ini.ReadBool(P + GeneralSection, u"Enable MIDI output", false);
    EnableSyncMenu->SetChecked(Ini.ReadBool(P + GeneralSection, u"Enable MIDI sync", false));
    // With nothing stored, MIDI input is on in the program and off in a plugin, while sync and
    // output start off in both.
    EnableRemoteMenu->SetChecked(Ini.ReadBool(P + GeneralSection, u"Enable MIDI input", !PluginMode));

    TProjectState& Project = EngineObjects->Project();
    // The list has to be in the project before UpdateMRU is asked to show it.
    Project.RecentFiles = ReadRecentFiles(Ini, P + u"MRU");
    GUIRefreshLinks().UpdateMRU();
    ListBackupFiles(ProgramFolder + u"Data/Backup/", S.BackupFiles);
    Project.CurrentTemplateFile = Ini.ReadString(P + GeneralSection, u"Template", u"");
    // A template that is no longer on disk gives way to the built-in one for the current mode.
    if (!SafeFileExists(Project.CurrentTemplateFile))
        Project.CurrentTemplateFile = DefaultTemplateFile();

    TransferGeneralSettings(*this, S, Ini, false);
    if (auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX)))
        Mixer->AdjustPanels();
    // Clicked only when the option is on, unlike the controls in AppliedControlClicks, which are
    // clicked in either state.
    if (Controls.State(u"SmootherUpdateBox").value_or(false))
        Links.ControlClick(u"SmootherUpdateBox");
    for (const char16_t* Name : AppliedControlClicks)
        Links.ControlClick(Name);
    if (TransportOptions) {
        TTransport& T = EngineObjects->Transport();
        // The option is inverted before the click, so a click that toggles it ends on the stored
        // value: true, then false, then true again.
        T.AutoScrollOption = !T.AutoScrollOption;
        TransportOptions->AutoScrollBtnClick();
    }

    // The buffer flags come from the controls, so this has to follow Controls.Read.
    ReadAudioOutputValues(S, Ini, Controls);
    ReadExternalToolsAndStart(S);
    S.Skin = Ini.ReadString(GeneralSection, u"Skin", u"");
    // The sample rate, the external tools and the skin name are all in place by now.
    InitThings();
    SnapSelect->UpdateValue(Ini.ReadInteger(GeneralSection, u"Snap", 0), true);

    S.SearchPathsList.clear();
    if (TMIDIForm* Form = SettingsForm())
        ReadSearchPathGrid(Ini, *Form->SearchDirList);
    Links.BuildSampleSearchPaths();
    // The rack sits above the work area's other windows at its designed width.
    if (StepSeqForm && StepSeqForm->Parent() == WorkPanel) {
        WorkPanel->SetChildOrder(*StepSeqForm, 10);
        StepSeqForm->FitToDefaultWidth();
    }
    for (TQuickControlBar* Site : DockSites)
        SnapToolbarHeights(*Site);
    ResizeToolbars();
    SetToolbarWidthLimits();
    // Loaded after the default arrangement, the rack's width and the tool bars' sizes, so that
    // what the user stored has the last word over them.
    LoadWindowLayout(*this, Ini);
    Links.UpdatePathLabels();
    ClearPlaylist(EngineObjects->Patterns());
    // Comes last because the steps above may mark the project as changed; the program should start
    // with an unmodified one.
    EngineObjects->Project().SetProjectChanged(0);
}

void TTamborelMainForm::WriteIniFile()
{
    // A close before the settings were read writes nothing, so the stored values survive a start
    // that was cut short.
    if (!Settings || !AppSettingsFile)
        return;
    TAppSettings& S = *Settings;
    TQuickRegIniFile& Ini = *AppSettingsFile;
    const std::u16string P = PluginPrefix();
    // The store file is replaced once, not once a value.
    const TRegistryWriteBatch Batch;

    // Batch lives until the method returns, so the writes from here to the end fall under it.
    if (FileDialogs)
        FileDialogs->SaveFavorites();
    SaveWindowLayout(*this, Ini);
    // The same function reads with false and writes with true, which keeps the names the same both
    // ways.
    TransferGeneralSettings(*this, S, Ini, true);
    Ini.WriteString(GeneralSection, u"BackPicFileName", S.BackPicFileName);
    Ini.WriteString(GeneralSection, u"BackHTMLFileName", S.BackHTMLFileName);
    Ini.WriteInteger(GeneralSection, u"BackMode", S.BackMode);
    // Frees the MIDI devices as well as saving them, so this method belongs to the close and is no
    // save for the middle of a session.
    MainWindowLinks().ControllerLinks->SaveAndFreeMIDIDevices();
    Ini.WriteBool(P + GeneralSection, u"Enable MIDI sync", EnableSyncMenu->Checked());
    Ini.WriteBool(P + GeneralSection, u"Enable MIDI input", EnableRemoteMenu->Checked());
    Ini.WriteBool(P + GeneralSection, u"Enable MIDI output", S.UseMIDI != 0);
    // In plugin mode the program's stored device is left as it was.
    if (!PluginMode)
        WriteAudioDeviceName(Ini);

    SettingsControls().Write(Ini);
    TMIDIForm* Form = SettingsForm();
    // The selector's present value wins; S.SyncType is only what was read at the start and serves
    // when there is no window.
    Ini.WriteInteger(SettingsFormSection, u"SyncType", Form ? Form->SyncTypeSelect->GetValue() : S.SyncType);
    Ini.WriteString(P + GeneralSection, u"Template", EngineObjects->Project().CurrentTemplateFile);
    Ini.WriteString(GeneralSection, u"Skin", ChosenSkin(S));
    // Without the window there are no rows or scaling choice to take, and the stored ones stay
    // untouched.
    if (Form) {
        WriteSearchPathGrid(Ini, *Form->SearchDirList);
        WriteDisplayScaling(Form->DisplayScalingChoice());
    }

    TransferGeneralValues(*this, S, Ini, true);
    Ini.WriteInteger(GeneralSection, u"Snap", SnapSelect->GetValue());
    const std::u16string Output = AudioOutputSection();
    // Rate and length come from the running mixer and output, not from S, so what is stored is
    // what was in use.
    Ini.WriteInteger(Output, u"Sample rate", EngineObjects->Mix().MixSampleRate);
    Ini.WriteInteger(Output, u"Buffer length (DS)", EngineObjects->Output().DS.DSBufferLength);
    WriteRecentFiles(Ini, P + u"MRU", EngineObjects->Project().RecentFiles);
    WriteExternalTools(S.ExternalTools);
}

bool TTamborelMainForm::SettingsOptionOn(const std::u16string& Name)
{
    // The order of the tests matters, since SettingsControls dereferences EngineObjects. The
    // answer is false before the settings are read, without the engine, or for a name that no
    // control has.
    return Settings && EngineObjects && SettingsControls().State(Name).value_or(false);
}
