#pragma once
// Writing whole files: every byte of a buffer, and saves that never leave the target half written.
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

bool WriteAllBytes(int Fd, const void* Data, size_t Size); // false (errno set) when a write fails

// Saves Path through a temporary file beside it: Write fills the open descriptor (false, errno
// set, on failure); the temporary is synced, closed and renamed over the target, then the folder
// is synced. The old file stays until the new one is complete, and keeps its permissions; a new
// file gets NewFileMode. On failure the temporary is removed, the target is untouched and false
// is returned with errno from the first failing call. An exception from Write removes the
// temporary and passes on with errno as Write left it.
bool SaveFileThroughTemp(const std::string& Path, const std::function<bool(int Fd)>& Write,
                         mode_t NewFileMode = 0644);
bool SaveFileThroughTemp(const std::string& Path, const void* Data, size_t Size, mode_t NewFileMode = 0644);

// Which step of a failed save went wrong: writing the temporary file, or putting it in place.
enum class TSaveFailure { None, Write, Replace };
bool SaveFileThroughTemp(const std::string& Path, const void* Data, size_t Size, TSaveFailure& Failure,
                         mode_t NewFileMode = 0644);

// For a file that other code writes over a long time (a render): ReserveTempFileBeside creates
// an empty file of a fresh name beside Path for it ("" with errno set when it cannot); once that
// file is complete, PutTempFileInPlace syncs it and renames it over Path as a save does (false
// with errno set on failure, the temporary then removed and Path untouched).
std::string ReserveTempFileBeside(const std::string& Path);
bool PutTempFileInPlace(const std::string& Temp, const std::string& Path, mode_t NewFileMode = 0644);
