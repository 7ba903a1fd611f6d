#pragma once
// An input port's object: its open port, the link to its paired output, and the virtual
// interface through which a controller's script hears the engine. The plain class is a port
// without a script (notes, links and generic mappings only). GUI thread, but for DoFullRefresh
// on the refresh thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/host/BrivoPlugIntf.h"
#include "engine/midi/MIDIDevice.h"
#include "engine/midi/PMEFlags.h"

class TMIDIInput;
class TMIDIOutDevice;
class TRefreshThread;
struct TMIDIProcessParams;

class TMIDIInDevice : public TMIDIDevice {
public:
    TMIDIInDevice();
    ~TMIDIInDevice() override;
    TMIDIInDevice(const TMIDIInDevice&) = delete;
    TMIDIInDevice& operator=(const TMIDIInDevice&) = delete;

    // A short message the program sends to the linked output; a script may translate or
    // swallow it. The base sends it on unchanged.
    virtual void ScriptOutMsg(uint32_t Msg);
    // The script's whole feedback state sent again; nothing for a port without lights.
    virtual void DoFullRefresh() {}
    virtual void StartDevice();
    virtual void StopDevice();
    virtual void CreateDevice();
    virtual void DestroyDevice();
    virtual void Init();
    virtual void DeInit();
    // -1: every track.
    virtual void DirtyMixerTrack(int32_t /*SetTrackNum*/) {}
    virtual void Refresh(int32_t /*Flags*/) {}
    virtual void UpdateBeatIndicator(int32_t /*Value*/) {}
    virtual void UpdateLiveMode(int32_t /*FirstTrackNum*/, int32_t /*LastTrackNum*/) {}
    virtual void UpdateMeters() {}
    // Asks for UpdateMeters on every refresh tick until the devices end.
    void WantMeters();
    virtual void Idle() {}
    virtual void SendTempMsg(const std::string& /*Msg*/, int32_t /*Duration*/) {}
    virtual void WaitingForInput() {}
    virtual void UpdateSongPos() {}
    virtual void UpdateTimeDisplay(int32_t /*Bar*/, int32_t /*Step*/, int32_t /*Tick*/) {}

    // Every event of this device: the plugins' turn, then the decoding and the feedback.
    virtual void ProcessMIDIEvent(uint32_t Msg, const std::vector<uint8_t>& SysEx, TPMEFlags Flags);
    // A channel message (status below F0): notes to channels, the rest to controls.
    virtual void ProcessMIDIMsg(TMIDIProcessParams& Params);
    void DispatchControl(TMIDIProcessParams& Params);
    void DispatchNote(TMIDIProcessParams& Params);
    // A note's velocity: a note-off's release as a negative value, a note-on of 0 as -64.
    static int32_t NoteVelocity(const TMIDIProcessParams& Params);
    // Plays the note on the rack channel the MIDI channel maps to, when there is one.
    bool PlayMappedNote(const TMIDIProcessParams& Params, int32_t Velocity);
    void ShowHandledState(TMIDIProcessParams& Params);

    // Opened when enabled and MIDI input is on, closed otherwise.
    void CreateDestroyDevice();
    // Whether an output of that name belongs to this input.
    bool IsMatchingOutputDevice(const std::string& SetName) const;

    // A script that starts one stops it before its own fields go (DeInit does): the base's
    // destructor would be too late for the script's DoFullRefresh.
    void StartRefreshThread();
    void StopRefreshThread();
    // On the refresh thread, or at once on this one when there is none; requests made before
    // the thread wakes make one refresh.
    void RequestRefresh();

    TMIDIOutDevice* LinkedDevice() const { return FLinkedDevice; }
    // Links the output back, which takes this device's type.
    void SetLinkedDevice(TMIDIOutDevice* Value);

    int32_t RPN_Type = 0, RPN_Num = 0, RPN_Value = 0;
    TMIDIOutMsg RepeatMsg{};  // Status 255: nothing repeats
    int32_t RepeatCount = 0, RepeatRate = 0;
    int32_t DisplayZoneCount = 0;
    std::unique_ptr<TRefreshThread> RefreshThread;
    uint32_t DblClickTime = 0;
    int32_t DblClickIndex = 0;
    bool Enabled = false;
    std::unique_ptr<TMIDIInput> MIDIIn;
    int32_t DeviceIndex = 0;  // the system's input index

private:
    friend class TMIDIOutDevice;
    friend std::unique_ptr<TMIDIInDevice> ChangeDeviceClass(std::unique_ptr<TMIDIInDevice> Device);
    TMIDIOutDevice* FLinkedDevice = nullptr;  // not owned
};
