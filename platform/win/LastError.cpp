/*
 * Keeps one error code per thread, so threads do not overwrite each other's.
 */
#include "platform/win/LastError.h"

namespace {
thread_local LSTATUS GLastError = ERROR_SUCCESS;
}

LSTATUS GetLastError()
{
    return GLastError;
}

void SetLastError(LSTATUS Code)
{
    GLastError = Code;
}
