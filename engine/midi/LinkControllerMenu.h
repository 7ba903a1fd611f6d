#pragma once
// The controller menu of a link window's controller selector: the pseudo controllers, then
// every standard controller that has a name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMenuItem;

struct TLinkControllerItem {
    std::u16string Caption; // a heading starts with "-"
    int32_t Number = -1;    // -1 for a heading
};

std::vector<TLinkControllerItem> LinkControllerItems();
// Choosing an item hands its number to OnPick.
void FillLinkControllerMenu(TMenuItem& Menu, std::function<void(int32_t Number)> OnPick);
