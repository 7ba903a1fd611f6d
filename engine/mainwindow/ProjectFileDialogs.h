#pragma once
// The main window's open and save dialogs as the project commands use them: a file name, an
// initial folder, a filter index (1-based, as the dialogs count) and the default extension;
// Execute answers whether the user confirmed. The installed file dialogs stand behind them;
// with none installed every dialog is cancelled.
#include <cstdint>
#include <string>

struct TProjectFileDialog {
    std::u16string FileName;
    std::u16string InitialDir;
    int32_t FilterIndex = 1;
    std::u16string DefaultExt;
};

class TProjectFileDialogs {
public:
    virtual ~TProjectFileDialogs() = default;
    virtual bool ExecuteOpen(TProjectFileDialog&) { return false; }
    virtual bool ExecuteSave(TProjectFileDialog&) { return false; }
};

// nullptr: the cancelling default again.
void InstallProjectFileDialogs(TProjectFileDialogs* Dialogs);
TProjectFileDialogs& ProjectFileDialogs();

// The save dialog's filter, in its index order: 1 project, 2 zipped project, 3 WAV, 4 MP3,
// 5 Ogg, 6 FLAC, 7 MIDI.
extern const char16_t* const ProjectSaveFilter;
// The extension (with its dot) a save filter index gives a name without one.
std::u16string SaveFilterExtension(int32_t FilterIndex);
// The open dialog's: project, zipped song, MIDI, mobile-edition, groove, all supported files.
extern const char16_t* const ProjectOpenFilter;
constexpr int32_t OpenFilterAllSupported = 6;
