#pragma once
// What an owner may hand over with a played note, so that the plugin can ask about the voice
// and hear when it changes. The only object of the hosted-plugin layer used from several
// threads: its listener list is guarded by its own lock, which is held while listeners are told.
#include <cstdint>
#include <vector>

#include "Units/host/BrivoPlugIntf.h"
#include "platform/win/PICriticalSection.h"

class TVoiceCallbackListenerIf {
public:
    virtual ~TVoiceCallbackListenerIf() = default;
    // Called with the voice's lock held. A listener may remove itself from inside on this
    // thread; waiting there for another thread that adds or removes listeners deadlocks.
    virtual void Notify(int32_t Reason) = 0;
};

class TVoiceCallbackIf {
public:
    explicit TVoiceCallbackIf(PVoiceParams SetLevels);
    // Tells the listeners 0 first; they are not freed.
    virtual ~TVoiceCallbackIf();
    TVoiceCallbackIf(const TVoiceCallbackIf&) = delete;
    TVoiceCallbackIf& operator=(const TVoiceCallbackIf&) = delete;

    // Answered by the owner from its voice.
    virtual int32_t GetLength() = 0;
    virtual int32_t GetColor() = 0;
    virtual float GetVelocity() = 0;
    virtual float GetReleaseVelocity() = 0;
    virtual float GetReleaseTime() = 0;
    virtual void SetLinkVelocity(bool NewValue) = 0;
    virtual TVoiceInfo GetInfo() = 0;
    virtual int32_t GetHostMidiPitch();
    // Listed once however often added; both answer the number of listeners then.
    virtual int32_t AddListener(TVoiceCallbackListenerIf* Listener);
    virtual int32_t RemoveListener(TVoiceCallbackListenerIf* Listener, bool IsDestroying);

    // Every listener in the order they were added.
    void NotifyListeners(int32_t Reason);

    TPICriticalSection Lock;
    std::vector<TVoiceCallbackListenerIf*> Listeners; // not owned; under Lock
    PVoiceParams Levels;
};
