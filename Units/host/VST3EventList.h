#pragma once
// The note events handed to a VST3 processor, or taken from it, for one block. The room is
// reserved when the list is made, so the audio thread never allocates: an event past it is
// refused.
#include <cstdint>
#include <vector>

#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3ProcessIntf.h"

class TVST3EventList : public TVST3HostObject<IEventList> {
public:
    explicit TVST3EventList(size_t Room);

    tresult queryInterface(const TUID iid, void** obj) override;
    int32_t getEventCount() override { return int32_t(Events.size()); }
    tresult getEvent(int32_t index, Event& e) override;
    tresult addEvent(Event& e) override;
    void Clear() { Events.clear(); }

private:
    std::vector<Event> Events;
};
