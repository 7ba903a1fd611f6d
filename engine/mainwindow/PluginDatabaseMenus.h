#pragma once
// The plugin menus' entries: the state files of the plugin database's generator and effect
// branches, as paths below their branch and as the names the menus show, and the menus that
// list them after their own fixed items.
#include <cstdint>
#include <string>

#include "Units/base/AbcString.h"
#include "platform/vcl/Controls.h"

class TQuickMenuItem;

struct TPluginDatabaseLists {
    TPluginDatabaseLists();
    // The state files below each branch folder, sorted; the effects without the voice folder.
    TAbcStringlist GeneratorFiles, EffectFiles;
    // The menus' names, sorted; each one's object is its file's index in the list above.
    TAbcStringlist GeneratorNames, EffectNames;
};

// Rebuilds the lists from the database folder (ending "/"); Flat shows bare file names.
void ReadPluginDatabaseFiles(TPluginDatabaseLists& Lists, const std::u16string& DatabaseFolder, bool Flat);

// Lists Names after the menu's fixed items (folders as sub-menus; each item's Tag is its index
// in Names). The fixed items are the ones a component owns; the entries of an earlier fill,
// which nothing owns, go first.
void FillPluginMenu(TQuickMenuItem& Menu, const TStringList& Names, TNotifyEvent OnClick);
