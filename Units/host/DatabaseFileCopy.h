#pragma once
// Copies of plugin database files: one file over another through a temporary file, and a whole
// folder tree into another, silently, as the scanner fills the database with them.
#include <string>

// Target keeps its old content until the copy is complete; false when Source cannot be read
// or Target not written (errno set).
bool CopyFileThroughTemp(const std::u16string& Source, const std::u16string& Target);
// Every file and folder below Source, into Target (made when missing), over files of the same
// names. Links to folders are not entered; what cannot be copied is left out.
void CopyFolderContents(const std::u16string& Source, const std::u16string& Target);
