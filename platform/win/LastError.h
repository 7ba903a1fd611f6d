#pragma once
// The calling thread's code (ErrorCodes.h) of why its last call that sets one failed;
// ERROR_SUCCESS when it did not.
#include "platform/win/ErrorCodes.h"

LSTATUS GetLastError();
void SetLastError(LSTATUS Code);
