#include "engine/mixer/FXMenuTexts.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char16_t*, const char16_t*>, 18> FXMenuTexts{{
    {u"RouteSelToThis1Menu", u"Направить выбранные сюда"},
    {u"RouteSelToThis2Menu", u"Направить выбранные только сюда"},
    {u"RouteSelToThis3Menu", u"Сайдчейн выбранных сюда"},
    {u"RouteSelToThis4Menu", u"Сайдчейн выбранных только сюда"},
    {u"RouteSelToThis5Menu", u"Создать субмикс из выбранных"},
    {u"RouteThisToSel1Menu", u"Направить этот в выбранные"},
    {u"RouteThisToSel2Menu", u"Направить этот только в выбранные"},
    {u"RouteThisToSel3Menu", u"Сайдчейн этого в выбранные"},
    {u"RouteThisToSel4Menu", u"Сайдчейн этого только в выбранные"},
    {u"RouteToMenu", u"Направить сюда"},
    {u"RouteToOnlyMenu", u"Направить только сюда"},
    {u"SideChainMenu", u"Сайдчейн сюда"},
    {u"SideChainOnlyMenu", u"Сайдчейн только сюда"},
    {u"LinkMenu", u"Связать выбранные каналы"},
    {u"LinkStartMenu", u"Связать выбранные каналы, начиная с этого трека"},
    {u"SelectLinkedMenu", u"Выбрать связанные каналы"},
    {u"ResetOutputs", u"Сбросить"},
    {u"AutoIOMenu", u"Назначить автоматически"},
}};

} // namespace

std::u16string FXMenuCaption(const std::u16string& Name)
{
    for (const auto& [ItemName, Caption] : FXMenuTexts)
        if (Name == ItemName)
            return Caption;
    return {};
}
