#pragma once
// The progress report of long operations: whoever runs one on a thread installs that thread's
// callback; the operation reports through it and may leave a progress text (8-bit) for it.
#include <cstdint>
#include <functional>
#include <string>

using TThreadProgressCallback = std::function<void(void* Obj, int64_t Pos, int64_t Total)>;

extern thread_local TThreadProgressCallback ThreadProgressCallback;
extern thread_local std::string ThreadProgressText;

void ReportThreadProgress(void* Obj, int64_t Pos, int64_t Total);
// Sets the text and reports, when the thread has a callback.
void ReportThreadProgressText(void* Obj, const std::string& Text, int64_t Pos, int64_t Total);
