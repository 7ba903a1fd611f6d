#pragma once
// The window messages by which outside programs drive the transport and the automation;
// the main window handles both.
#include "platform/win/WinTypes.h"

extern const UINT TransportMsg;  // "Velvona transport"
extern const UINT AutomationMsg; // "Velvona automation"
