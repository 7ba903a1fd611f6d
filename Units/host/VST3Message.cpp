/*
 * Creates the attribute list together with the message and drops the message's own reference to it
 * in the destructor.
 */
#include "Units/host/VST3Message.h"

#include "Units/host/VST3AttributeList.h"

TVST3Message::TVST3Message() : TVST3HostObject(1), Attributes(new TVST3AttributeList) {}

TVST3Message::~TVST3Message() { Attributes->release(); }

tresult TVST3Message::queryInterface(const TUID iid, void** obj) { return AnswerOwnInterface(iid, IID_IMessage, obj); }

IAttributeList* TVST3Message::getAttributes() { return Attributes; }
