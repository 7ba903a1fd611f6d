/*
 * Builds the list of selectable controllers as plain data, then turns each entry into a menu item.
 * Headings travel in the same list with the number -1, which is how the menu code tells them from
 * choices.
 */
#include "engine/midi/LinkControllerMenu.h"

#include "engine/midi/MIDIMessageNames.h"
#include "engine/midi/MIDIProcessParams.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"

std::vector<TLinkControllerItem> LinkControllerItems()
{
    std::vector<TLinkControllerItem> Items = {
        {u"-Специальные", -1},
        {u"&Канал послекасания", PseudoCtrlPressure},
        {u"&Клавиша послекасания", PseudoCtrlAftertouch},
        {u"&Питч-бенд", PseudoCtrlBend},
        {u"&Нота C0", PseudoCtrlNote},
        {u"-Стандартные контроллеры", -1},
    };
    // N is the controller number itself, so skipping unnamed ones leaves gaps and does not shift
    // the rest.
    for (size_t N = 0; N < GMControllerNames.size(); ++N)
        if (!GMControllerNames[N].empty())
            Items.push_back({u"CC #" + Utf8ToUtf16(std::to_string(N)) + u" (" + Utf8ToUtf16(GMControllerNames[N]) + u")",
                             int32_t(N)});
    return Items;
}

void FillLinkControllerMenu(TMenuItem& Menu, std::function<void(int32_t Number)> OnPick)
{
    Menu.Clear();
    for (const TLinkControllerItem& Entry : LinkControllerItems()) {
        auto* Item = new TMenuItem(nullptr);
        Item->Caption = Entry.Caption;
        // The number is copied into the handler because Entry belongs to a temporary list that is
        // gone after the loop.
        if (Entry.Number >= 0)
            Item->OnClick = [OnPick, Number = Entry.Number](TObject&) { OnPick(Number); };
        Menu.Add(Item);
    }
}
