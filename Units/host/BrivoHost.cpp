/*
 * Keeps the process's single plugin host object and the route for plugins' MIDI out. A factory has
 * to be set before CreateBrivoHost to have effect, since an existing host is kept until
 * FreeBrivoHost. MIDI goes from a plugin's MIDIOut call to whichever receiver is installed at that
 * moment, so the receiver can change while the host lives.
 */
#include "Units/host/BrivoHost.h"

#include <atomic>
#include <utility>

TBrivoPlugHost* BrivoPlugHost = nullptr;

static std::atomic<TBrivoMIDIOut*> BrivoMIDIOut{nullptr};

void SetBrivoMIDIOut(TBrivoMIDIOut* Out)
{
    // Release pairs with the acquire in MIDIOut: a thread that sees the new pointer also sees the
    // receiver's earlier initialisation. Null disconnects.
    BrivoMIDIOut.store(Out, std::memory_order_release);
}

static TBrivoHostFactory BrivoHostFactory;

void SetBrivoHostFactory(TBrivoHostFactory Factory)
{
    BrivoHostFactory = std::move(Factory);
}

void CreateBrivoHost()
{
    // An empty std::function tests false, which selects the plain host. A factory that returns
    // null leaves the pointer null, so the next call tries again.
    if (!BrivoPlugHost)
        BrivoPlugHost = BrivoHostFactory ? BrivoHostFactory() : new TBrivoHost;
}

void FreeBrivoHost()
{
    // The virtual destructor lets a factory's descendant be deleted through the base pointer;
    // deleting null does nothing.
    delete BrivoPlugHost;
    BrivoPlugHost = nullptr;
}

intptr_t TBrivoHost::Dispatcher(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
void TBrivoHost::OnParamChanged(intptr_t, int32_t, int32_t) {}
void TBrivoHost::OnHint(intptr_t, const char*) {}
void TBrivoHost::ComputeLRVol_Old(float&, float&, int32_t, float) {}
void TBrivoHost::Voice_Release(intptr_t) {}
void TBrivoHost::Voice_Kill(intptr_t, LongBool) {}
int32_t TBrivoHost::Voice_ProcessEvent(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
void TBrivoHost::LockMix() {}
void TBrivoHost::UnlockMix() {}
// Drops the message even when a receiver is installed.
void TBrivoHost::MIDIOut_Delayed(intptr_t, intptr_t) {}
void TBrivoHost::MIDIOut(intptr_t, intptr_t Msg)
{
    // Loaded once, so the null test and the call use the same pointer. The cast keeps the low 32
    // bits: 0x007F3C90 carries Status 0x90, Data1 0x3C, Data2 0x7F and Port 0.
    if (TBrivoMIDIOut* Out = BrivoMIDIOut.load(std::memory_order_acquire))
        Out->MIDIOut(uint32_t(Msg));
}
void TBrivoHost::AddWave_32FM_32FS_Ramp(void*, void*, int32_t, float, float, float&, float&) {}
void TBrivoHost::AddWave_32FS_32FS_Ramp(void*, void*, int32_t, float, float, float&, float&) {}
bool TBrivoHost::LoadSample(intptr_t&, const char*, TWaveFormatExtensible*, int32_t) { return false; }
// Length stays as the caller set it, so only the null result tells that there is no data.
void* TBrivoHost::GetSampleData(intptr_t, int32_t&) { return nullptr; }
void TBrivoHost::CloseSample(intptr_t) {}
int32_t TBrivoHost::GetSongMixingTime() { return 0; }
double TBrivoHost::GetSongMixingTime_A() { return 0; }
double TBrivoHost::GetSongPlayingTime() { return 0; }
void TBrivoHost::OnControllerChanged(intptr_t, intptr_t, intptr_t) {}
void* TBrivoHost::GetSendBuffer(intptr_t) { return nullptr; }
void TBrivoHost::PlugMsg_Delayed(intptr_t, intptr_t) {}
void TBrivoHost::PlugMsg_Kill(intptr_t, intptr_t) {}
void TBrivoHost::GetSampleInfo(intptr_t, PSampleInfo) {}
void TBrivoHost::DistWave_32FM(int32_t, int32_t, void*, int32_t, float, float, float) {}
void* TBrivoHost::GetMixBuffer(int32_t) { return nullptr; }
void* TBrivoHost::GetInsBuffer(intptr_t, int32_t) { return nullptr; }
bool TBrivoHost::PromptEdit(int32_t, int32_t, const char*, char*, int32_t&) { return false; }
void TBrivoHost::SuspendOutput() {}
void TBrivoHost::ResumeOutput() {}
void TBrivoHost::GetSampleRegion(intptr_t, int32_t, PSampleRegion) {}
void TBrivoHost::ComputeLRVol(float&, float&, float, float) {}
void TBrivoHost::LockPlugin(intptr_t) {}
void TBrivoHost::UnlockPlugin(intptr_t) {}
void TBrivoHost::LockMix_Shared_Old() {}
void TBrivoHost::UnlockMix_Shared_Old() {}
// The record is not written, so its fields keep the values the caller gave them.
void TBrivoHost::GetInBuffer(intptr_t, intptr_t, PIOBuffer) {}
void TBrivoHost::GetOutBuffer(intptr_t, intptr_t, PIOBuffer) {}
intptr_t TBrivoHost::TriggerOutputVoice(PVoiceParams, intptr_t, intptr_t) { return 0; }
void TBrivoHost::OutputVoice_Release(intptr_t) {}
void TBrivoHost::OutputVoice_Kill(intptr_t) {}
int32_t TBrivoHost::OutputVoice_ProcessEvent(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
