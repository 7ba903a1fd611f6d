// The VST3 plugin's state: copy and paste, and the record the owner keeps in its projects
// (a version, then chunks of options, component state and controller state).

#include "Units/base/StreamChunk.h"
#include "Units/host/VST3BStream.h"
#include "Units/host/VST3Plugin.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// RestoreSavedState accepts versions below 2, so a raised number makes records it refuses until
// that limit is moved too.
constexpr int32_t StateVersion = 1;
// These numbers are stored in saved records, so changing one would make older chunks be skipped or
// taken for another kind.
constexpr int32_t OptionsChunk = 1, ControllerChunk = 2, ComponentChunk = 3;
// Bit 0 of the first byte is in use; the rest is written as zeros.
constexpr int64_t OptionsSize = 64;
constexpr int32_t StateMessageFlags = 48;

std::u16string GettingStateText(const std::string& Name)
{
    return u"Error|There was an error getting the state of the VST3 plugin \"" + Utf8ToUtf16(Name) +
           u"\".\r\nThe state wasn't saved.";
}

std::u16string SettingStateText(const std::string& Name, const char16_t* Side)
{
    return u"Error|There was an error setting the state of the VST3 plugin \"" + Utf8ToUtf16(Name) + u"\".\r\nThe " +
           Side + u" state wasn't restored.";
}

// The plugin's answer, or false when it threw.
template <class TCall> bool CallPluginState(TCall Call, tresult& Answer)
{
    try {
        Answer = Call();
        return true;
    } catch (...) {
        Answer = kInternalError;
        return false;
    }
}

void Rewind(TVST3BStream* Stream) { Stream->Stream().SetPosition(0); }

// Takes the pointer by reference and clears it, so a second release of the same copy does nothing.
void ReleaseCopy(TVST3BStream*& Copy)
{
    if (Copy)
        Copy->release();
    Copy = nullptr;
}

// An emptied stream of its own for a copy of a state.
TVST3BStream* EmptyCopy(TVST3BStream*& Copy)
{
    if (!Copy)
        Copy = new TVST3BStream;
    Copy->Stream().Clear();
    return Copy;
}

// Whether the chunk's header claimed no more than the stream holds.
bool ChunkIsWhole(TStream& S, const TStreamChunk& Chunk)
{
    // The 8 bytes in front of the data hold the size as written. If it differs from Chunk.Size the
    // chunk doesn't count as whole. The position is put back, since the caller goes on reading
    // from there.
    const int64_t At = S.GetPosition();
    uint8_t Claimed[8];
    S.SetPosition(Chunk.DataPos - 8);
    const bool Got = S.Read(Claimed, 8) == 8;
    S.SetPosition(At);
    return Got && int64_t(GetLE64(Claimed)) == Chunk.Size;
}

// The chunk's data into a stream of its own; nil when the stream holds less than the chunk.
TVST3BStream* ReadStateChunk(TStream& S, TStreamChunk& Chunk)
{
    // The caller owns the returned stream and has to release it.
    auto* Data = new TVST3BStream;
    Data->Stream().SetSize(Chunk.Size);
    if (ReadStreamChunkData(S, Chunk.Size, Data->Stream().Memory(), Chunk, false) != Chunk.Size) {
        Data->release();
        return nullptr;
    }
    return Data;
}

} // namespace

void TVST3Plugin::ShowStateError(const std::u16string& Text) { Host->ShowMsgBox(Text, StateMessageFlags); }

// The controller is asked only after the component gave its state. Otherwise an older controller
// copy is dropped, so that PastePreset can't combine it with another component's state.
void TVST3Plugin::CopyPreset()
{
    if (!Component)
        return;
    TVST3BStream* Comp = EmptyCopy(CopiedPreset_Comp);
    tresult Answer;
    bool Answered = CallPluginState([&] { return Component->getState(Comp); }, Answer);
    if (Answered && Answer == kResultOk && EditController) {
        TVST3BStream* Ctrl = EmptyCopy(CopiedPreset_Ctrl);
        Answered = CallPluginState([&] { return EditController->getState(Ctrl); }, Answer);
    } else {
        ReleaseCopy(CopiedPreset_Ctrl);
    }
    if (!Answered)
        ShowStateError(GettingStateText(Name));
    // Reflects the last answer: the controller's if it was asked, else the component's. A throw
    // counts as a refusal.
    FProperties[5] = Answer == kResultOk;
}

