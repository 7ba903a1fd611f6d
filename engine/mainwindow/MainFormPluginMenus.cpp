/*
 * Fills the plugin menus from the database folder, effects into FavPlugMenu and generators into
 * the three other menus, with a flat-display switch whose click stores the choice and runs the
 * same fill again.
 */
#include "Units/base/ProgramPaths.h"
#include "Units/gui/QuickPopup.h"
#include "Units/host/PluginDatabaseNames.h"
#include "engine/app/AppSettings.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/PluginDatabaseMenus.h"

void TTamborelMainForm::ReadPluginDatabaseLists()
{
    // Only the first call makes the lists and hooks the click; later calls refill the same object.
    if (!PluginDatabaseLists) {
        PluginDatabaseLists = std::make_unique<TPluginDatabaseLists>();
        FlatPluginMenu->OnClick = [this](TObject&) {
            if (Settings)
                Settings->PluginMenuFlatDisplay = FlatPluginMenu->Checked();
            ReadPluginDatabaseLists();
        };
    }
    TPluginDatabaseLists& L = *PluginDatabaseLists;
    // Before the settings exist the menus are not flat.
    const bool Flat = Settings && Settings->PluginMenuFlatDisplay;
    ReadPluginDatabaseFiles(L, ProgramFolder + PluginDatabaseFolder, Flat);

    // The switch stays the same item across rebuilds: its own click rebuilds the menu.
    for (TQuickMenuItem* Kept : {FlatPluginMenuSep, FlatPluginMenu})
        if (Kept->Parent())
            Kept->Parent()->Remove(Kept);
    FillPluginMenu(*FavPlugMenu, L.EffectNames, nullptr);
    FavPlugMenu->Add(FlatPluginMenuSep);
    FavPlugMenu->Add(FlatPluginMenu);
    FlatPluginMenu->SetChecked(Flat);

    for (TQuickMenuItem* Menu : {ChanAddMenu, LineInsertMenu, LineReplaceMenu})
        FillPluginMenu(*Menu, L.GeneratorNames, nullptr);
}
