/*
 * Offers the one built-in callback driver: the list names its id, and the factory turns that same
 * id into a new driver object, or null for another id.
 */
#include "platform/audio/ASIODriver.h"
#include "platform/audio/JackASIODriver.h"

// Ours alone; no other program hands out this id.
const TGUID JackASIODriverID = {0x7a3c51e2, 0x4b19, 0x4d6e, {0x9f, 0x20, 0x5c, 0x81, 0x0d, 0x3a, 0xe7, 0x46}};

void ListAsioDrivers(TAsioDriverList& List)
{
    List.clear();
    List.push_back({JackASIODriverID, "JACK", "libjack.so.0"});
}

std::unique_ptr<TASIODriver> CreateASIODriver(const TGUID& Id)
{
    if (Id == JackASIODriverID)
        return std::make_unique<TJackASIODriver>();
    return nullptr;
}
