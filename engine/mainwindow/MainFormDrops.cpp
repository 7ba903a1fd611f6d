// Files dropped on the main window: onto the audio editor's button, or opened as a project.
#include "engine/mainwindow/MainForm.h"

#include "Units/base/FileFolderTools.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/AudioEditorHandOff.h"
#include "platform/win/DragDrop.h"

namespace {

// Settles the drop effect while the drag is still under way and hands the files over only on the
// drop, with the screen point turned into the form's client coordinates.
class TMainDropTarget : public IDropTarget {
public:
    explicit TMainDropTarget(TTamborelMainForm& Form) : FForm(Form) {}

    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD& Effect) override { return Over(Effect); }
    HRESULT DragOver(DWORD, TPoint, DWORD& Effect) override { return Over(Effect); }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint At, DWORD& Effect) override
    {
        // Effect comes in as the set the source allows; Over must narrow it to one first, because
        // DropFiles compares it with DROPEFFECT_MOVE.
        Over(Effect);
        if (!FForm.DropFiles(Data.Files, FForm.ScreenToClient(At), Effect))
            Effect = DROPEFFECT_NONE;
        return S_OK;
    }

private:
    // A copy where the source allows one; a move only when that is all it offers.
    static HRESULT Over(DWORD& Effect)
    {
        // Copy and move offered together give copy; neither gives 0, which refuses the drop.
        Effect = (Effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : Effect & DROPEFFECT_MOVE;
        return S_OK;
    }

    TTamborelMainForm& FForm;
};

// At is in Origin's client coordinates. The right and bottom edges lie outside: a control 20 wide
// takes X from 0 to 19.
bool PointOn(TControl& Control, TControl& Origin, TPoint At)
{
    if (!Control.Visible() || !Control.Parent() || !Control.Parent()->Visible())
        return false;
    const TPoint P = Control.ScreenToClient(Origin.ClientToScreen(At));
    return P.X >= 0 && P.Y >= 0 && P.X < Control.Width() && P.Y < Control.Height();
}

} // namespace

void TTamborelMainForm::CreateWnd()
{
    TVectorForm::CreateWnd();
    // Registration needs the window handle, so it follows the base call.
    FDropTarget = std::make_shared<TMainDropTarget>(*this);
    RegisterDragDrop(Handle(), FDropTarget);
}

bool TTamborelMainForm::DropFiles(const std::vector<std::u16string>& Files, TPoint DropPoint, uint32_t Effect)
{
    if (Files.empty() || !EngineObjects)
        return false;
    // Only the first file is used; the rest are ignored.
    const std::u16string& File = Files.front();
    if (EditAudioBtn && PointOn(*EditAudioBtn, *this, DropPoint)) {
        const int32_t Taken = OpenInAudioEditor(EngineObjects->SampleWork(), false, File, -1, u"AudioEditorTrack.bst",
                                                u"Soreth");
        // The source file goes only after a result of 1 on a move; a copy leaves it in place.
        if (Taken == 1 && Effect == DROPEFFECT_MOVE)
            RecycleFile(File);
        EditAudioBtn->Flash(true);
        return true;
    }
    return BrivoInstanceW && BrivoInstanceW->OpenProject(File.c_str(), 1) != 0;
}
