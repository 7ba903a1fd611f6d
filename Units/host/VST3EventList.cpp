/*
 * Stores a block's events in the order they are added, up to the reserved room.
 */
#include "Units/host/VST3EventList.h"

TVST3EventList::TVST3EventList(size_t Room) : TVST3HostObject(1) { Events.reserve(Room); }

tresult TVST3EventList::queryInterface(const TUID iid, void** obj) { return AnswerOwnInterface(iid, IID_IEventList, obj); }

tresult TVST3EventList::getEvent(int32_t index, Event& e)
{
    if (index < 0 || index >= getEventCount()) {
        e = {};
        return kResultFalse;
    }
    e = Events[size_t(index)];
    return kResultOk;
}

tresult TVST3EventList::addEvent(Event& e)
{
    // At full capacity push_back would reallocate, so the event is refused instead.
    if (Events.size() == Events.capacity())
        return kResultFalse;
    Events.push_back(e);
    return kResultOk;
}
