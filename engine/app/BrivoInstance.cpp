#include "engine/app/BrivoInstance.h"

#include <cstring>

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineShutdown.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"

TBrivoInstanceW* BrivoInstanceW = nullptr;
TBrivoInstanceA* BrivoInstanceA = nullptr;

namespace {

void NumberChannels(uint8_t (&Map)[16])
{
    for (uint8_t I = 0; I < 16; ++I)
        Map[I] = I;
}

int32_t AsLongBool(bool Value) { return Value ? -1 : 0; }

} // namespace

void CreateBrivoInstances()
{
    BrivoInstanceW = new TBrivoInstanceW();
    BrivoInstanceA = new TBrivoInstanceA();
}

TBrivoInstanceW::TBrivoInstanceW() { NumberChannels(MIDIChanMap); }

void TBrivoInstanceW::DestroyObject()
{
    BrivoInstanceW = nullptr;
    if (TBrivoInstanceA* A = BrivoInstanceA) {
        BrivoInstanceA = nullptr;
        delete A;
    }
    ShutdownEngine();
    delete this;
}

int32_t TBrivoInstanceW::Dispatcher(int32_t, int32_t, int32_t) { return 0; }

void TBrivoInstanceW::Idle()
{
    if (!Application || GetCaptureControl())
        return;
    TPoint At;
    if (!GetCursorPos(At))
        return;
    if (TControl* Under = FindDragTarget(At, true))
        Application->SetHint(GetLongHint(Under->Hint));
}

int32_t TBrivoInstanceW::ShowMainWindow(int32_t Value)
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    if (!Main)
        return 0;
    const bool Show = Value == 2 ? !Main->Visible() : Value == 1;
    if (Show)
        Main->Show();
    else
        Main->Hide();
    return AsLongBool(Main->Visible());
}

// The project read in place of the current one; the full opening with its questions and
// recent files comes with the opening commands.
int32_t TBrivoInstanceW::OpenProject(const char16_t* FileName, int32_t)
{
    return AsLongBool(EngineObjects && FileName && EngineObjects->LoadProject(FileName) == 0);
}
void TBrivoInstanceW::SaveRestoreState(IStream*&, int32_t) {}
int32_t TBrivoInstanceW::RenderAs(const char16_t*, int32_t) { return 0; }
int32_t TBrivoInstanceW::RemoteControl(int32_t, int32_t, int32_t) { return 0; }
void TBrivoInstanceW::GetName(int32_t, int32_t, int32_t, char16_t*) {}
void TBrivoInstanceW::MIDIOut(int32_t) {}
void TBrivoInstanceW::SetPlaying(int32_t) {}
void TBrivoInstanceW::SetSongMixingTime_A(double, int32_t, int32_t) {}
void TBrivoInstanceW::SetTempo(float) {}
void TBrivoInstanceW::VSTi_Render(int32_t) {}
void TBrivoInstanceW::VSTi_Render_Start(void*, double, int32_t, int32_t) {}
void TBrivoInstanceW::VSTi_Render_End() {}
void TBrivoInstanceW::LockMix() { EngineObjects->Mix().MixLock.Enter(); }
void TBrivoInstanceW::UnlockMix() { EngineObjects->Mix().MixLock.Leave(); }
int32_t TBrivoInstanceW::SaveProject(const char16_t*, int32_t) { return 0; }

TBrivoInstanceA::TBrivoInstanceA() { NumberChannels(MIDIChanMap); }

void TBrivoInstanceA::DestroyObject()
{
    BrivoInstanceA = nullptr;
    if (BrivoInstanceW)
        BrivoInstanceW->DestroyObject();
    delete this;
}

int32_t TBrivoInstanceA::Dispatcher(int32_t ID, int32_t Index, int32_t Value)
{
    return BrivoInstanceW->Dispatcher(ID, Index, Value);
}

void TBrivoInstanceA::Idle() { BrivoInstanceW->Idle(); }
bool TBrivoInstanceA::ShowMainWindow(int32_t Value) { return BrivoInstanceW->ShowMainWindow(Value) != 0; }

bool TBrivoInstanceA::OpenProject(const char* FileName, int32_t Flags)
{
    return BrivoInstanceW->OpenProject(AnsiToUnicode(FileName).c_str(), Flags) != 0;
}

void TBrivoInstanceA::SaveRestoreState(IStream*& Stream, int32_t Save) { BrivoInstanceW->SaveRestoreState(Stream, Save); }

bool TBrivoInstanceA::RenderAs(const char* FileName, int32_t Flags)
{
    return BrivoInstanceW->RenderAs(AnsiToUnicode(FileName).c_str(), Flags) != 0;
}

int32_t TBrivoInstanceA::RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags)
{
    return BrivoInstanceW->RemoteControl(ControlID, ControlValue, Flags);
}

void TBrivoInstanceA::GetName(int32_t Section, int32_t Index, int32_t Value, char* Name)
{
    char16_t Buffer[260] = {};
    BrivoInstanceW->GetName(Section, Index, Value, Buffer);
    if (!Buffer[0])
        return;
    const std::string Text = UnicodeToAnsi(Buffer);
    std::memcpy(Name, Text.c_str(), Text.size() + 1);
}

void TBrivoInstanceA::MIDIOut(int32_t Msg) { BrivoInstanceW->MIDIOut(Msg); }
void TBrivoInstanceA::SetPlaying(int32_t Playing) { BrivoInstanceW->SetPlaying(Playing); }

void TBrivoInstanceA::SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags)
{
    BrivoInstanceW->SetSongMixingTime_A(Time, Playing, Flags);
}

void TBrivoInstanceA::SetTempo(float Value) { BrivoInstanceW->SetTempo(Value); }
void TBrivoInstanceA::VSTi_Render(int32_t Length) { BrivoInstanceW->VSTi_Render(Length); }

void TBrivoInstanceA::VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags)
{
    BrivoInstanceW->VSTi_Render_Start(DestBuffers, SysTime, Length, Flags);
}

void TBrivoInstanceA::VSTi_Render_End() { BrivoInstanceW->VSTi_Render_End(); }
void TBrivoInstanceA::LockMix() { EngineObjects->Mix().MixLock.Enter(); }
void TBrivoInstanceA::UnlockMix() { EngineObjects->Mix().MixLock.Leave(); }

bool TBrivoInstanceA::SaveProject(const char* FileName, int32_t Flags)
{
    return BrivoInstanceW->SaveProject(AnsiToUnicode(FileName).c_str(), Flags) != 0;
}