void TVST3Plugin::PastePreset()
{
    if (!Component || !CopiedPreset_Comp)
        return;
    TVST3BStream* Comp = CopiedPreset_Comp;
    tresult Answer;
    const bool Answered = CallPluginState(
        [&] {
            Rewind(Comp);
            Component->setState(Comp);
            if (EditController && Comp->Stream().GetSize() > 0) {
                // setState has moved the position, so the stream is rewound before the controller
                // reads the same component state.
                Rewind(Comp);
                EditController->setComponentState(Comp);
            }
            return kResultOk;
        },
        Answer);
    // Only a throw is reported; a refused state passes silently. The controller's own copy is
    // still tried after a failure here.
    if (!Answered)
        ShowStateError(SettingStateText(Name, u"component"));
    TVST3BStream* Ctrl = CopiedPreset_Ctrl;
    // The controller's state goes in last, because setComponentState would otherwise overwrite
    // what it restores.
    if (!Ctrl || Ctrl->Stream().GetSize() == 0 || !EditController)
        return;
    Rewind(Ctrl);
    if (!CallPluginState([&] { return EditController->setState(Ctrl); }, Answer))
        ShowStateError(SettingStateText(Name, u"controller"));
}

void TVST3Plugin::SaveRestore(TStream& S, bool Save)
{
    if (IsShellPlugin)
        return;
    if (!Save) {
        RestoreSavedState(S);
        return;
    }
    // The version stands bare at the front, outside any chunk, so a reader can turn the record
    // down before parsing the rest.
    uint8_t Version[4];
    PutLE32(Version, StateVersion);
    S.WriteBuffer(Version, sizeof Version);
    uint8_t Options[OptionsSize] = {};
    Options[0] = FProperties[2] ? 1 : 0;
    WriteStreamChunk(S, OptionsChunk, OptionsSize, Options);
    // Each side is collected in a stream of its own first, so a plugin that throws halfway leaves
    // no partial chunk in S. A throw shows a message, a mere refusal leaves the chunk out
    // silently.
    const auto SaveSide = [&](int32_t ChunkID, auto GetState) {
        auto* Data = new TVST3BStream;
        tresult Answer;
        if (!CallPluginState([&] { return GetState(Data); }, Answer))
            ShowStateError(GettingStateText(Name));
        else if (Answer == kResultOk)
            WriteStreamChunk(S, ChunkID, Data->Stream().GetSize(), Data->Stream().Memory());
        Data->release();
    };
    if (Component)
        SaveSide(ComponentChunk, [&](IBStream* Data) { return Component->getState(Data); });
    if (EditController)
        SaveSide(ControllerChunk, [&](IBStream* Data) { return EditController->getState(Data); });
}

// Works in two passes: all chunks are read into local copies, and the plugin is touched only once
// the whole record has proved complete. The chunks may therefore come in any order, while the
// component is still restored before the controller.
void TVST3Plugin::RestoreSavedState(TStream& S)
{
    uint8_t Version[4];
    if (S.Read(Version, sizeof Version) != int32_t(sizeof Version) || GetLEI32(Version) >= 2)
        return;
    bool HaveOptions = false;
    uint8_t Options[OptionsSize] = {};
    TVST3BStream* Comp = nullptr;
    TVST3BStream* Ctrl = nullptr;
    bool Whole = true;
    while (Whole && S.GetPosition() < S.GetSize()) {
        TStreamChunk Chunk;
        if (!ReadStreamChunkHeader(S, Chunk) || !ChunkIsWhole(S, Chunk)) {
            Whole = false;
            break;
        }
        switch (Chunk.ID) {
        case OptionsChunk:
            ReadStreamChunkData(S, OptionsSize, Options, Chunk, true);
            HaveOptions = true;
            break;
        case ControllerChunk:
        case ComponentChunk: {
            TVST3BStream*& Into = Chunk.ID == ComponentChunk ? Comp : Ctrl;
            // If a record holds two chunks of one kind, the later one replaces the earlier without
            // leaking it.
            ReleaseCopy(Into);
            Into = ReadStateChunk(S, Chunk);
            Whole = Into != nullptr;
            break;
        }
        // A chunk with an unknown number is stepped over and doesn't spoil the record.
        default: SkipStreamChunk(S, Chunk); break;
        }
    }
    // A record cut short is not half restored.
    if (Whole) {
        bool Shown = false;
        // With both sides failing the user sees one message box, but each failure gets its line in
        // the log.
        const auto Report = [&](const char16_t* Side) {
            const std::u16string Text = SettingStateText(Name, Side);
            if (!Shown)
                ShowStateError(Text);
            Shown = true;
            AddToLog(Text, false, 0, false);
        };
        if (HaveOptions)
            SetProperties(2, Options[0] & 1);
        const auto RestoreComponent = [&] {
            Rewind(Comp);
            Component->setState(Comp);
            // When component and controller are one object it already has the state from setState,
            // so it isn't told twice.
            if (EditController && !SingleComponentEffect) {
                Rewind(Comp);
                EditController->setComponentState(Comp);
            }
            return kResultOk;
        };
        const auto RestoreController = [&] {
            Rewind(Ctrl);
            return EditController->setState(Ctrl);
        };
        tresult Answer;
        if (Comp && Component && !CallPluginState(RestoreComponent, Answer))
            Report(u"component");
        if (Ctrl && EditController && !CallPluginState(RestoreController, Answer))
            Report(u"controller");
    }
    // Reached by complete and broken records alike, so copies read before the break are released
    // too.
    ReleaseCopy(Comp);
    ReleaseCopy(Ctrl);
}
