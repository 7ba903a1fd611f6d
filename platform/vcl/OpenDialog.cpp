/*
 * Runs the file chooser for the open and save dialogs. The dialog's properties are copied into a
 * session on the stack, the chooser's callbacks lead back to the dialog's events while it is up,
 * and the outcome is copied out afterwards.
 */
#include "platform/vcl/OpenDialog.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/FileChooser.h"

namespace {

// The folder and name a proposed file name stands for: a name with a folder starts there.
void SplitProposal(const std::u16string& FileName, const std::u16string& InitialDir, TFileChooserSession& Session)
{
    // The last separator of either kind splits the text. "/a.txt" has it at 0, where the part
    // before it would be empty, so the folder becomes "/" and the name "a.txt".
    const size_t Slash = FileName.find_last_of(u"/\\");
    if (Slash == std::u16string::npos) {
        Session.Folder = InitialDir;
        Session.Name = FileName;
        return;
    }
    Session.Folder = Slash == 0 ? u"/" : FileName.substr(0, Slash);
    Session.Name = FileName.substr(Slash + 1);
}

std::u16string WithDefaultExt(const std::u16string& Path, const std::u16string& DefaultExt)
{
    if (DefaultExt.empty() || !ExtractFileExt(Path).empty())
        return Path;
    return Path + u"." + DefaultExt;
}

} // namespace

bool TOpenDialog::DoExecute(bool Save)
{
    TFileChooserSession Session;
    Session.Save = Save;
    Session.Title = Title;
    Session.Filters = SplitFileFilter(Filter);
    Session.FilterIndex = FilterIndex;
    Session.Flags = (Options & ofOverwritePrompt ? fcOverwritePrompt : 0) |
                    (Options & ofAllowMultiSelect ? fcMultiSelect : 0) |
                    (Options & ofFileMustExist ? fcFileMustExist : 0);
    SplitProposal(FileName, InitialDir, Session);
    Session.OnShow = [this, &Session] {
        // DoShow comes first because a subclass makes its row there, and Row() would otherwise
        // have nothing to hand over.
        DoShow();
        Session.Row = Row();
    };
    Session.OnFolderChange = [this] { DoFolderChange(); };
    Session.OnTypeChange = [this] {
        FilterIndex = FChooser->FilterIndex;
        DoTypeChange();
    };
    // Set before the chooser runs, since the type-change callback reads FChooser, and cleared only
    // after DoClose so that close handlers can still reach the session.
    FChooser = &Session;
    const bool Accepted = TaskModalDialog([&Session] { return RunFileChooser(Session); });
    DoClose();
    FChooser = nullptr;
    // The filter choice is kept even after a cancel, while FileName and Files change only on
    // acceptance.
    FilterIndex = Session.FilterIndex;
    if (!Accepted || Session.Chosen.empty())
        return false;
    Files.clear();
    for (const std::u16string& Path : Session.Chosen)
        Files.push_back(Save ? WithDefaultExt(Path, DefaultExt) : Path);
    FileName = Files.front();
    return true;
}
