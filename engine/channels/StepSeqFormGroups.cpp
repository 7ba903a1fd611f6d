// The rack's filter groups: selector, names kept sorted, deletion and the name prompt.
#include "engine/channels/StepSeqForm.h"

#include <algorithm>

#include "Units/base/MessageBoxHook.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/EditName.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickPopup.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepLinks.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t FirstGroupItem = 2; // after "Все" and the separator

std::u16string UpperName(const std::u16string& S) { return UpperCase(S); }

} // namespace

std::u16string TStepSeqForm::GetChanFilterName(int32_t N) const
{
    const auto& Names = FModel.Rack.FilterGroups.Names;
    // An index out of range, -1 included, reads as the entry for all channels.
    if (N < 0 || N >= int32_t(Names.size()))
        return u"Все";
    return Names[size_t(N)];
}

// Ignores case and returns the first match, or -1 if there is none.
int32_t TStepSeqForm::FindChanFilter(const std::u16string& Name) const
{
    const auto& Names = FModel.Rack.FilterGroups.Names;
    const std::u16string Wanted = UpperName(Name);
    for (size_t I = 0; I < Names.size(); ++I)
        if (UpperName(Names[I]) == Wanted)
            return int32_t(I);
    return -1;
}

void TStepSeqForm::RefreshFilterItems()
{
    TStringList Items;
    Items.Add(u"Все");
    Items.Add(u"-");
    for (const std::u16string& Name : FModel.Rack.FilterGroups.Names)
        Items.Add(Name);
    FilterSelect->SetItems(Items);
    // Setting new items calls for selecting again; the choice is restored from ChanFilter, two
    // places further on because of the fixed entries.
    FilterSelect->SetItemIndex(ChanFilter < 0 ? 0 : ChanFilter + FirstGroupItem);
}

void TStepSeqForm::SetChanFilter(int32_t N)
{
    // The groups may have come with a project since the selector was filled.
    RefreshFilterItems();
    FilterSelect->SetItemIndex(N < 0 ? 0 : N + FirstGroupItem);
    // Read back from the selector, so that the two agree: N = 3 selects item 5 and returns as 3,
    // while -1 selects item 0, which gives -2 and is held at -1.
    ChanFilter = std::max(-1, FilterSelect->ItemIndex() - FirstGroupItem);
    if (!FUpdateSuspended)
        ApplyChanFilter();
}

void TStepSeqForm::ApplyChanFilter()
{
    TChannelRack& Rack = FModel.Rack;
    Rack.ShownFilterGroup = ChanFilter;
    // The filtered list is rebuilt before the hint below reads its count.
    Rack.RebuildFilteredChanList();
    FModel.Steps.UpdateChannelPatternViews();
    RearrangeChannels(true);
    FModel.StepLinks.ShowHintMsg(u"^^" + Utf8ToUtf16(std::to_string(Rack.FilteredChanList.Count())) + u" channels^" +
                                 GetChanFilterName(ChanFilter));
}

// A valid N renames that group, and another value adds one. The group then moves to its sorted
// place, so callers must use the returned index. Renaming the first of Audio, Drums, Synth to Pads
// swaps it once and returns 1.
int32_t TStepSeqForm::SetChanFilterName(int32_t N, const std::u16string& Name, bool AllowExisting)
{
    auto& Names = FModel.Rack.FilterGroups.Names;
    if (N >= 0 && N < int32_t(Names.size()))
        Names[size_t(N)] = Name;
    else {
        // Without AllowExisting a name already in use makes a second group of that name.
        if (AllowExisting) {
            const int32_t Existing = FindChanFilter(Name);
            if (Existing >= 0)
                return Existing;
        }
        Names.push_back(Name);
        N = int32_t(Names.size()) - 1;
    }
    // Only this group can be out of order, so at most one of the two loops moves it. Equal names
    // are not swapped, which lets both loops end.
    while (N > 0 && UpperName(Names[size_t(N)]) < UpperName(Names[size_t(N - 1)])) {
        SwapChanFilters(N, N - 1);
        --N;
    }
    while (N + 1 < int32_t(Names.size()) && UpperName(Names[size_t(N)]) > UpperName(Names[size_t(N + 1)])) {
        SwapChanFilters(N, N + 1);
        ++N;
    }
    RefreshFilterItems();
    return N;
}

