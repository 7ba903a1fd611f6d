/*
 * Carries out the import's requests directly on the model, with no window involved: project and
 * mixer-track state files are read into it, and plugins are looked up in its racks.
 */
#include "engine/files/MobileImportLinks.h"

#include "engine/channels/ChannelRack.h"
#include "engine/files/StateReader.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

int32_t TMobileImportLinks::NewProject(const std::u16string& TemplateFileName, TStateModel& Model)
{
    // A template that fails to load is replaced by the empty project. Either way the result is 0,
    // which differs from NewProjectCancelled.
    if (LoadStateFile(TemplateFileName, sfProject, {}, Model) != StateLoadOK)
        LoadStateFile(EmptyProjectFileName(), sfProject, {}, Model);
    return 0;
}

std::vector<std::u16string> TMobileImportLinks::PPQChoices()
{
    return {u"24", u"48", u"72", u"96", u"120", u"144", u"168", u"192", u"384", u"768", u"960"};
}

int32_t TMobileImportLinks::LoadFXTrackState(TStateModel& Model, int32_t Track, const std::u16string& FileName)
{
    TFXTrackStateLinks StateLinks;
    return TFXTrackStateFiles(Model, StateLinks).LoadFXTrackState(Track, FileName);
}

TDSPPlugin* TMobileImportLinks::LastSlotPlugin(TStateModel& Model, int32_t Track)
{
    const TFXTrack& FXTrack = Model.Rack.Hosting.FXTracks[Track];
    // Searching downwards makes the first valid plugin the highest one; empty slots and invalid
    // plugins are passed over.
    for (int32_t Slot = FXSlotCount - 1; Slot >= 0; --Slot)
        if (TPluginRack* Plugin = FXTrack.PluginsT[Slot]; Plugin && Plugin->IsValid())
            return Plugin;
    return nullptr;
}
