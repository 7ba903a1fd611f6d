#pragma once
// A message between a plugin's component and controller, made by the host on request: an ID
// and the attribute list it owns.
#include <string>

#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3HostIntf.h"

class TVST3AttributeList;

class TVST3Message : public TVST3HostObject<IMessage> {
public:
    TVST3Message();
    ~TVST3Message() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    FIDString getMessageID() override { return ID.c_str(); }
    void setMessageID(FIDString id) override { ID = id ? id : ""; }
    // No reference is added: the list lives as long as the message.
    IAttributeList* getAttributes() override;

private:
    std::string ID;
    TVST3AttributeList* Attributes;
};
