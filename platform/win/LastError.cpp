#include "platform/win/LastError.h"

namespace {
thread_local DWORD GLastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return GLastError;
}

void SetLastError(DWORD Code)
{
    GLastError = Code;
}
