#pragma once
// A voice's callback object answering fixed values, and listeners that log what they are told.
#include <utility>
#include <vector>

#include "Units/host/VoiceCallback.h"

namespace voicetest {

class TFixedVoice : public TVoiceCallbackIf {
public:
    using TVoiceCallbackIf::TVoiceCallbackIf;
    int32_t GetLength() override { return 96; }
    int32_t GetColor() override { return 0; }
    float GetVelocity() override { return 0.8f; }
    float GetReleaseVelocity() override { return 0.5f; }
    float GetReleaseTime() override { return 0; }
    void SetLinkVelocity(bool) override {}
    TVoiceInfo GetInfo() override { return TVoiceInfo{}; }
};

// Logs (its number, the reason); removes itself when told, from LeaveOnNotify if set.
class TLoggingListener : public TVoiceCallbackListenerIf {
public:
    TLoggingListener(int SetNumber, std::vector<std::pair<int, int32_t>>& SetLog) : FNumber(SetNumber), FLog(SetLog) {}
    void Notify(int32_t Reason) override
    {
        FLog.emplace_back(FNumber, Reason);
        if (LeaveOnNotify)
            LeaveOnNotify->RemoveListener(this, false);
    }
    TVoiceCallbackIf* LeaveOnNotify = nullptr;

private:
    int FNumber;
    std::vector<std::pair<int, int32_t>>& FLog;
};

} // namespace voicetest
