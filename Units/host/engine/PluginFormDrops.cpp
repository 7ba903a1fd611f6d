// Files dropped on the plugin window: the window takes them itself, docked or not.
#include "Units/host/engine/PluginForm.h"

#include "engine/channels/PublicChannel.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/DragDrop.h"

namespace {

// Takes files dropped on the plugin window and hands them to the channel or effect slot it edits.
// CreateWnd registers this target for the window handle; while a drag hovers, it offers a copy
// only if a plugin is bound, and a drop goes on to the form. DropFiles then uses the first file of
// the list and ignores the rest.
class TPluginFormDropTarget : public IDropTarget {
public:
    explicit TPluginFormDropTarget(TPluginForm& Form) : FForm(Form) {}

    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD& Effect) override { return Over(Effect); }
    HRESULT DragOver(DWORD, TPoint, DWORD& Effect) override { return Over(Effect); }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint At, DWORD& Effect) override
    {
        Effect = FForm.DropDraggedFiles(Data, At);
        return S_OK;
    }

private:
    HRESULT Over(DWORD& Effect)
    {
        // Masking keeps to what the source allows: copy and move (3) gives copy (1), move alone
        // (2) gives 0, no drop.
        Effect = FForm.Plugin ? Effect & DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

    TPluginForm& FForm;
};

} // namespace

void TPluginForm::CreateWnd()
{
    TChildVectorForm::CreateWnd();
    // Registration belongs to the handle, so a recreated window registers again with a new target.
    RegisterDragDrop(Handle(), std::make_shared<TPluginFormDropTarget>(*this));
}

void TPluginForm::RevokeDropTarget()
{
    if (HandleAllocated())
        RevokeDragDrop(Handle());
}

bool TPluginForm::DropFiles(TStringList& FileList, TPoint, int32_t&)
{
    if (!Plugin || FileList.Count() == 0)
        return false;
    const std::u16string FileName = FileList.Strings(0);
    if (TPublicChannel* C = Channel()) {
        // A file that is the channel's sample already is not loaded again, yet the drop counts as
        // taken.
        if (!FLinks.IsChannelSample(*C, FileName))
            FLinks.LoadChannelSample(*C, FileName, DroppedSampleFlags);
        return true;
    }
    TExPlugin* S = Slot();
    if (!S || !S->IsValid())
        return false;
    if (SameText(ExtractFileExt(FileName), u".BST"))
        S->SetPreset_Name(DroppedPresetNum, FileName, u"");
    else if (S->IsNative()) {
        // The plugin receives a pointer into this local string, which dies at the end of the
        // block.
        const std::string Name = UnicodeToAnsi(FileName);
        S->BrivoPlug->Dispatcher(PlugMsg_FileChosen, 0, reinterpret_cast<intptr_t>(Name.c_str()));
    }
    return true;
}
