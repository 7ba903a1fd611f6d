#include "engine/mainwindow/AppEventLinks.h"

namespace {

TAppEventLinks NoAppEventLinks;
TAppEventLinks* InstalledAppEventLinks = &NoAppEventLinks;

} // namespace

TAppEventLinks& AppEventLinks() { return *InstalledAppEventLinks; }

void InstallAppEventLinks(TAppEventLinks* Links) { InstalledAppEventLinks = Links ? Links : &NoAppEventLinks; }
