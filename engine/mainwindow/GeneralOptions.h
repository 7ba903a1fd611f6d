#pragma once
// The general option group: the main window's, browser's, channel rack's and mixer's switches
// kept in the settings by name tables, read at the start (and applied) and written at the
// close; and the record button's hint listing what recording takes. GUI thread only.
#include <cstdint>
#include <string>

class TQuickRegIniFile;
class TTamborelMainForm;
struct TAppSettings;

// Reading (Write false) takes each variable's value as its default.
void TransferGeneralSettings(TTamborelMainForm& Main, TAppSettings& Settings, TQuickRegIniFile& Ini, bool Write);

// "|^?169^^d^^R ^Record", with the names of RecordFilter's bits in brackets when any is set.
std::u16string RecordButtonHint(int32_t RecordFilter);
void UpdateRecordButtonHint(TTamborelMainForm& Main);
