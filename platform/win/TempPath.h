#pragma once
// The user's own temporary folder, and folders only this user can enter.
#include <string>

// $TMPDIR when it is an absolute path, else a folder of this user's under /tmp (else under
// VelvonaHome() when /tmp holds someone else's of that name); with a trailing "/".
std::string GetTempPath();
// Makes Folder with mode 0700 when missing; true when it is a folder of this user's that nobody
// else can enter (a link to one does not count).
bool MakePrivateFolder(const std::string& Folder);
