// The VST3 plugin's parameters both ways: the owner's reads and moves, the editor's edits, and
// at each idle call the processor's own changes and the values queued for the controller.
#include <atomic>

#include "Units/host/VST3Plugin.h"
#include "Units/host/VST3Text.h"
#include "platform/win/CodePage.h"

std::string TVST3Plugin::GetParamName(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= Parameters.size())
        return {};
    return UnicodeToAnsi(VST3TextView(Parameters[size_t(Index)].title));
}

std::string TVST3Plugin::GetParamLabel(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= Parameters.size())
        return {};
    return UnicodeToAnsi(VST3TextView(Parameters[size_t(Index)].units));
}

float TVST3Plugin::GetParamValue(int32_t Index, bool)
{
    // The value is asked of the controller each time, whatever the caller says about caching. A
    // move still waiting for Idle to deliver it is therefore not seen here yet.
    if (!EditController || Index < 0 || size_t(Index) >= Parameters.size())
        return 0;
    return float(EditController->getParamNormalized(Parameters[size_t(Index)].id));
}

std::u16string TVST3Plugin::GetParamValueStr(int32_t Index, bool)
{
    if (!EditController || Index < 0 || size_t(Index) >= Parameters.size())
        return {};
    String128 Text{};
    // The text is made for the controller's current value, after its trip through float.
    if (EditController->getParamStringByValue(Parameters[size_t(Index)].id, GetParamValue(Index, false), Text) != kResultOk)
        return {};
    return std::u16string(VST3TextView(Text));
}

void TVST3Plugin::SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate)
{
    // The -1 has the ID looked up from Index. The value is queued for the start of the next block.
    QueueParamChange(-1, Index, 0, NewValue, true);
    InvalidateEditors(false);
    TBaseAudioPlugin::SetParamValue(Index, NewValue, UpdateEditors, Automate);
}

void TVST3Plugin::PerformEdit(ParamID ID, ParamValue Value)
{
    // An ID not in the list gives -1: nothing is automated, but the change is still queued under
    // its ID.
    const int32_t Index = IndexOfParamID(ID);
    if (Index >= 0 && DoCanAutomateParam(Index))
        AutomateParam(Index, float(Value));
    QueueParamChange(ID, Index, 0, Value, true);
}

void TVST3Plugin::Idle()
{
    if (BeenIdled) {
        // Cleared first, so one setting of the flag leads to one editor change.
        BeenIdled = false;
        DoEditorChange(false);
    }
    if (!EditController)
        return;
    {
        TVST3ParamChangePair& Out = ParamChanges[1];
        TPICriticalSectionLock Hold(Out.Lock);
        TVST3ParameterChanges& Gathered = Out.GatherList();
        for (int32_t I = 0; I < Gathered.getParameterCount(); ++I) {
            const TVST3ParamValueQueue* Q = Gathered.Queue(I);
            // Only the last point of each queue matters to the controller: points of 0.2, 0.5 and
            // 0.9 in one list pass on just 0.9. The false keeps a value that came from the
            // processor from being sent back to it.
            if (!Q->List.empty())
                QueueParamChange(Q->ID, -1, Q->List.back().sampleOffset, Q->List.back().value, false);
        }
    }
    for (size_t I = 0; I < EditorParamChanges.size(); ++I) {
        TEditorParamValue& Entry = EditorParamChanges[I];
        // The mark is cleared before the value is read, so a move marked after the exchange is
        // picked up at the next call instead of being lost. Several moves between two calls reach
        // the controller as one, with the latest value.
        if (std::atomic_ref<int32_t>(Entry.changed).exchange(0))
            EditController->setParamNormalized(Parameters[I].id,
                                               std::atomic_ref<double>(Entry.value).load(std::memory_order_relaxed));
    }
}
