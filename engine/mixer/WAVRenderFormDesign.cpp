// The render dialog's controls: four collapsible option panels, the panel shown while
// rendering, the gauge and the bottom row of buttons.
#include "engine/mixer/WAVRenderForm.h"

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "platform/vcl/StringList.h"

#include <initializer_list>

namespace {

// Panel widths, the default row width and the client size all follow from this.
constexpr int32_t FormWidth = 440;
constexpr int32_t RowHeight = 20;
constexpr int32_t PanelCaptionHeight = 18;
constexpr int32_t LabelWidth = 110;
// Far below any real row, so a hidden control given this top sorts after the visible ones when it
// is shown.
constexpr int32_t HiddenTop = 10000;
// TColor keeps blue in the high byte: this is red 0x31, green 0x37, blue 0x3B.
constexpr TColor PanelColor = 0x3B3731;
constexpr TColor TextColor = 0xD3CFC9;

TStringList Lines(std::initializer_list<const char16_t*> Texts)
{
    TStringList L;
    for (const char16_t* T : Texts)
        L.Add(T);
    return L;
}

// Parent is passed to the constructor as the owner, which in the VCL frees the control, so the
// form's plain pointers are never deleted by hand. The common font is applied here; a caller that
// wants another size or face must set it afterwards.
template <class T> T* Make(TWinControl* Parent, const char16_t* Name, TRect Bounds)
{
    T* C = new T(Parent);
    // Stored options are found by control name, so renaming a kept control loses its saved value.
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBoundsRect(Bounds);
    C->QuickFont().SetName("P_Normal");
    C->QuickFont().SetColor(TextColor);
    return C;
}

// Order: the form lines its top-aligned controls up by their tags.
TVectorPanel* MakePanel(TWinControl* Parent, const char16_t* Name, const char16_t* Caption, int32_t Height,
                        intptr_t Order)
{
    TVectorPanel* P = Make<TVectorPanel>(Parent, Name, {0, 0, FormWidth, Height});
    P->SetCaption(Caption);
    P->SetColor(PanelColor);
    // The tag has to be in place before SetAlign, since alignment reads it to order the panels.
    P->Tag = Order;
    P->SetAlign(alTop);
    P->SetCaptionHeight(PanelCaptionHeight);
    // Added to the options the panel already has, so its own defaults survive.
    P->SetScrollOptions(P->ScrollOptions() | sbCollapsible | sbFullCaption);
    return P;
}

TQuickLabel* MakeLabel(TWinControl* Parent, const char16_t* Name, const char16_t* Caption, TRect Bounds)
{
    TQuickLabel* L = Make<TQuickLabel>(Parent, Name, Bounds);
    L->SetOptions(L->Options() | loTransparent | loVCenter);
    L->SetCaption(Caption);
    return L;
}

TVectorCheckBox* MakeCheck(TWinControl* Parent, const char16_t* Name, const char16_t* Caption, const char16_t* Hint,
                           bool Checked, TRect Bounds)
{
    TVectorCheckBox* B = Make<TVectorCheckBox>(Parent, Name, Bounds);
    B->SetCaption(Caption);
    B->Hint = Hint;
    B->SetOptions2(B->Options2() | tbStayDown);  // a click toggles it
    B->SetChecked(Checked);
    return B;
}

// Fills in the choices but selects none. Starting values are set in the form's constructor, once
// the items exist. A hint beginning with "|" has an empty short part, by VCL convention, and
// carries its text in the long part.
TQuickCombo* MakeCombo(TWinControl* Parent, const char16_t* Name, const TStringList& Items, const TStringList& Hints,
                       const char16_t* Hint, TRect Bounds)
{
    TQuickCombo* C = Make<TQuickCombo>(Parent, Name, Bounds);
    C->SetItems(Items);
    C->SetHints(Hints);
    C->Hint = Hint;
    return C;
}

TVectorSlider* MakeSlider(TWinControl* Parent, const char16_t* Name, int32_t Max, int32_t Value, TRect Bounds)
{
    TVectorSlider* S = Make<TVectorSlider>(Parent, Name, Bounds);
    S->SetOrientation(trHorizontal);
    // The range is set before the value so that the value already lies inside it. The same number
    // also becomes the default.
    S->SetMin(0);
    S->SetMax(Max);
    S->SetDefaultValue(Value);
    S->SetValue(Value);
    return S;
}

// Gives the bounds of one row inside a panel, counted from 0 below the caption. Rows are 22 apart:
// Row(1, 120, 180) has its top at 18 + 4 + 22 = 44 and yields {120, 44, 300, 64}. The default
// width leaves 8 on both sides.
TRect Row(int32_t Index, int32_t Left = 8, int32_t Width = FormWidth - 16)
{
    const int32_t Top = PanelCaptionHeight + 4 + Index * (RowHeight + 2);
    return {Left, Top, Left + Width, Top + RowHeight};
}

// Three rows need 18 + 8 + 66 = 92. The last of them ends at 86, which leaves 6 below it.
int32_t PanelHeight(int32_t Rows) { return PanelCaptionHeight + 8 + Rows * (RowHeight + 2); }

} // namespace

