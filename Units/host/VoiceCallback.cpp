/*
 * Keeps the listeners of one voice and calls them in turn. Adding, removing and notifying share
 * one lock, which the same thread must be able to enter again, since a listener may remove itself
 * while being told.
 */
#include "Units/host/VoiceCallback.h"

#include <algorithm>

TVoiceCallbackIf::TVoiceCallbackIf(PVoiceParams SetLevels) : Levels(SetLevels) {}

// The derived part is already gone here, so a listener must not call the pure virtual getters.
TVoiceCallbackIf::~TVoiceCallbackIf() { NotifyListeners(0); }

int32_t TVoiceCallbackIf::GetHostMidiPitch() { return 0; }

int32_t TVoiceCallbackIf::AddListener(TVoiceCallbackListenerIf* Listener)
{
    TPICriticalSectionLock Held(Lock);
    if (std::find(Listeners.begin(), Listeners.end(), Listener) == Listeners.end())
        Listeners.push_back(Listener);
    return int32_t(Listeners.size());
}

int32_t TVoiceCallbackIf::RemoveListener(TVoiceCallbackListenerIf* Listener, bool)
{
    TPICriticalSectionLock Held(Lock);
    const auto At = std::find(Listeners.begin(), Listeners.end(), Listener);
    if (At != Listeners.end())
        Listeners.erase(At);
    return int32_t(Listeners.size());
}

void TVoiceCallbackIf::NotifyListeners(int32_t Reason)
{
    TPICriticalSectionLock Held(Lock);
    // By index: a listener told that the voice goes may remove itself from inside Notify.
    for (size_t I = 0; I < Listeners.size();) {
        TVoiceCallbackListenerIf* Listener = Listeners[I];
        Listener->Notify(Reason);
        // With A and B listed, A removing itself moves B to index 0, so the index must stay.
        if (I < Listeners.size() && Listeners[I] == Listener)
            ++I;
    }
}
