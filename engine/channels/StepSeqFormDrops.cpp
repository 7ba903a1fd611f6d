// Files dragged over and dropped on the rack: onto a row, between rows, or onto a step.
#include "engine/channels/StepSeqForm.h"

#include <algorithm>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/QuickControls.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/DragDrop.h"

namespace {

// Presets and scores only land on the rack; they set no step.
bool SetsNoStep(const std::u16string& FileName)
{
    // Upper case makes the match ignore case, and the extension keeps its dot: "Song.mid" gives
    // ".MID" and so returns true.
    const std::u16string Ext = UpperCase(ExtractFileExt(FileName));
    return Ext == u".BPR" || Ext == u".BSC" || Ext == u".MID";
}

// Passes drag events on to the form. It keeps a plain reference to the form, which therefore
// revokes the target in its destructor.
class TRackDropTarget : public IDropTarget {
public:
    explicit TRackDropTarget(TStepSeqForm& Form) : FForm(Form) {}

    HRESULT DragEnter(const TDragData&, DWORD, TPoint At, DWORD& Effect) override { return Over(At, Effect); }
    HRESULT DragOver(DWORD, TPoint At, DWORD& Effect) override { return Over(At, Effect); }
    HRESULT DragLeave() override
    {
        // A point outside the rows, so CheckDragOver finds no target and clears the highlight.
        FForm.CheckDragOver({-1, -1});
        return S_OK;
    }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint At, DWORD& Effect) override
    {
        // The point goes on in screen coordinates here, whereas Over converts it to the form's.
        Effect = FForm.DropDraggedFiles(Data, At);
        return S_OK;
    }

private:
    HRESULT Over(TPoint At, DWORD& Effect)
    {
        FForm.CheckDragOver(FForm.ScreenToClient(At));
        // Keeps copy only if the source offers it; otherwise the effect becomes none.
        Effect &= DROPEFFECT_COPY;
        return S_OK;
    }

    TStepSeqForm& FForm;
};

} // namespace

void TStepSeqForm::RegisterDropTarget()
{
    FDropTarget = std::make_shared<TRackDropTarget>(*this);
    RegisterDragDrop(Handle(), FDropTarget);
}

void TStepSeqForm::CreateWnd()
{
    // The base call creates the handle that registration needs. Registration belongs to that
    // handle, so it is repeated whenever the window is created anew.
    TChildVectorForm::CreateWnd();
    RegisterDropTarget();
}

// Returns false outside the rows. Otherwise FirstChan is 1 for a hit on row ChanNum and 0 for an
// insertion before it. With a button at 60, height 30 and Edge 3, y 61 inserts before the row, 63
// to 86 hit it, and 87 goes on to the next row.
bool TStepSeqForm::CheckChannelAt(TPoint DropPoint, int32_t& ChanNum, int32_t& FirstChan, bool DoDrop)
{
    const TPoint P = MapClientPoint(*BackWP, *this, DropPoint);
    const TRect Client = BackWP->GetClientRect();
    if (P.X < Client.Left || P.Y < Client.Top || P.X >= Client.Right || P.Y >= Client.Bottom)
        return false;
    const TChanList& Shown = FModel.Rack.FilteredChanList;
    const int32_t Edge = Scaled(3);
    FirstChan = 0;
    // The answer if no row matches: just after the last shown channel, or the end of the full list
    // when the filter shows none.
    ChanNum = Shown.Count() > 0 ? Shown.GetChannel(Shown.Count() - 1)->ChanIndex + 1 : FModel.Rack.ChanList.Count();
    for (int32_t I = 0; I < Shown.Count(); ++I) {
        TPublicChannel& C = *Shown.GetChannel(I);
        TRackRow* Row = RowOf(C);
        if (!Row || !Row->SetBtn->Visible())
            continue;
        const TControl& Btn = *Row->SetBtn;
        // For zipped channels x counts too: a point right of the button belongs to a later one.
        if (P.Y >= Btn.Top() + Btn.Height() - Edge || (C.Zipped && P.X >= Btn.Left() + Btn.Width()))
            continue;
        ChanNum = C.ChanIndex;
        FirstChan = P.Y < Btn.Top() + Edge || (C.Zipped && P.X < Btn.Left()) ? 0 : 1;
        TSSGrid& Grid = *Row->Grid;
        // A step is clicked only on a real drop onto a row; merely dragging over the grid must not
        // change it.
        if (DoDrop && FirstChan == 1 && FModel.Rack.StepView.InteractiveSteps && Grid.Visible() &&
            P.X >= Grid.Left() && P.X < Grid.Left() + Grid.Width())
            Grid.ClickStep(P.X - Grid.Left());
        break;
    }
    return true;
}

void TStepSeqForm::CheckDragOver(TPoint DragPoint)
{
    int32_t ChanNum = -1, FirstChan = 0;
    const bool Inside = CheckChannelAt(DragPoint, ChanNum, FirstChan, false);
    const int32_t Target = Inside && FirstChan > 0 ? ChanNum : -1;
    // Drag events keep coming while the mouse moves; an unchanged target needs no work.
    if (Target == DragInsertChanNum)
        return;
    const TChanList& List = FModel.Rack.ChanList;
    for (int32_t Chan : {DragInsertChanNum, Target})
        if (Chan >= 0 && Chan < List.Count())
            if (TRackRow* Row = RowOf(*List.GetChannel(Chan)))
                Row->SetBtn->SetHovered(Chan == Target);
    DragInsertChanNum = Target;
}

bool TStepSeqForm::DropFiles(TStringList& FileList, TPoint DropPoint, int32_t& Effect)
{
    TChildVectorForm::DropFiles(FileList, DropPoint, Effect);
    if (FileList.Count() == 0)
        return false;
    // Clears the highlight before channels are inserted, since the stored target is an index that
    // insertion can shift.
    CheckDragOver({-1, -1});
    const bool DoDrop = !SetsNoStep(FileList.Strings(0));
    int32_t ChanNum = 0, FirstChan = 0;
    if (!CheckChannelAt(DropPoint, ChanNum, FirstChan, DoDrop))
        return FModel.Main.DropFiles(FileList, ClientToScreen(DropPoint));
    TChannelRack& Rack = FModel.Rack;
    FModel.Main.AutoSaveProject();
    ForceActive();
    // A row that is hit takes the first file itself. Three files on row 4 insert two channels at
    // 5; dropped before row 4, they insert three at 4. Either way the files load from ChanNum on.
    for (int32_t I = FirstChan; I < FileList.Count(); ++I)
        InsertChannel(Rack, ChanNum + FirstChan, false);
    if (ChanNum < Rack.ChanList.Count())
        SelectOnly(*Rack.ChanList.GetChannel(ChanNum));
    std::vector<std::u16string> Files;
    for (int32_t I = 0; I < FileList.Count(); ++I)
        Files.push_back(FileList.Strings(I));
    if (Rack.SampleWork)
        LoadFilesIntoChannels(*Rack.SampleWork, ChanNum, Files, LS_Dropped);
    RearrangeChannels(false);
    Effect = DROPEFFECT_COPY;
    return true;
}
