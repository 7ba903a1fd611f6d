#pragma once
// The name the desktop shows for a file or folder (GIO's display name); "/" for the root,
// empty when GIO knows none (the path is missing).
#include <string>

std::u16string ShellDisplayName(const std::u16string& Path);
