/*
 * Holds the fixed table of preset formulas and fills a menu from it. The formulas are plain text
 * that reaches OnPick unchanged; nothing is compiled here.
 */
#include "engine/midi/LinkFormulaPresets.h"

#include "platform/vcl/Menus.h"

namespace {

// The small dead zone holds 0.5 for inputs from about 0.455 to 0.545 and still reaches 1, as 0.5 +
// 1.1 - 0.6. The factor 1.00793650794 is 127/126 and puts controller value 63 of 127 at 0.5;
// 0.9921875 is 127/128 and does so for 64.
constexpr TLinkFormulaPreset Presets[] = {
    {u"-Линейный (абсолютный)", nullptr},
    {u"По умолчанию", u"Input"},
    {u"Перевернутый", u"1-Input"},
    {u"Лог шкалы", u"Tension(Input,10)"},
    {u"Инвертировать лог шкалы", u"Tension(Input,-10)"},
    {u"Переключатель", u"Round(Input)"},
    {u"Ступени", u"Int(Input*9)/8"},
    {u"Ступени (центы до полутонов)", u"Int(Input*25)/24"},
    {u"Первая половина", u"Input*0.5"},
    {u"Вторая половина", u"Input*0.5+0.5"},
    {u"Мертвая зона центр (малый)", u"Min(Input*1.1,0.5)+Max(Input*1.1,0.6)-0.6"},
    {u"Центр мертвая зона (большой)", u"Min(Input*1.3,0.5)+Max(Input*1.3,0.8)-0.8"},
    {u"MIDI CC сосредоточено около 63", u"Input*1.00793650794"},
    {u"MIDI CC сосредоточено около 64", u"Input*0.9921875"},
    {u"-Связь (относительная)", nullptr},
    {u"По умолчанию прирост", u"Input"},
    {u"Перевернутый прирост", u"-Input"},
    {u"прирост на 4x меньше", u"Input*0.25"},
    {u"прирост на 2x меньше", u"Input*0.5"},
    {u"прирост на 2x больше", u"Input*2"},
    {u"прирост на 4x больше", u"Input*4"},
    {u"Шаг 1/50", u"0.02"},
    {u"Шаг 1/20", u"0.05"},
    {u"Шаг 1/10", u"0.1"},
    {u"Логическое форсирование", u"Ceil(Input)"},
    {u"-Специальные", nullptr},
    {u"Launchpad XY - X", u"(Frac(Input*7.875+0.001)-0.001)*1.142857142857143"},
    {u"Launchpad XY - Y", u"Int(Input*8)*0.14285714285714285"},
};

} // namespace

// The span views a constant table that lives as long as the program, so callers may keep it.
std::span<const TLinkFormulaPreset> LinkFormulaPresets() { return Presets; }

void FillLinkFormulaMenu(TMenuItem& Menu, std::function<void(const std::u16string& Formula)> OnPick)
{
    Menu.Clear();
    for (const TLinkFormulaPreset& Preset : Presets) {
        auto* Item = new TMenuItem(nullptr);
        Item->Caption = Preset.Caption;
        // Headings have a null formula, which must not reach the string conversions below.
        if (Preset.Formula) {
            Item->Hint = Preset.Formula;
            // The handler owns its copy of the text and of OnPick, so it does not depend on this
            // call's arguments.
            Item->OnClick = [OnPick, Formula = std::u16string(Preset.Formula)](TObject&) { OnPick(Formula); };
        }
        Menu.Add(Item);
    }
}
