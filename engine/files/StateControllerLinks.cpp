#include "engine/files/StateControllerLinks.h"

void TStateControllerLinks::ClearRemoteControlLists()
{
    for (auto& List : FLists)
        List.clear();
}
