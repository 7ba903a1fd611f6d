#pragma once
// Saves a state stream to a file. The stream is built in memory and goes out through a
// temporary file that an atomic rename puts in place, so the old file stays whole until the
// new one is complete.
#include <cstdint>
#include <string>

#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateModel.h"

constexpr int32_t StateSaveException = 3;
constexpr int32_t StateSaveNotReplaced = 6;

// With KeepBackup (the temporary-file option): an old file is first copied into the backup
// folder; a writer result other than 0 leaves the file alone and puts the bytes beside it,
// under its name with "~" appended. Result 0, the writer's result, 3 when the bytes could not
// be written, or 6 (with KeepBackup) when they could not replace the file.
int32_t SaveStateFile(const std::u16string& FileName, TStreamFormat Format, const TStateTarget& Target,
                      bool KeepBackup, TStateModel& Model);
