#pragma once
// Starting the plugin manager program for a verifying scan: its arguments, the command-line
// text they stand for, and the start itself (no shell, nothing of ours inherited; not waited
// for, but reaped when it ends).
#include <string>
#include <vector>

std::u16string RackwiseProgramFile(const std::u16string& ProgramFolder);

// "-vnpath", the program folder (its trailing "/" kept), then "-deepscan" when Deep, then
// "-vstpath" and VSTFolder when that folder exists.
std::vector<std::u16string> RackwiseArguments(const std::u16string& ProgramFolder, bool Deep,
                                              const std::u16string& VSTFolder);
// The same as one text: each argument after a blank, the folders in double quotation marks.
std::u16string BuildRackwiseCommandLine(const std::u16string& ProgramFolder, bool Deep,
                                        const std::u16string& VSTFolder);

// Starts the program of ProgramFolder for a deep scan; nothing when it is not there.
void LaunchRackwise(const std::u16string& ProgramFolder);
