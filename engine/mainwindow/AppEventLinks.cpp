/*
 * Keeps a pointer to the installed links that is never null, and answers the typing keyboard and
 * device box queries from the free functions and the MIDI form.
 */
#include "engine/mainwindow/AppEventLinks.h"

#include "engine/app/MainForms.h"
#include "engine/commands/MIDIForm.h"
#include "engine/mainwindow/TypingKeyboard.h"

namespace {

TAppEventLinks NoAppEventLinks;
TAppEventLinks* InstalledAppEventLinks = &NoAppEventLinks;

} // namespace

TAppEventLinks& AppEventLinks() { return *InstalledAppEventLinks; }

void InstallAppEventLinks(TAppEventLinks* Links) { InstalledAppEventLinks = Links ? Links : &NoAppEventLinks; }

// The leading :: picks the free function; without it the method would call itself.
bool TAppEventLinks::TypingKeyboardOn() { return ::TypingKeyboardOn(); }

bool TAppEventLinks::TypingKeyboardKeyUp(uint32_t KeyData) { return TypingKeyUp(KeyData); }

std::u16string TAppEventLinks::AudioOutSelectText()
{
    const auto* Form = dynamic_cast<const TMIDIForm*>(AppForm(TAppForm::MIDI));
    return Form ? SelectedItemText(*Form->AudioOutSelect) : std::u16string();
}