void TWAVRenderForm::DesignControls()
{
    SetName(u"WAVRenderForm");
    SetCaption(u"WAV рендеринг");
    Position = TPosition::poScreenCenter;
    KeyPreview = true;
    DesignTypeBox();
    DesignFormatBox();
    DesignQualityBox();
    DesignMiscBox();
    DesignAdBox();
    DesignButtons();
    // The row counts repeat those given to the five panels, so a row added to a panel must be
    // added here too. The sum is 696, and it includes AdBox although that starts hidden, so there
    // is room for it when a render begins.
    SetClientSize(FormWidth, 26 + PanelHeight(3) + PanelHeight(5) + PanelHeight(5) + PanelHeight(4) +
                                 PanelHeight(5) + 2 * RowHeight + 16);
}

void TWAVRenderForm::DesignTypeBox()
{
    TypeBox = MakePanel(this, u"TypeBox", u"Тип проекта", PanelHeight(3), 1);
    ModeLabel = MakeLabel(TypeBox, u"ModeLabel", u"Режим", Row(0, 8, LabelWidth));
    // The position is passed straight to SetSongPatternSwitch, so the order of the items matters.
    // UpdateRenderInfo replaces the text of the first one to show whether a selection is rendered.
    ModeBox = MakeCombo(TypeBox, u"ModeBox", Lines({u"Песня", u"Паттерн"}), {}, u"", Row(0, 120, 180));
    LMLabel = MakeLabel(TypeBox, u"LMLabel", u"Хвост", Row(1, 8, LabelWidth));
    // The position becomes TailMode unchanged, so the items must stay in the order of the
    // RenderTail values.
    LMBox = MakeCombo(TypeBox, u"LMBox", Lines({u"Вырезать остальные", u"Оставить остальные", u"Вернуть оставшиеся"}),
                      Lines({u"Не рендерить хвост (цикл рендеринга)", u"Оставить рендеринг хвоста (рендеринг песни)",
                             u"Вернуть рендеринг хвоста (цикл рендеринга)"}),
                      u"|Что делать с хвостом?", Row(1, 120, 180));
    InfoLabel = MakeLabel(TypeBox, u"InfoLabel", u"Общее время:", Row(2));
}

