/*
 * Connects plugin slots to the running engine: voices, generator jobs, controller links, mixer
 * threading, channel lookup, plugin files and editor windows. Most calls look up the current
 * engine object through E and pass the request on, keeping no copy. Editor windows are built on
 * the FormLinks member, which also supplies the work area's position and the plugin that has the
 * focus.
 */
#include "engine/app/EnginePluginLinks.h"

#include "Units/host/PluginLocator.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/controls/NameEditForm.h"
#include "Units/controls/NameEditTables.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineTrackLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "platform/win/CodePage.h"

void TEnginePluginLinks::KillPluginVoices(TChanPlugin* Plugin) { ::KillPluginVoices(E.Voices(), Plugin); }
void TEnginePluginLinks::RebuildThreadedGenIndex() { E.Routine().RebuildGeneratorJobs(); }
void TEnginePluginLinks::RemoveControllerLinks(int32_t FirstID, int32_t LastID)
{
    E.MIDI().RemoteControlLists().DeleteRemoteControlsInRange(FirstID, LastID);
}
// The slots of a table being freed find the processing gone.
void TEnginePluginLinks::RebuildMixerThreadingMap()
{
    if (TMixerProcessing* Tracks = E.Routine().Mixer)
        Tracks->RebuildMixerThreadingMap();
}
void TEnginePluginLinks::RefreshSlotButtons(int32_t Track, int32_t Index) { E.TrackLinks().RefreshSlotButtons(Track, Index); }
int32_t TEnginePluginLinks::ChannelCount() { return E.Rack().ChanList.Count(); }
TChanPlugin* TEnginePluginLinks::Channel(int32_t Index) { return E.Rack().ChanList.GetChannel(Index); }

std::string TEnginePluginLinks::LocatePluginFile(const std::string& Reference, bool Is64Bit, int32_t PlugClass)
{
    // Without a scanner there is nothing to search with, so the caller gets an empty string and
    // has to treat it as not found.
    if (!PluginScanner)
        return {};
    // The locator lives for this one call, and so does the progress callback that captures this.
    // The reference is ANSI on both sides while the locator works in UTF-16, so it is converted on
    // the way in and again on the way out.
    TPluginLocator Locator(*PluginScanner);
    Locator.OnProgress = [this](const std::u16string& Text) { ShowHint(Text); };
    return UnicodeToAnsi(Locator.LocatePlugin(AnsiToUnicode(Reference), Is64Bit, PlugClass));
}

bool TEnginePluginLinks::RenameDialog(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name,
                                      int32_t& Color, int32_t& IconIndex, const std::u16string& PresetsFile,
                                      int32_t Options)
{
    // The dialog call below has no parameter for the presets file, so the name is left in this
    // shared variable and must be set before the dialog opens.
    NamePresetsFile = PresetsFile;
    return EditNameColorIcon(X, Y, Caption, Name, Color, IconIndex, 0, Options);
}

void TEnginePluginLinks::WorkAreaOrigin(int32_t& Left, int32_t& Top)
{
    TWinControl* Area = FormLinks.WorkArea();
    // The client point 0,0 turned into screen coordinates is the area's top left corner. With no
    // work panel the origin falls back to the screen's 0,0.
    const TPoint Origin = Area ? Area->ClientToScreen({0, 0}) : TPoint{0, 0};
    Left = Origin.X, Top = Origin.Y;
}

std::unique_ptr<TPluginEditorWindow> TEnginePluginLinks::CreateEditorWindow(TDSPPlugin*)
{
    // The caller owns the window through the returned pointer. The windows are all given the same
    // FormLinks, which is where FocusedEditorPlugin reads its answer.
    return std::make_unique<TPluginForm>(nullptr, FormLinks);
}
