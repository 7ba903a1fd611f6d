#pragma once
// The File menu's project templates: a radio item per template below sub-menus of its folders,
// drawn with its title, description and glyph; the current template's item and its parents are
// the menu's Default (bold) ones.
#include <string>
#include <vector>

#include "engine/mainwindow/MainFormInit.h"
#include "platform/vcl/Menus.h"

class TQuickMenuItem;

// Replaces the menu's items; each item's Tag is its template's index.
void FillTemplatesMenu(TQuickMenuItem& Menu, const std::vector<TProjectTemplate>& Templates, TNotifyEvent OnClick);
// Folder + the template's file name, compared without case, picks the marked (and checked) item.
void MarkCurrentTemplate(TMenuItem& Menu, const std::vector<TProjectTemplate>& Templates, const std::u16string& Folder,
                         const std::u16string& Current);
