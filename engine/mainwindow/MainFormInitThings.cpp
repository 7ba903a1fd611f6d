// The main window's one-time set-up once every form is made: fonts, chords, skins, templates,
// the data lists, the audio output, the version caption, the plugin scanner and the save
// dialogs' names.
#include <algorithm>
#include <filesystem>

#include "Units/audio/WAVWriter.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/FormPlacement.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/base/VersionFunc.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickPopup.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/engine/ChordListNames.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/MainForms.h"
#include "engine/app/DisplayScalingSettings.h"
#include "engine/app/ProjectState.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/StateModel.h"
#include "engine/files/StateReader.h"
#include "engine/commands/MIDIForm.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/MainFormInit.h"
#include "engine/mainwindow/MainWindowLayout.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/ParamMenuControllerLinks.h"
#include "engine/mainwindow/ParamMenuRecordingLinks.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/ProjectTemplatesMenu.h"
#include "engine/midi/MIDIMessageNames.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"

namespace {

std::vector<std::u16string> ListSubFolders(const std::u16string& Folder)
{
    std::vector<std::u16string> Names;
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(Utf16ToUtf8(Folder), Error))
        if (Entry.is_directory(Error))
            Names.push_back(Utf8ToUtf16(Entry.path().filename().string()));
    std::sort(Names.begin(), Names.end());
    return Names;
}

// The fonts the time display and the CPU and memory gauges draw with.
void SetUpControlFonts(TTamborelMainForm& Main)
{
    TQuickFont& Time = Main.TimeLabel->QuickFont();
    Time.SetName("P_DigitWheel");
    Time.SetColor(int32_t(0xFFEEEDDB));
    Time.SetHeight(35);
    TQuickFont& CPU = Main.CPUGauge->QuickFont();
    CPU.SetHeight(12);
    CPU.SetWeight(0.7f);
    CPU.FXSpacing = CPU.Weight();
    Main.MemGauge->SetQuickFont(CPU);
}

// The preview channel starts from the program's preview track, and every new preview file
// takes its volume envelope. The state reader fills rack channels only, so the track is read
// into a scratch channel that goes again at once; the preview resets everything else anyway.
void LoadPreviewTrack(TEngineObjects& Engine)
{
    TChannelRack& Rack = Engine.Rack();
    TStateTarget Target;
    Target.Channel = &InsertChannel(Rack, InsertAtEnd, false);
    if (LoadStateFile(ProgramFolder + u"Data/System/PreviewTrack.bst", sfChannel, Target, Engine.Model()) == 0) {
        TEnvelope& VolEnv = Engine.PreviewChannel().WAVSample->Envelopes.VolEnv();
        VolEnv = Target.Channel->WAVSample->Envelopes.VolEnv();
        RegisterTempoSyncedEnvelope(VolEnv);
        Engine.SampleWork().DefaultVolumeEnvelope = VolEnv;
    }
    DeleteChannelAt(Rack, Rack.ChanList.IndexOf(Target.Channel));
}

// The shared display settings and the skins, shown in the settings window.
void ShowInSettingsWindow(const TMainWindowData& D)
{
    auto* Form = dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI));
    if (!Form)
        return;
    Form->SmoothFactorSlider->UpdateValue(AnimSmoothingFactor, false);
    Form->FancyAnimBox->UpdateValue(FancyAnimationsLevel, false);
    SetFancyAnimationsLevel(Form->FancyAnimBox->GetValue());
    Form->ShowDisplayScaling(CurrentDisplayScalingChoice());
    TStringList Skins;
    for (const std::u16string& Skin : D.Skins)
        Skins.Add(Skin);
    Form->StylesBox->SetItems(Skins);
    Form->StylesBox->SetItemIndex(D.SkinIndex);
}

// The settings window's device box lists the outputs (its selectable items are the device
// list's entries, in order) with the opened one selected; choosing another opens that one.
void ShowAudioOutputs(TAudioOutput& Output)
{
    auto* Form = dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI));
    if (!Form)
        return;
    TStringList Items;
    for (const TOutputBoxItem& Item : Output.DeviceBoxItems)
        Items.Add(Utf8ToUtf16(Item.Text));
    Form->AudioOutSelect->SetItems(Items);
    Form->AudioOutSelect->SetUniqueItemIndex(Output.SelectedAudioDevice);
    Form->AudioOutSelect->SetEnabled(!PluginMode);
    Form->OnAudioOutSelectChange = [Form, &Output] {
        Output.SelectAudioDevice(Form->AudioOutSelect->UniqueItemIndex());
        Output.OpenAudioDevice();
    };
}

// Missing files leave the list empty.
std::vector<std::u16string> ReadLinesOrNone(const std::u16string& FileName)
{
    std::vector<std::u16string> Lines;
    ReadTextLines(FileName, Lines);
    return Lines;
}

} // namespace

TMainWindowData* MainWindowData = nullptr;

