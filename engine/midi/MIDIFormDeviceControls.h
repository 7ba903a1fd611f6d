#pragma once
// What the settings window shows of the MIDI device lists: the two grids (a row per device,
// its cells by column) and the controls of the row being edited.
#include <cstdint>
#include <string>
#include <vector>

using TMIDIGridRows = std::vector<std::vector<std::string>>;

struct TMIDIFormDeviceControls {
    TMIDIGridRows MIDIInList, MIDIOutList;
    int32_t MIDIInListRow = 0, MIDIOutListRow = 0;  // the selected rows
    int32_t InPortSel = -1;
    bool MIDIInEnableBox = false;
    bool MIDIInCtrlSelectVisible = false;
    int32_t MIDIInCtrlSelect = 0;  // the chosen controller type
    int32_t OutPortSel = -1;
    bool MasterSyncBox = false;
};
