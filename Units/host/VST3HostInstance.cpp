/*
 * Tells the plugin the host's name and makes its messages, while interface queries go to the
 * plugin object.
 */
#include "Units/host/VST3HostInstance.h"

#include <algorithm>

#include "Units/host/VST3Message.h"
#include "Units/host/VST3Plugin.h"
#include "platform/win/CodePage.h"

tresult TVST3HostInstance::queryInterface(const TUID iid, void** obj) { return Plugin->QueryInterface(iid, obj); }

tresult TVST3HostInstance::getName(String128 name)
{
    const std::u16string Text = AnsiToUnicode(VST3HostName);
    // At most 127 characters are copied, which leaves the last of the 128 for the zero.
    const size_t Count = std::min<size_t>(Text.size(), 127);
    std::copy_n(Text.data(), Count, name);
    name[Count] = 0;
    return kResultOk;
}

tresult TVST3HostInstance::createInstance(TUID, TUID iid, void** obj)
{
    *obj = nullptr;
    if (TUIDToGUID(iid) != IID_IMessage)
        return kResultFalse;
    auto* Message = new TVST3Message;
    // The count goes from 1 to 2 here and back to 1 at the release.
    Message->queryInterface(iid, obj);
    Message->release();
    return kResultOk;
}
