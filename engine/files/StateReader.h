#pragma once
// Rebuilds the song model from one tagged-event stream: checks the header against the format
// the caller expects, walks the events, stops on data it cannot trust and finishes by format.
// A project stopped by damage or declined becomes the empty project.
#include <cstdint>
#include <string>

#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateModel.h"

class TStream;

constexpr int32_t StateLoadOK = 0;           // read, possibly stopped early (LastLoadError)
constexpr int32_t StateNotAStream = 2;
constexpr int32_t StateLoadException = 3;    // LoadStateFile only
constexpr int32_t StatePluginMissing = 4;
constexpr int32_t StateFormatMismatch = 5;

// Of the last stream read: its header's format word, its version, its PPQ and why it stopped
// early (0, or the load errors of TStateReadContext).
extern int32_t LastStateFormat;
extern int32_t LoadedVersion;
extern int32_t FilePPQ;
extern int32_t LastLoadError;
// Set while events are read: values set meanwhile make no undo steps or recordings.
extern bool StateLoading;

// The project that replaces a damaged one: "Data/System/Empty.vnp" of the program folder.
std::u16string EmptyProjectFileName();

int32_t LoadStateFromStream(TStream& Stream, TStreamFormat Format, const TStateTarget& Target, TStateModel& Model);
// 3 on any exception.
int32_t LoadStateFile(const std::u16string& FileName, TStreamFormat Format, const TStateTarget& Target,
                      TStateModel& Model);
// Whether the stream's header is one of Format (LastStateFormat set when it has a header).
bool CheckStateHeader(TStream& Stream, TStreamFormat Format);
bool IsStateFileOfFormat(const std::u16string& FileName, TStreamFormat Format);
