#pragma once
// What a hosted plugin of another kind may ask of whoever owns it (the denoise tool, the plugin
// manager, the bridge program): one callback class with a harmless answer for everything, the
// base an owner derives its host from, and the host a plugin makes itself when given none.
#include <cstdint>
#include <string>

#include "Units/host/AudioPluginTypes.h"

class TMenuItemList;
class TVoiceCallbackIf;

class TAudioPluginHostIf {
public:
    virtual ~TAudioPluginHostIf() = default;

    // Every value the plugin moved itself.
    virtual void OnParamChanged(int32_t Index, float Value);
    virtual void OnEditorChange(bool RetrieveProperties);
    virtual void OnHint(const std::u16string& Text, bool Direct);
    // The transport position; without one, all zeros.
    virtual void OnRequestTimeInfo(uint32_t Flags, TTimeInfoRec& Info);
    virtual void OnSendMidi(TAudioPluginMidiMsg Event, bool Delayed);
    virtual void SendSysEx(int32_t Port, int32_t Count, const void* Data);
    virtual bool SendNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity,
                            uint8_t Channel, int32_t Length, TNoteFlags Flags, int32_t SampleOffset,
                            TVoiceCallbackIf* SetCallback);
    virtual void SendNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                             TNoteFlags Flags, int32_t SampleOffset);
    virtual void SendNoteKilled(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Channel);
    virtual void OnProgress(int32_t Progress);
    virtual void OnPluginLoaded();
    // Ticks to samples (TicksToSamples) or samples to ticks.
    virtual int32_t ConvertTime(bool TicksToSamples, int32_t Source);
    // IncLevel +1 opens a nesting level of the log, -1 closes one.
    virtual void AddToLog(const std::u16string& Text, bool SaveNow, int32_t IncLevel, bool AddToDebugLog);
    // Takes (true) or lets go of (false) the owner's audio lock.
    virtual void LockMixer(bool Lock);
    // Whether a value the plugin moved goes on as automation.
    virtual bool CanAutomateParam(int32_t Index);
    virtual void OnStuffChanged(TStuffChangedSet Changed, bool Post);
    virtual bool IsPinConnected(int32_t Index, bool IsInput);
    virtual void OnLatencyChanged(bool CanSetActive);
    virtual void OnIdle();
    virtual void OnIOChanged();
    // A title, "|" and the text, with the message-box flags; answers the button pressed.
    virtual int32_t ShowMsgBox(const std::u16string& Text, int32_t Flags);
    virtual void ControllerChanged(int32_t Index, int32_t Value);
    virtual void DeleteControllers(int32_t StartIndex, int32_t EndIndex);
    // The owner's entries of a parameter's context menu.
    virtual bool GetParamMenuEntry(int32_t ParamIndex, int32_t MenuIndex, TParamMenuEntry& Entry);
    virtual void ExecuteParamMenuEntry(int32_t ParamIndex, int32_t MenuIndex);
    virtual void EditorWasHiddenTemporarily();
    virtual bool CanDo(TAudioPluginHostCanDo What);
    virtual void ParamMenuPopup(TMenuItemList& List, int32_t X, int32_t Y);
    virtual void OnProcessingDisabled(int32_t Reason);
    virtual void AddNotesToPianoroll(PNotesParams Params);
    virtual bool IsGUIThread();
};

// The base of an owner's host: no pin is connected until the owner says so, and the editor
// window may be resized.
class TBaseAudioPluginHost : public TAudioPluginHostIf {
public:
    bool IsPinConnected(int32_t Index, bool IsInput) override;
    bool CanDo(TAudioPluginHostCanDo What) override;
};

// The host of a plugin created without one.
class TDummyHost : public TBaseAudioPluginHost {};
