/*
 * Keeps one menu pointer without owning it; installing another menu doesn't change controls that
 * were already given one.
 */
#include "engine/channels/ValueControlMenu.h"

#include "platform/vcl/Controls.h"

namespace {

TComponent* InstalledMenu = nullptr;

} // namespace

void InstallValueControlMenu(TComponent* Menu) { InstalledMenu = Menu; }

TComponent* ValueControlMenu() { return InstalledMenu; }

void UseValueControlMenu(TControl& Control) { Control.SetPopupMenu(InstalledMenu); }
