#pragma once
// The main window's side of an open input port: what waits in its ring goes to the port's
// device as live port input, each event with its arrival time. GUI thread.
class TMIDIInput;
class TSongState;

void DrainMIDIInput(TMIDIInput& Sender, TSongState& Song);
