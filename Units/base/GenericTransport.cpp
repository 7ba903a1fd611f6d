/*
 * Gets two message numbers by registering their texts during initialization.
 */
#include "Units/base/GenericTransport.h"

#include "platform/win/RegisteredMessages.h"

const UINT TransportMsg = RegisterWindowMessage(u"Velvona transport");
const UINT AutomationMsg = RegisterWindowMessage(u"Velvona automation");
