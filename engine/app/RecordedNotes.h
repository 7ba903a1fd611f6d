#pragma once
// The notes of a take still held when recording stops or loops get their length up to the
// current tick (at least the minimum note length). Called by the mix routine, on the audio
// thread: takes only the notes lock and allocates nothing.
class TSongState;

void CloseOpenRecordedNotes(TSongState& Song);
