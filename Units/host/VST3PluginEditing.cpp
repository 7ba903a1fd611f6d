// TVST3Plugin: keys and wheel turns for the editor's view, and the parameter menus' entries.
#include "Units/host/BrivoPlugIntf.h"
#include "Units/host/PresonusCommands.h"
#include "Units/host/VST3ContextMenu.h"
#include "Units/host/VST3Editor.h"
#include "Units/host/VST3Plugin.h"
#include "platform/win/CodePage.h"

namespace {

// TParamMenuEntry.Flags
constexpr int32_t HostEntryDisabled = 1;
constexpr int32_t HostEntryChecked = 2;
// One notch of the wheel: a Delta of 240 reaches the view as 2.0, 60 as 0.5 and -120 as -1.0.
constexpr int32_t WheelStep = 120;

} // namespace

// Null when the first editor is of another kind, so callers test the result before use.
TVST3Editor* TVST3Plugin::FirstVST3Editor() const { return dynamic_cast<TVST3Editor*>(GetEditors(0)); }

TPoint TVST3Plugin::EditorOrigin() const
{
    const TBaseAudioPluginEditor* Editor = GetEditors(0);
    return Editor ? TPoint{Editor->Left, Editor->Top} : TPoint{};
}

bool TVST3Plugin::KeyDown(uint16_t Key, TShiftState Shift)
{
    TVST3Editor* Editor = FirstVST3Editor();
    return Editor && Editor->SendKeyEvent(true, Key, Shift);
}

bool TVST3Plugin::KeyUp(uint16_t Key, TShiftState Shift)
{
    TVST3Editor* Editor = FirstVST3Editor();
    return Editor && Editor->SendKeyEvent(false, Key, Shift);
}

bool TVST3Plugin::SendMousewheel(int32_t Delta)
{
    // Editors are tried in order, and the first view that accepts the turn ends the search; an
    // editor without a view is passed over.
    for (int32_t I = 0; I < GetEditorCount(); ++I) {
        auto* Editor = dynamic_cast<TVST3Editor*>(GetEditors(I));
        if (Editor && Editor->View && Editor->View->onWheel(float(Delta) / WheelStep) == kResultOk)
            return true;
    }
    return false;
}

void TVST3Plugin::AddHostParamEntries(TMenuItemList& List, int32_t ParamIndex)
{
    // The host has no count to ask for: entries are fetched from 0 up until it refuses one.
    // MenuIndex is stored as the item's command, which is what ExecuteParamMenuItem later hands
    // back to the host.
    for (int32_t MenuIndex = 0;; ++MenuIndex) {
        TParamMenuEntry Entry{nullptr, 0};
        if (!Host->GetParamMenuEntry(ParamIndex, MenuIndex, Entry))
            return;
        const std::u16string Name = Entry.Name ? Utf8ToUtf16(Entry.Name) : std::u16string();
        int32_t Flags = pmfHostEntry;
        // The host marks disabled entries while the list marks enabled ones, so this bit is turned
        // round. Host flags of 0 give an enabled entry, 2 an enabled and checked one, 3 a checked
        // but disabled one.
        if (!(Entry.Flags & HostEntryDisabled))
            Flags |= pmfEnabled;
        if (Entry.Flags & HostEntryChecked)
            Flags |= pmfChecked;
        if (Name == u"-")
            Flags |= pmfSeparator;
        List.AddItem(ParamIndex, MenuIndex, Name, Flags);
    }
}

void TVST3Plugin::ExecuteParamMenuItem(TMenuItemList& List, int32_t Index)
{
    const TParamMenuInfo* Item = List.GetItems(Index);
    if (!Item)
        return;
    if (auto* Commands = dynamic_cast<TPresonusMenuItemList*>(&List)) {
        if (Item->Flags & pmfHostEntry)
            Host->ExecuteParamMenuEntry(Item->ParamIndex, Item->Command);
        // The release comes last, since the list and Item may go with their owner.
        Commands->Owner->release();
    } else if (auto* Menu = dynamic_cast<TVST3MenuItemList*>(&List)) {
        // This cast is sound only because the list has just been found to be a TVST3MenuItemList,
        // whose items carry a target.
        const auto* Entry = static_cast<const TVST3ParamMenuInfo*>(Item);
        if (Item->Flags & pmfHostEntry)
            Host->ExecuteParamMenuEntry(Item->ParamIndex, Item->Command);
        else if (Entry->Target)
            Entry->Target->executeMenuItem(Item->Command);
        // The reference popup added; the menu may go with it.
        Menu->Owner->release();
    }
}
