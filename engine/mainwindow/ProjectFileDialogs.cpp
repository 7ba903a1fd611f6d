/*
 * Holds the one installed dialog handler, with a cancelling default behind it, and the filter
 * texts and extensions the dialogs work with.
 */
#include "engine/mainwindow/ProjectFileDialogs.h"

namespace {
TProjectFileDialogs DefaultDialogs;
TProjectFileDialogs* Installed = nullptr;
} // namespace

// Only the pointer is kept: the caller owns Dialogs and must install nullptr before destroying it.
void InstallProjectFileDialogs(TProjectFileDialogs* Dialogs) { Installed = Dialogs; }

TProjectFileDialogs& ProjectFileDialogs() { return Installed ? *Installed : DefaultDialogs; }

const char16_t* const ProjectSaveFilter =
    u"Tamborel файл (*.vnp)|*.vnp|Луп и файлы в ZIP-архив (*.zip)|*.zip|Microsoft wave файл (*.wav)|*.wav|"
    u"MPEG 3 аудио файл (*.mp3)|*.mp3|Ogg Vorbis аудио файл (*.ogg)|*.ogg|FLAC аудио файл (*.flac)|*.flac|"
    u"MIDI файл (*.mid)|*.mid";

const char16_t* const ProjectOpenFilter =
    u"Project files (*.vnp)|*.vnp|Zipped songs (*.zip)|*.zip|MIDI files (*.mid)|*.mid|"
    u"Mobile projects (*.vnm)|*.vnm|Groove files (*.dqg)|*.dqg|"
    u"All supported files|*.vnp;*.zip;*.mid;*.vnm;*.dqg";

std::u16string SaveFilterExtension(int32_t FilterIndex)
{
    // Same order as ProjectSaveFilter: index 3 reads entry 2, ".wav". An index such as 0 or 8
    // gives ".vnp".
    static const char16_t* const Extensions[] = {u".vnp", u".zip", u".wav", u".mp3", u".ogg", u".flac", u".mid"};
    return FilterIndex >= 1 && FilterIndex <= 7 ? Extensions[FilterIndex - 1] : u".vnp";
}