void TWAVRenderForm::DesignFormatBox()
{
    FormatBox = MakePanel(this, u"FormatBox", u"Формат вывода", PanelHeight(5), 2);
    // 424 / 5 is cut to 84, so the fifth box ends at 428, just inside the row's right edge at 432.
    const int32_t W = (FormWidth - 16) / 5;
    WAVBox = MakeCheck(FormatBox, u"WAVBox", u"WAV", u"", true, Row(0, 8, W));
    MP3Box = MakeCheck(FormatBox, u"MP3Box", u"MP3", u"", false, Row(0, 8 + W, W));
    OGGBox = MakeCheck(FormatBox, u"OGGBox", u"OGG", u"", false, Row(0, 8 + 2 * W, W));
    FlacBox = MakeCheck(FormatBox, u"FlacBox", u"FLAC", u"", false, Row(0, 8 + 3 * W, W));
    MIDBox = MakeCheck(FormatBox, u"MIDBox", u"MID", u"", false, Row(0, 8 + 4 * W, W));
    WFLabel = MakeLabel(FormatBox, u"WFLabel", u"Качество WAV", Row(1, 8, LabelWidth));
    // The order must match the WAVFormats table in RenderOptions and FormatItemFloat, which
    // expects the float format at position 2.
    WFBox = MakeCombo(FormatBox, u"WFBox", Lines({u"16-бит (int)", u"24-бит (int)", u"32-бит (float)"}),
                      Lines({u"16-битный целочисленный формат", u"24-битный целочисленный формат",
                             u"32-бит плавающей точкой формат"}),
                      u"|Формат файла WAV", Row(1, 120, 180));
    MP3Label = MakeLabel(FormatBox, u"MP3Label", u"Битрейт MP3", Row(2, 8, LabelWidth));
    // The slider's value is an index into the rate table, hence the maximum of size - 1. Starting
    // at 9 needs at least ten entries; the OGG slider below works the same way.
    MP3BitrateSlider = MakeSlider(FormatBox, u"MP3BitrateSlider", int32_t(MP3BitRates.size()) - 1, 9, Row(2, 120, 180));
    MP3BitrateLabel = MakeLabel(FormatBox, u"MP3BitrateLabel", u"", Row(2, 310, 100));
    OggLabel = MakeLabel(FormatBox, u"OggLabel", u"Битрейт OGG", Row(3, 8, LabelWidth));
    OggBitrateSlider = MakeSlider(FormatBox, u"OggBitrateSlider", int32_t(OggBitRates.size()) - 1, 9, Row(3, 120, 180));
    OggBitrateLabel = MakeLabel(FormatBox, u"OggBitrateLabel", u"", Row(3, 310, 100));
    FlacLabel = MakeLabel(FormatBox, u"FlacLabel", u"Сжатие FLAC", Row(4, 8, LabelWidth));
    // RenderOptions divides by 8, this slider's maximum; the two must change together.
    FlacCompressionSlider = MakeSlider(FormatBox, u"FlacCompressionSlider", 8, 5, Row(4, 120, 100));
    FlacCompressionLevelLabel = MakeLabel(FormatBox, u"FlacCompressionLevelLabel", u"", Row(4, 225, 50));
    FlacBitDepthLabel = MakeLabel(FormatBox, u"FlacBitDepthLabel", u"Качество FLAC", Row(4, 280, 70));
    // Position 1 means 24 bits to RenderOptions, and any other value means 16.
    FlacBitDepthBox = MakeCombo(FormatBox, u"FlacBitDepthBox", Lines({u"16-бит (int)", u"24-бит (int)"}),
                                Lines({u"16-битный целочисленный формат", u"24-битный целочисленный формат"}),
                                u"|Глубина бита FLAC", Row(4, 350, 82));
}

void TWAVRenderForm::DesignQualityBox()
{
    QualityBox = MakePanel(this, u"QualityBox", u"Качество", PanelHeight(5), 3);
    IPLabel = MakeLabel(QualityBox, u"IPLabel", u"Ресемплинг", Row(0, 8, LabelWidth));
    // The value goes unchanged into the Interpolation option and the constructor selects 4, so
    // inserting or reordering items changes what both mean.
    IPBox = MakeCombo(QualityBox, u"IPBox",
                      Lines({u"-Низкое качество / быстрый", u"2-точки линейный", u"6-точек Эрмита",
                             u"-Среднее качество", u"16-точек", u"24-точки", u"32-точки", u"64-точки",
                             u"-Высокое качество / медленный", u"128-точек", u"256-точек", u"512-точек"}),
                      {}, u"|Метод интерполяции для каналов трека", Row(0, 120, 180));
    DitherBox = MakeCheck(QualityBox, u"DitherBox", u"Дизеринг", u"|Сглаживание 16-бит выхода", false, Row(1));
    PlugHQBox = MakeCheck(QualityBox, u"PlugHQBox", u"HQ для всех плагинов",
                          u"|Для плагинов, которые поддерживают режим высокого качества", true, Row(2));
    KV720HQBox = MakeCheck(QualityBox, u"KV720HQBox", u"Свободный алиас KV720", u"|^^Наследие^Сглаженый KV720 синтезатор",
                           true, Row(3));
    NoPolyBox = MakeCheck(QualityBox, u"NoPolyBox", u"Отключить максимальную полифонию",
                          u"|Отключает предел каналов полифонии", true, Row(4));
}

