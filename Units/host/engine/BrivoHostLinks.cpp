/*
 * Joins the program folder and Folder as they stand, adding no separator.
 */
#include "Units/host/engine/BrivoHostLinks.h"

#include "Units/base/ProgramPaths.h"

std::u16string TBrivoHostLinks::StateFileFolder(const std::u16string& Folder) { return ProgramFolder + Folder; }
