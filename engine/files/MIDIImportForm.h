#pragma once
// The MIDI import options: which track, which MIDI channels, which controller and how to place
// the result. The importer fills the dialog from the stream it read and the kind of import,
// shows it, reads the choice back and frees it; the dialog holds no import logic. GUI thread
// only.
#include <cstdint>

#include "Units/gui/BaseVectorForm.h"

class TMidiStream;
class TQuickBitTable;
class TQuickCombo;
class TQuickLabel;
class TSysBtn;
class TVectorCheckBox;
class TVectorDigiWheel;
class TVectorPanel;

// What the user chose.
struct TMIDIImportChoice {
    int32_t Track = -1;       // one track of the stream, -1 every offered track
    uint16_t Channels = 0;    // bit n: MIDI channel n + 1
    int32_t Controller = -1;  // -1 every controller
    bool Blend = false;       // added to the existing notes instead of replacing them
    bool NewProject = false;  // from an empty project
    bool ForceStart = false;  // the first event moved to the start
    bool TrackPerChannel = false; // one channel per track rather than one per MIDI channel
    bool AddLCD = false;      // the LCD display plugin added to the new project
};

class TMIDIImportForm : public TVNBaseVectorForm {
public:
    explicit TMIDIImportForm(TComponent* AOwner);

    TVectorPanel* OptionsBox;
    TQuickLabel *TrackLabel, *ChanLabel, *CtrlLabel;
    TQuickCombo* TrackSelect;
    TQuickBitTable* ChanFilterSelect;
    TVectorDigiWheel* CtrlSelect;
    TVectorCheckBox *NewProjBox, *BlendBox, *TrackBox, *ForceStartBox, *LSDBox;
    TSysBtn* OkBtn;

    // The first track offered: 1 for a format-1 stream of several tracks (its tempo track is
    // left out), else 0.
    int32_t FirstTrack = 0;

    // The tracks offered, every channel chosen, and the boxes this kind of import asks.
    // AsProject: a file opened as a project; NoteImport: notes rather than controller events.
    void Fill(const TMidiStream& Stream, bool AsProject, bool NoteImport);
    TMIDIImportChoice Choice() const;

private:
    void DesignControls();
    void FormShow();
};