void TWAVRenderForm::DesignMiscBox()
{
    // FormShow hides this whole panel for mixer rendering, but RenderOptions goes on reading its
    // boxes.
    MiscBox = MakePanel(this, u"MiscBox", u"Прочее", PanelHeight(4), 4);
    AcidBox = MakeCheck(MiscBox, u"AcidBox", u"Сохранить ACIDized ™", u"|Для файла будет использовано в Sony ACID™", true,
                        Row(0));
    SliceMarkersBox = MakeCheck(MiscBox, u"SliceMarkersBox", u"Сохранить фрагмент маркеров",
                                u"|Сохранить фрагмент маркеров в аудио файл", false, Row(1));
    LCBox = MakeCheck(MiscBox, u"LCBox", u"Трим PDC задержки", u"|Включить PDC", true, Row(2));
    BatchBox = MakeCheck(MiscBox, u"BatchBox", u"Разделить каналы микшера",
                         u"|Экспорт пакетов микшера дорожек в отдельные wave файлы", false, Row(3));
}

// What shows while rendering: the labels of a program without a web page.
void TWAVRenderForm::DesignAdBox()
{
    AdBox = MakePanel(this, u"AdBox", u"Это рендеринг", PanelHeight(5), 5);
    // Top-aligned controls shown later line up by their tops: these stay below the options.
    AdBox->SetTop(HiddenTop);
    // ShowRenderRunning shows it together with the gauge when a render starts.
    AdBox->SetVisible(false);
    // Built with Make rather than MakePanel, so it keeps its fixed bounds and gets no caption, tag
    // or collapsing.
    WebPanel = Make<TVectorPanel>(AdBox, u"WebPanel", {4, PanelCaptionHeight + 2, FormWidth - 4, PanelHeight(5) - 4});
    WebPanel->SetColor(PanelColor);
    NoInternetLabel1 = MakeLabel(WebPanel, u"NoInternetLabel1", u"Нет Интернета! :(", {8, 4, 300, 34});
    NoInternetLabel1->QuickFont().SetSize(21);
    NoInternetLabel2 = MakeLabel(WebPanel, u"NoInternetLabel2", u"Подключение к Интернету позволит:", {8, 38, 300, 56});
    NoInternetLabel4 = MakeLabel(WebPanel, u"NoInternetLabel4", u"Еженедельная проверка обновлений", {20, 58, 300, 76});
    NoInternetLabel5 = MakeLabel(WebPanel, u"NoInternetLabel5", u"Панель новостей", {20, 78, 300, 96});
    RSSLabel = MakeLabel(WebPanel, u"RSSLabel", u"B", {340, 20, 400, 80});
    // Replaces the font Make has set, so the letter is drawn with this font's glyph for it.
    RSSLabel->QuickFont().SetName("P_WebSymbols");
    RSSLabel->QuickFont().SetSize(40);
}

void TWAVRenderForm::DesignButtons()
{
    RenderGauge = Make<TQuickGauge>(this, u"RenderGauge", {0, 0, FormWidth, RowHeight});
    RenderGauge->Tag = 6;
    RenderGauge->SetAlign(alTop);
    // One below AdBox's top, so the gauge lines up after that panel when both are shown.
    RenderGauge->SetTop(HiddenTop + 1);
    RenderGauge->SetVisible(false);
    RenderGauge->Hint = u"|Рендеринг прогресса (тактов)";
    // The position given here is only a placeholder: with alCustom the form's OnAlignPosition
    // handler decides where a button goes.
    const auto Button = [this](const char16_t* Name, const char16_t* Caption, const char16_t* Hint, intptr_t Tag,
                               int32_t Width) {
        TQuickBtn* B = Make<TQuickBtn>(this, Name, {0, 0, Width, RowHeight + 4});
        B->SetCaption(Caption);
        B->Hint = Hint;
        B->Tag = Tag;
        B->SetAlign(alCustom);
        return B;
    };
    // Has to be made before the other two, because PlaceBottomButtons reads its Left and margins
    // to place them.
    OkBtn = Button(u"OkBtn", u"Старт", u"|^^Ввод^Старт рендеринга", 101, 90);
    OkBtn->SetAccelKey(13);
    OkBtn->SetAlignWithMargins(true);
    OkBtn->Margins().SetBounds(4, 4, 4, 4);
    // The tags 111 and 112 must equal CancelTag and BackgroundTag in the form's code. The width
    // matches the start button's, as the two take turns in the same place.
    CancelBtn = Button(u"CancelBtn", u"Отменить", u"|^^Escape^Прервать рендеринг", 111, 90);
    CancelBtn->SetAccelKey(27);
    CancelBtn->SetVisible(false);
    BackBtn = Button(u"BackBtn", u"Фоновый рендеринг", u"|Разрешить процессы для других приложений", 112, 150);
}
