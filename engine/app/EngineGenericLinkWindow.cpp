/*
 * Opens the generic link dialog and answers what it asks, passing itself as the dialog's links.
 * The mappings are handed out by reference, so the dialog works on the program's live ones and not
 * on a copy. Names and the auto-detection setting come from the remote-control link dialog's
 * object.
 */
#include "engine/app/EngineGenericLinkWindow.h"

#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineLinkDialog.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/midi/GenericLinkForm.h"
#include "engine/mixer/EngineGUIPosts.h"

void TEngineGenericLinkWindow::ShowGenericLinkFormMulti(const std::vector<int32_t>& EventIDs)
{
    ::ShowGenericLinkFormMulti(*this, AppSettingsFile, EventIDs);
}

bool TEngineGenericLinkWindow::EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner)
{
    // Shared with the remote-control dialog, so both name a parameter alike; false means that no
    // name is known.
    return E.LinkDialog().EventIDName(ID, Name, Owner);
}

TGenericMappings& TEngineGenericLinkWindow::Mappings() { return E.GenericMappings().Mappings(); }

TGenericMappingLinks& TEngineGenericLinkWindow::MappingLinks() { return E.GenericMappings(); }

void TEngineGenericLinkWindow::LoadGenericMappings(bool AllPorts) { E.GenericMappings().LoadGenericMappings(AllPorts); }

std::u16string TEngineGenericLinkWindow::MappingFolder() { return E.GenericMappings().Folder(); }

void TEngineGenericLinkWindow::ShowHint(const std::u16string& Text) { E.Posts().ShowHintMsg(Text); }

bool TEngineGenericLinkWindow::AutoDetectController() { return E.LinkDialog().AutoDetectController(); }

void TEngineGenericLinkWindow::NotifyControllersMappingChanged()
{
    E.MIDIDevices().Controllers().NotifyControllersMappingChanged();
}
