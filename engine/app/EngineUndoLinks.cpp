/*
 * Answers the undo history's requests by passing each one to the engine object or free function
 * that does the work, with no state here but the engine reference. Event values and hint texts go
 * to free functions, the rest mostly through the engine's own parts. Where the target may be
 * absent (the event-value service, the main form, the flash callback), the call tests for it first
 * and gives an empty name or does nothing.
 */
#include "engine/app/EngineUndoLinks.h"

#include "Units/gui/FormWindowTools.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/MainForms.h"
#include "engine/app/Transport.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/EventValues.h"
#include "engine/commands/HintMessages.h"
#include "platform/vcl/Synchronize.h"

// One free function both reads and writes: with EV_Read alone its return value is the answer.
int32_t TEngineUndoLinks::GetEventValue(int32_t ID) { return ::SetEventValue(ID, 0, EV_Read); }

// The leading :: is needed: without it the name would find this method again and call itself
// without end.
void TEngineUndoLinks::SetEventValue(int32_t ID, int32_t Value, int32_t Flags) { ::SetEventValue(ID, Value, Flags); }

std::u16string TEngineUndoLinks::GetEventIDName(int32_t ID)
{
    TEventValues* Values = InstalledEventValues();
    std::u16string LongName;
    // LongName only serves the call and is dropped on return; the caller gets the returned name.
    return Values ? Values->GetEventIDName(ID, LongName) : std::u16string();
}

std::u16string TEngineUndoLinks::StripHintPrefix(const std::u16string& Hint) { return ::StripHintPrefix(Hint); }

bool TEngineUndoLinks::IsGUIThread() { return IsMainThread(); }

double TEngineUndoLinks::Now() { return E.MainWindowLinks().Now(); }

void TEngineUndoLinks::BeginLockWindowUpdate()
{
    // The form is looked up anew in the lock and in the unlock, so every lock must be ended while
    // the same main form still exists.
    if (TCustomForm* Main = AppForm(TAppForm::MainForm))
        ::BeginLockWindowUpdate(*Main);
}

void TEngineUndoLinks::EndLockWindowUpdate()
{
    if (TCustomForm* Main = AppForm(TAppForm::MainForm))
        ::EndLockWindowUpdate(*Main);
}

void TEngineUndoLinks::ShowHintMsg(const std::u16string& Text) { E.VisualUpdates().ShowHintMsg(Text); }

void TEngineUndoLinks::FlashUndoButton()
{
    if (E.MainWindowLinks().FlashUndoButton)
        E.MainWindowLinks().FlashUndoButton();
}

void TEngineUndoLinks::SwitchRecordOff() { E.Transport().SetRecordArmed(false); }

// The notes behind every step grid changed: the grids read them again and repaint.
void TEngineUndoLinks::RefreshCurrentPattern()
{
    E.Steps().UpdateChannelPatternViews();
    E.Steps().RefreshStepGrids();
}

void TEngineUndoLinks::RefreshChannelControls(TChannel& Channel) { Channel.UpdateEditorControls_Visible(); }

void TEngineUndoLinks::DeleteChannelsUsingFile(const std::u16string& FileName)
{
    ::DeleteChannelsUsingFile(E.Rack(), FileName);
}