// Swaps the names and renumbers whatever refers to them, so channels and the current filter stay
// with their group. Both indices must be valid.
void TStepSeqForm::SwapChanFilters(int32_t A, int32_t B)
{
    TChannelRack& Rack = FModel.Rack;
    std::swap(Rack.FilterGroups.Names[size_t(A)], Rack.FilterGroups.Names[size_t(B)]);
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& C = *Rack.ChanList.GetChannel(I);
        // The else matters: with two separate tests a channel moved from A to B would be moved
        // straight back.
        if (C.FilterNum == A)
            C.FilterNum = B;
        else if (C.FilterNum == B)
            C.FilterNum = A;
    }
    if (ChanFilter == A)
        ChanFilter = B;
    else if (ChanFilter == B)
        ChanFilter = A;
    Rack.ShownFilterGroup = ChanFilter;
}

void TStepSeqForm::DeleteChanFilter(int32_t N)
{
    TChannelRack& Rack = FModel.Rack;
    auto& Names = Rack.FilterGroups.Names;
    if (N < 0 || N >= int32_t(Names.size()))
        return;
    // Channels of the deleted group go to group 0 and higher numbers close the gap. Deleting 2
    // turns 2 into 0 and 3 into 2.
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& C = *Rack.ChanList.GetChannel(I);
        if (C.FilterNum == N)
            C.FilterNum = 0;
        else if (C.FilterNum > N)
            --C.FilterNum;
    }
    Names.erase(Names.begin() + N);
    // The current filter follows the same shift, except that deleting the shown group leaves no
    // filter. Applying the result to the rows is left to the caller.
    if (ChanFilter >= N)
        ChanFilter = ChanFilter == N ? -1 : ChanFilter - 1;
    RefreshFilterItems();
}

bool TStepSeqForm::PromptChanFilterName(std::u16string& Name)
{
    const TPoint At = FilterSelect->ClientToScreen({FilterSelect->Width(), 0});
    const TPoint Footer = BottomPanel->ClientToScreen({0, 0});
    // A cancelled prompt and an empty name both return false, and callers then change nothing.
    if (!EditName(At.X, Footer.Y - Scaled(17), u"Filter group name", Name) || Name.empty())
        return false;
    // A leading dash would make the item a menu separator.
    if (Name[0] == u'-')
        Name.insert(Name.begin(), u' ');
    return true;
}

void TStepSeqForm::FilterMenuAdd()
{
    std::u16string Name;
    // The inner call returns the index after sorting, which is the one to show.
    if (PromptChanFilterName(Name))
        SetChanFilter(SetChanFilterName(-1, Name, false));
}

void TStepSeqForm::FilterMenuRename()
{
    if (ChanFilter < 0)
        return;
    std::u16string Name = GetChanFilterName(ChanFilter);
    if (PromptChanFilterName(Name))
        SetChanFilter(SetChanFilterName(ChanFilter, Name, false));
}

void TStepSeqForm::FilterMenuDelete()
{
    // The last group cannot be deleted here, so group 0 remains for the channels that lose theirs.
    if (ChanFilter < 0 || FModel.Rack.FilterGroups.Count() <= 1)
        return;
    if (ShowMsgBox(u"Подтверждение|Выбранная группа фильтра будет удалена (не отменить).", MB_OKCANCEL) != IDOK)
        return;
    DeleteChanFilter(ChanFilter);
    // DeleteChanFilter has already reset ChanFilter; this call rebuilds the filtered list and the
    // rows to match.
    SetChanFilter(-1);
}

void TStepSeqForm::SSGroupMenuPopup()
{
    // The same conditions as the early returns in FilterMenuDelete and FilterMenuRename; change
    // them together.
    SSFilterDelMenu->Enabled = ChanFilter >= 0 && FModel.Rack.FilterGroups.Count() > 1;
    SSFilterRenameMenu->Enabled = ChanFilter >= 0;
}
