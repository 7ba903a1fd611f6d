#pragma once
// The main window's transport and record option buttons, the record button's question and
// filter menu, the song-position slider's release and the master controls: their handlers,
// wired while the window lives. GUI thread only.
#include "platform/vcl/ControlMessages.h"

#include <cstdint>
#include <string>

class TObject;
class TQuickBtn;
class TSongState;
class TTamborelMainForm;
class TTransport;

// The song-position hint while the slider's handle moves: the time as its title, then the
// position.
std::u16string SongPosHintText(const TSongState& Song, int32_t Ticks);

class TTransportOptionButtons {
public:
    TTransportOptionButtons(TTamborelMainForm& Form, TTransport& Transport);
    ~TTransportOptionButtons();
    TTransportOptionButtons(const TTransportOptionButtons&) = delete;
    TTransportOptionButtons& operator=(const TTransportOptionButtons&) = delete;

    void LoopRecordBtnClick();
    void BlendRecordBtnClick();
    void PrecountMenuClick();
    void StartOnInputBtnClick();
    void MetronomeMenuClick();
    void StepEditBtnClick();
    void AutoScrollBtnClick();
    void KBToMIDIMenuClick();
    void RecBtnClick();
    void RecBtnMouseUp(TMouseButton Button, TShiftState Shift);
    void RecMenuPopup();
    void RecfilterMenuClick(TObject& Item);
    void RecToSSMenuClick();
    void SongPosSliderChange();
    void SongPosSliderRelease();
    // The master volume, tempo and pitch controls (Control: its Tag is the event ID).
    void MasterControlChange(TObject& Control);

private:
    // Inverts the option, shows it on the button and tells the controller surfaces.
    void ToggleOption(bool& Option, TQuickBtn& Button);

    TTamborelMainForm& Form;
    TTransport& Transport;
};
