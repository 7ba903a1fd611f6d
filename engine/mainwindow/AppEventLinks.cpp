#include "engine/mainwindow/AppEventLinks.h"

#include "engine/mainwindow/TypingKeyboard.h"

namespace {

TAppEventLinks NoAppEventLinks;
TAppEventLinks* InstalledAppEventLinks = &NoAppEventLinks;

} // namespace

TAppEventLinks& AppEventLinks() { return *InstalledAppEventLinks; }

void InstallAppEventLinks(TAppEventLinks* Links) { InstalledAppEventLinks = Links ? Links : &NoAppEventLinks; }

bool TAppEventLinks::TypingKeyboardOn() { return ::TypingKeyboardOn(); }

bool TAppEventLinks::TypingKeyboardKeyUp(uint32_t KeyData) { return TypingKeyUp(KeyData); }
