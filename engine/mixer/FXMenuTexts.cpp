/*
 * Turns the internal name of a mixer menu item into the Russian caption shown to the user. The
 * texts sit in a constant table built at compile time, and FXMenuCaption searches it from the top
 * and returns a copy of the matching text. Nothing is changed at run time and there is no order of
 * calls to keep.
 */
#include "engine/mixer/FXMenuTexts.h"

#include <array>
#include <utility>

namespace {

// The size must match the number of rows. Extra rows don't compile, but too few leave pairs of
// null pointers at the end, and the search would then compare a string with a null pointer. A new
// caption therefore means a new row and a size one higher. Captions are returned as written,
// including the leading dash of TrackSectionMenu and the dots at the end of some.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 61> FXMenuTexts{{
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
    {u"TrackSectionMenu", u"-Канал трека"},
    {u"SetNameMenu", u"Переименовать, цвет и значок..."},
    {u"SeparatorMenu", u"Разделитель слева"},
    {u"CreateGroupMenu", u"Создать группу из выбранных"},
    {u"AutoColorGroupMenu", u"Раскрасить группу"},
    {u"SelectGroupMenu", u"Выбрать группу"},
    {u"Select1Menu", u"Отправить треки на один трек"},
    {u"Select2Menu", u"Отправить треки на один"},
    {u"SetColorMenu", u"Изменить цвет..."},
    {u"SetIconMenu", u"Сменить значок..."},
    {u"SoloMenu", u"Соло"},
    {u"AltSoloMenu", u"Соло с источниками"},
    {u"MoveLeftMenu", u"Сдвинуть влево"},
    {u"MoveRightMenu", u"Сдвинуть вправо"},
    {u"DockToMenu", u"Закрепить"},
    {u"DockToLMenu", u"Влево"},
    {u"DockToMMenu", u"По середине"},
    {u"DockToRMenu", u"Вправо"},
    {u"RoutingMenu", u"Маршрутизация"},
    {u"SaveMixStateMenu", u"Сохранить состояние трека..."},
    {u"OpenMixStateMenu", u"Открыть состояние трека..."},
    {u"EditAudioMenu", u"Редактировать аудио трека..."},
    {u"LogAudioMenu", u"Записать аудио трека..."},
    {u"FXDetachMenu", u"Открепить окно"},
    {u"LinkParamsMenu", u"Связать громкость и панораму треков с контроллером..."},
    {u"ViewNamesTopMenu", u"Имена сверху"},
    {u"ViewInspectorLeftMenu", u"Панель трека слева"},
    {u"ViewCablesMenu", u"Показать кабели"},
    {u"ViewWaveMenu", u"Волновая форма"},
    {u"ViewCompactSlotsMenu", u"Компактный список слотов"},
    {u"ViewLinesMenu", u"Линии между треками"},
    {u"ColorfulOffMenu", u"Цветной микшер: нет"},
    {u"ColorfulLowMenu", u"Цветной микшер: слабо"},
    {u"ColorfulMediumMenu", u"Цветной микшер: средне"},
    {u"ColorfulHighMenu", u"Цветной микшер: сильно"},
    {u"AutoDisarmMenu", u"Автоматически снимать запись"},
    {u"AutoAudioClipMenu", u"Создавать аудиоклип после записи"},
    {u"RecLatencyMenu", u"Компенсация задержки при записи"},
    {u"Rec32BitMenu", u"Запись в 32 бита"},
    {u"RecRenderMenu", u"Рендеринг записываемых треков..."},
    {u"AutoPDCMenu", u"Автоматическая компенсация задержки"},
    {u"SetupPDCMenu", u"Настроить компенсацию задержки для всех треков"},
    {u"FXWantTPMenu", u"Многопоточная обработка трека"},
}};

} // namespace

// Compares whole names, case included, so SoloMenu finds its text while soloMenu finds nothing.
// The first match wins, which means a repeated name further down would never be reached.
std::u16string FXMenuCaption(const std::u16string& Name)
{
    // Comparing a u16string with a const char16_t* compares the characters, not the addresses, so
    // the name may come from anywhere.
    for (const auto& [ItemName, Caption] : FXMenuTexts)
        if (Name == ItemName)
            return Caption;
    // Reached when no row matches; the caller can tell it by the empty text, as no row has an
    // empty caption.
    return {};
}
