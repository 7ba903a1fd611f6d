#pragma once
// The captions of the mixer window's menu items, by item name, in one table.
#include <string>

// The caption of the item named Name; an unknown name is a programming error (empty).
std::u16string FXMenuCaption(const std::u16string& Name);
