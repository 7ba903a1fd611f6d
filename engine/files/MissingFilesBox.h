#pragma once
// The question after a project load that missed files: whether to look for them in the online
// content library. Lists the first ten names.
#include <cstdint>
#include <string>
#include <vector>

class TProjectFinishLinks;

std::u16string MissingFilesText(const std::vector<std::u16string>& Names);
// Nothing for no names; Yes hands the names to the library search.
void AskForMissingFiles(const std::vector<std::u16string>& Names, TProjectFinishLinks& Links);
