/*
 * Both reports run the calling thread's own callback before they return; without one they do
 * nothing, and the text is stored first so that the callback can read it.
 */
#include "Units/base/AllTools_Progress.h"

thread_local TThreadProgressCallback ThreadProgressCallback;
thread_local std::string ThreadProgressText;

void ReportThreadProgress(void* Obj, int64_t Pos, int64_t Total)
{
    if (ThreadProgressCallback)
        ThreadProgressCallback(Obj, Pos, Total);
}

void ReportThreadProgressText(void* Obj, const std::string& Text, int64_t Pos, int64_t Total)
{
    if (!ThreadProgressCallback)
        return;
    ThreadProgressText = Text;
    ThreadProgressCallback(Obj, Pos, Total);
}
