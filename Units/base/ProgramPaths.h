#pragma once
// Folders fixed by the program's start-up.
#include <string>

// The folder of the engine library, with a trailing delimiter; empty until start-up sets it.
extern std::u16string ProgramFolder;
