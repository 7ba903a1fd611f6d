#include "engine/mainwindow/GlobalCommandLinks.h"

namespace {

TGlobalCommandLinks IdleGlobalCommandLinks;
TGlobalCommandLinks* CurrentGlobalCommandLinks = &IdleGlobalCommandLinks;

} // namespace

TGlobalCommandLinks& GlobalCommandLinks() { return *CurrentGlobalCommandLinks; }

void InstallGlobalCommandLinks(TGlobalCommandLinks* Links)
{
    CurrentGlobalCommandLinks = Links ? Links : &IdleGlobalCommandLinks;
}
