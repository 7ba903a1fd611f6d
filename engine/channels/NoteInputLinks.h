#pragma once
// What the keyboard-note path asks of the main window, the transport and the editors. The main
// window installs its own; the recording default keeps what was asked and answers from its
// fields. Called on the GUI thread (or a plugin's thread): nothing here may wait for the GUI.
#include <cstdint>
#include <string>
#include <vector>

class TVelMap;

class TNoteInputLinks {
public:
    virtual ~TNoteInputLinks() = default;
    // The transport waits for a note to start recording; starting is called under the mixer lock.
    virtual bool WaitingForInputToRecord() = 0;
    virtual void StartPlaybackFromInput() = 0;
    virtual bool PrecountRunning() = 0;
    // The mapping-curve window: the curve it edits (nullptr when closed) and its locator 0..1.
    virtual const TVelMap* EditedVelMap() = 0;
    virtual void SetVelMapLocator(double Position) = 0;
    // The piano roll's current note colour group.
    virtual int32_t PianoRollNoteColor() = 0;
};

class TRecordingNoteInputLinks : public TNoteInputLinks {
public:
    bool WaitingForInputToRecord() override { return Waiting; }
    void StartPlaybackFromInput() override
    {
        Calls.push_back("StartPlaybackFromInput");
        Waiting = false;
    }
    bool PrecountRunning() override { return Precount; }
    const TVelMap* EditedVelMap() override { return Edited; }
    void SetVelMapLocator(double Position) override { Calls.push_back("SetVelMapLocator " + std::to_string(Position)); }
    int32_t PianoRollNoteColor() override { return NoteColor; }

    std::vector<std::string> Calls;
    bool Waiting = false, Precount = false;
    const TVelMap* Edited = nullptr;
    int32_t NoteColor = 0;
};
