/*
 * Picks a mixer slot for an editor plugin, loads the plugin's template there if needed and hands
 * it the sample file. Both public open functions share OpenInEditor and differ only in whether an
 * external editor is tried first. The two sample commands first bring the sample into memory, then
 * open its file with reuse allowed.
 */
#include "engine/channels/AudioEditorHandOff.h"

#include "engine/channels/Channel.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PreviewCache.h"
#include "engine/channels/SampleLinks.h"

namespace {

int32_t OpenInEditor(TSampleWork& Work, bool ReuseSameID, bool External, const std::u16string& FileName,
                     int32_t Track, const std::u16string& TemplateName, const std::u16string& PluginID)
{
    TSampleLinks& L = Work.Links;
    L.AddRecentFile(FileName);
    ResetPreviewChannel(Work);
    if (External && L.RunDefaultSampleEditor(FileName))
        return 2;
    if (Track < 0)
        Track = Work.PreviewChannel->TargetFXTrack();
    int32_t FoundTrack = -1, FoundSlot = -1;
    bool Matched = false;
    for (int32_t n = 0; n < EditorScanTracks; ++n) {
        // The scan wraps round: from track 103 it goes 103, 104, 0, 1. The second modulo keeps the
        // result in range even if Track is still negative.
        const int32_t t = ((Track + n) % EditorScanTracks + EditorScanTracks) % EditorScanTracks;
        for (int32_t s = 0; s < EditorScanSlots; ++s) {
            if (L.SlotIsEmpty(t, s)) {
                // Only the first empty slot is remembered; it serves as the fallback when no slot
                // holds the wanted plugin.
                if (FoundTrack < 0) {
                    FoundTrack = t;
                    FoundSlot = s;
                }
            } else if (ReuseSameID && L.SlotPluginID(t, s) == PluginID) {
                // A slot that already holds the plugin takes precedence over an empty one found
                // earlier.
                FoundTrack = t;
                FoundSlot = s;
                Matched = true;
            }
        }
        // When reuse is wanted the scan has to go on past an empty slot, since a matching plugin
        // may sit on a later track.
        if (!ReuseSameID && FoundTrack >= 0)
            break;
    }
    if (FoundTrack < 0)
        return 0;
    if (!Matched)
        L.SetSlotPreset(FoundTrack, FoundSlot, GetSystemDataPath(TemplateName), -1);
    int32_t Result = 0;
    // Checked again because loading the template may not have put the wanted plugin there. In that
    // case the file is not handed over and the result stays 0, though the slot's editor is still
    // focused.
    if (L.SlotPluginID(FoundTrack, FoundSlot) == PluginID) {
        L.HandFileToSlot(FoundTrack, FoundSlot, FileName);
        Result = 1;
    }
    L.FocusSlotEditor(FoundTrack, FoundSlot);
    return Result;
}

// A sample still mapped from disk is read into memory first: the editor works on the file.
void PrepareForEditor(TSampleWork& Work, TChannel& C)
{
    if (!C.WAVSample->IsInRAM()) {
        // Cleared before the reload, which would otherwise still find the request to keep the
        // sample on disk.
        C.WAVSample->KeepOnDisk = false;
        ReloadSample(Work, C);
    }
    ResetPreviewChannel(Work);
}

} // namespace

int32_t OpenInAudioEditor(TSampleWork& Work, bool ReuseSameID, const std::u16string& FileName, int32_t Track,
                          const std::u16string& TemplateName, const std::u16string& PluginID)
{
    return OpenInEditor(Work, ReuseSameID, true, FileName, Track, TemplateName, PluginID);
}

int32_t OpenInPitchEditor(TSampleWork& Work, bool ReuseSameID, const std::u16string& FileName, int32_t Track,
                          const std::u16string& TemplateName, const std::u16string& PluginID)
{
    return OpenInEditor(Work, ReuseSameID, false, FileName, Track, TemplateName, PluginID);
}

void EditSample(TSampleWork& Work, TChannel& C)
{
    PrepareForEditor(Work, C);
    OpenInAudioEditor(Work, true, LocateDataFile(C.WAVSample->SampleFileName), -1, u"AudioEditorTrack.bst", u"Soreth");
}

void PitchCorrectSample(TSampleWork& Work, TChannel& C)
{
    PrepareForEditor(Work, C);
    OpenInPitchEditor(Work, true, LocateDataFile(C.WAVSample->SampleFileName), -1, u"PitchCorrectionTrack.bst",
                      u"Tennaby");
}
