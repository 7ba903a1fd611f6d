/*
 * Defines the one shared program folder string, which starts out empty.
 */
#include "Units/base/ProgramPaths.h"

std::u16string ProgramFolder;
