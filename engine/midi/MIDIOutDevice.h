#pragma once
// An output port's object: its open port, the link to the script of the input with its port
// number, and the feedback cache that lets a script resend its whole state on every refresh
// without flooding the port. The cache is not locked: one script uses it, from one thread.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/midi/MIDIDevice.h"
#include "engine/midi/MIDIOutput.h"

class TMIDIInDevice;

class TMIDIOutDevice : public TMIDIDevice {
public:
    static constexpr int32_t CacheSize = 130;

    TMIDIOutDevice();
    ~TMIDIOutDevice() override;

    void DestroyMIDI();
    void ClearCache();
    void MIDIOutMsg(uint32_t Msg);
    // Sent only when it differs from the last one sent for slot Index (0..129).
    void MIDIOutNewMsg(uint32_t Msg, int32_t Index);
    // Through the linked script when there is one.
    void MIDIOutMsg_Indirect(uint32_t Msg);
    void MIDIOutSYSEX(const std::vector<uint8_t>& Msg);
    void MIDIOutSysEx(const uint8_t* Msg, size_t Length);

    TMIDIInDevice* LinkedDevice() const { return FLinkedDevice; }
    // Takes the script's type, or none.
    void SetLinkedDevice(TMIDIInDevice* Value);

    bool Sync = false;
    std::unique_ptr<TMidiOutput> MIDIOut;
    int32_t Handle = -1;

private:
    TMIDIInDevice* FLinkedDevice = nullptr;  // not owned
    std::array<uint32_t, CacheSize> MIDIOutMsgCache{};
};