TMainWindowData::TMainWindowData()
    : Progress([](const std::u16string& Hint) {
          if (EngineObjects)
              EngineObjects->Posts().ShowHintMsg(Hint);
      })
{
    MainWindowData = this;
    ThreadProgressCallback = [this](void* Owner, int64_t Done, int64_t Total) {
        Progress.Report(Owner, Done, Total, Utf8ToUtf16(ThreadProgressText));
    };
}

TMainWindowData::~TMainWindowData()
{
    ThreadProgressCallback = nullptr;
    FreeSharedFonts(Fonts);
    MainWindowData = nullptr;
}

void TTamborelMainForm::InitThings()
{
    InitData = std::make_unique<TMainWindowData>();
    TMainWindowData& D = *InitData;
    const TDispMetrics& Own = GetDispMetrics(*this) ? *GetDispMetrics(*this) : *MainDispMetrics;
    CreateSharedFonts(D.Fonts, Own, *MainDispMetrics);
    SetUpControlFonts(*this);

    ReadChordFile(ProgramFolder + u"System/Config/Chords.map", D.ChordTable);
    EngineObjects->Rack().Chords = D.ChordTable.Chords;
    SetChordListNames(D.ChordTable.ChordNames, D.ChordTable.ChordGroups);
    // The spare channel settings window: the metronome channel's, detached and hidden.
    TChannel& Metronome = EngineObjects->MetronomeChannel();
    Metronome.EditorFlags = EditorFlag_Detached;
    Metronome.CreateEditorForm();

    D.Skins = ListSubFolders(ProgramFolder + u"Artwork/Skins/");
    D.SkinIndex = ChooseSkinIndex(D.Skins, AppSettingsFile->ReadString(u"General", u"Skin", u""));
    ShowInSettingsWindow(D);
    D.Templates = ReadProjectTemplates(ProjectTemplatesFolder());
    FillTemplatesMenu(static_cast<TQuickMenuItem&>(*TemplatesMenu), D.Templates, [this](TObject& Sender) {
        if (ProjectCommands)
            ProjectCommands->TemplateItemClick(int32_t(static_cast<TMenuItem&>(Sender).Tag));
    });
    MarkCurrentTemplate(*TemplatesMenu, D.Templates, ProjectTemplatesFolder(), EngineObjects->Project().CurrentTemplateFile);
    GMControllerNames.clear();
    for (const std::u16string& Name : ReadLinesOrNone(ProgramFolder + u"Plugins/Brivo/Generators/MIDI Out/Data/GM CCs.txt"))
        GMControllerNames.push_back(Utf16ToUtf8(Name));
    D.HelpPluginsList = ReadLinesOrNone(ProgramFolder + u"Help/HelpPlugins.scr");

    const std::string Device =
        Utf16ToUtf8(AppSettingsFile->ReadString(DevicesSection + u"\\Audio output", u"Device name", u"1Velvona ASIO"));
    EngineObjects->OpenAudioOutput(Device, PluginMode);
    ShowAudioOutputs(EngineObjects->Output());
    EngineObjects->MIDIDevices().StartDevices(EnableSyncMenu->Checked(), EnableRemoteMenu->Checked());
    SetScopeMode(Settings->ScopeMode);

    const std::u16string Version = GetModuleVersion(gfvNormalise);
    D.EngineVersionText = VersionToShortStr(Version);
    int32_t Build = 0;
    D.EngineVersionFull = VersionToStr3(Version, Build) + u"." + Utf8ToUtf16(std::to_string(Build));
    D.VersionCaption = MakeVersionCaption(u"Velvona", Version, PluginMode);
    if (auto* Form = dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI)))
        Form->AboutVersionLabel->SetCaption(D.VersionCaption);
    SetWAVInfoDefaults("", "Modified by Velvona 12", "Velvona 12");

    LoadPreviewTrack(*EngineObjects);
    // Only made here: the engine scans when asked to.
    InitPluginScanner(ProgramFolder, false);
    ReadPluginDatabaseLists();
    D.SaveNames = MakeDefaultSaveNames(ProgramFolder);
    // The settings chose the sound; the metronome needs it before anything plays.
    if (Ops)
        Ops->LoadMetronomeSound();
}

void InstallMainWindowInit()
{
    SetMainFormsInit([] {
        // The controllers' generic links follow the window the user works in.
        EngineObjects->GenericMappings().FocusedForm = GetFocusedForm;
        InstallParamMenuControllerLinks(&EngineParamMenuControllerLinks());
        InstallParamMenuRecordingLinks(&EngineParamMenuRecordingLinks());
        if (auto* Main = dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm))) {
            Main->ReadSettingsFromRegistry();
            Main->HookApplicationEvents();
        } else {
            EngineObjects->OpenAudioOutput();
        }
    });
    SetMainFormsSave([] {
        if (auto* Main = dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)))
            Main->WriteIniFile();
    });
}
