/*
 * Gives a hosted plugin's owner a do-nothing version of the callbacks a plugin can make, so an
 * owner overrides just those it cares about. Notifications are dropped, and questions get a fixed
 * answer that depends on neither the arguments nor any state. Plugins reach these through the
 * forwarding methods of TBaseAudioPlugin. The two overrides at the end reverse the answer for
 * owners derived from TBaseAudioPluginHost.
 */
#include "Units/host/AudioPluginHostIf.h"

void TAudioPluginHostIf::OnParamChanged(int32_t, float) {}
void TAudioPluginHostIf::OnEditorChange(bool) {}
void TAudioPluginHostIf::OnHint(const std::u16string&, bool) {}
// The whole record is overwritten, so a caller that reuses one gets zeros and not an old position.
void TAudioPluginHostIf::OnRequestTimeInfo(uint32_t, TTimeInfoRec& Info) { Info = TTimeInfoRec{}; }
void TAudioPluginHostIf::OnSendMidi(TAudioPluginMidiMsg, bool) {}
void TAudioPluginHostIf::SendSysEx(int32_t, int32_t, const void*) {}
// Starts nothing, and the callback pointer is neither kept nor called.
bool TAudioPluginHostIf::SendNoteOn(int32_t, int64_t, float, float, uint8_t, uint8_t, int32_t, TNoteFlags, int32_t,
                                    TVoiceCallbackIf*)
{
    return false;
}
void TAudioPluginHostIf::SendNoteOff(int32_t, int64_t, float, uint8_t, uint8_t, TNoteFlags, int32_t) {}
void TAudioPluginHostIf::SendNoteKilled(int32_t, int64_t, float, uint8_t) {}
void TAudioPluginHostIf::OnProgress(int32_t) {}
void TAudioPluginHostIf::OnPluginLoaded() {}
int32_t TAudioPluginHostIf::ConvertTime(bool, int32_t) { return 0; }
void TAudioPluginHostIf::AddToLog(const std::u16string&, bool, int32_t, bool) {}
void TAudioPluginHostIf::LockMixer(bool) {}
// A yes here is not final: TBaseAudioPlugin::DoCanAutomateParam also needs the plugin's own
// automation property.
bool TAudioPluginHostIf::CanAutomateParam(int32_t) { return true; }
void TAudioPluginHostIf::OnStuffChanged(TStuffChangedSet, bool) {}
bool TAudioPluginHostIf::IsPinConnected(int32_t, bool) { return true; }
void TAudioPluginHostIf::OnLatencyChanged(bool) {}
void TAudioPluginHostIf::OnIdle() {}
void TAudioPluginHostIf::OnIOChanged() {}
int32_t TAudioPluginHostIf::ShowMsgBox(const std::u16string&, int32_t) { return 0; }
void TAudioPluginHostIf::ControllerChanged(int32_t, int32_t) {}
void TAudioPluginHostIf::DeleteControllers(int32_t, int32_t) {}
bool TAudioPluginHostIf::GetParamMenuEntry(int32_t, int32_t, TParamMenuEntry& Entry)
{
    // Cleared although the answer is false, so a caller that looks at the entry anyway finds no
    // leftovers.
    Entry.Name = nullptr;
    Entry.Flags = 0;
    return false;
}
void TAudioPluginHostIf::ExecuteParamMenuEntry(int32_t, int32_t) {}
void TAudioPluginHostIf::EditorWasHiddenTemporarily() {}
bool TAudioPluginHostIf::CanDo(TAudioPluginHostCanDo) { return false; }
void TAudioPluginHostIf::ParamMenuPopup(TMenuItemList&, int32_t, int32_t) {}
void TAudioPluginHostIf::OnProcessingDisabled(int32_t) {}
void TAudioPluginHostIf::AddNotesToPianoroll(PNotesParams) {}
bool TAudioPluginHostIf::IsGUIThread() { return false; }

bool TBaseAudioPluginHost::IsPinConnected(int32_t, bool) { return false; }
// The argument is not looked at, so a member added to TAudioPluginHostCanDo is answered with yes
// too until an owner overrides this.
bool TBaseAudioPluginHost::CanDo(TAudioPluginHostCanDo) { return true; }
