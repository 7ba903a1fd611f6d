/*
 * Builds the MIDI import dialog in code, fits it to the stream being imported and turns its
 * controls into a TMIDIImportChoice. The constructor lays out every control, Fill then sets the
 * track list and hides what this import does not ask, and Choice reads the result. Fill and Choice
 * are tied by FirstTrack and by the row order of TrackSelect: all tracks, a separator, then one
 * row for each track. A change to those rows must be made in both.
 */
#include "engine/files/MIDIImportForm.h"

#include <string>

#include "Units/controls/CommonQuickControls2_BitTable.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/gui/QuickControls.h"
#include "engine/files/MIDIFileParser.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t ImportWidth = 300;
constexpr int32_t ImportRow = 20;
constexpr int32_t ControllerRows = 13; // the panel's height the controller choice takes
constexpr TColor ImportFormColor = 6051405;
constexpr TColor ImportTextColor = 0xD3CFC9;

// Creates a control with Parent as both its owner and its visual parent, so by the VCL rule the
// parent frees it. Bounds are relative to Parent.
template <class T> T* ImportControl(TWinControl* Parent, const char16_t* Name, TRect Bounds)
{
    T* C = new T(Parent);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBoundsRect(Bounds);
    C->QuickFont().SetName("P_Normal");
    C->QuickFont().SetColor(ImportTextColor);
    return C;
}

TQuickLabel* ImportLabel(TWinControl* Parent, const char16_t* Name, const char16_t* Caption, int32_t Top)
{
    TQuickLabel* L = ImportControl<TQuickLabel>(Parent, Name, {8, Top, ImportWidth - 8, Top + ImportRow});
    L->SetAlignment(taRightJustify);
    L->SetOptions(L->Options() | loTransparent | loVCenter);
    L->SetCaption(Caption);
    return L;
}

TVectorCheckBox* ImportCheck(TWinControl* Parent, const char16_t* Name, const char16_t* Caption,
                             const char16_t* Hint, bool Checked, int32_t Top)
{
    TVectorCheckBox* B = ImportControl<TVectorCheckBox>(Parent, Name, {8, Top, ImportWidth - 8, Top + ImportRow});
    B->SetCaption(Caption);
    B->Hint = Hint;
    B->SetOptions2(B->Options2() | tbStayDown);
    B->SetChecked(Checked);
    // Anchored to the bottom so that the boxes move up with the panel's lower edge when Fill makes
    // the panel shorter.
    B->SetAnchors(akLeft | akBottom);
    return B;
}

// N "event" or "events", as the hints count them.
std::u16string Plural(int32_t N, const char16_t* Word)
{
    return Utf8ToUtf16(std::to_string(N)) + u" " + Word + (N > 1 ? u"s" : u"");
}

} // namespace

TMIDIImportForm::TMIDIImportForm(TComponent* AOwner) : TVNBaseVectorForm(AOwner)
{
    {
        // The inner block ends the bracket's life once the controls exist, so the calls below run
        // outside it.
        TLoadingBracket Design(*this);
        DesignControls();
    }
    SetNoResize();
    SetBorderStyle(vfbsPopup);
    OnShow = [this](TObject&) { FormShow(); };
}

void TMIDIImportForm::DesignControls()
{
    SetName(u"MIDIImportForm");
    SetCaption(u"Импорт MIDI данных");
    Position = TPosition::poScreenCenter;
    ScreenSnap = true;
    ShowHint = true;
    SetColor(ImportFormColor);

    // The height of 300 is provisional; the real one is set below once the rows are placed.
    OptionsBox = ImportControl<TVectorPanel>(this, u"OptionsBox", {0, 0, ImportWidth, 300});
    OptionsBox->SetAlign(alTop);
    OptionsBox->SetAlignWithMargins(true);
    OptionsBox->Margins().SetBounds(1, 0, 1, 8);

    TrackLabel = ImportLabel(OptionsBox, u"TrackLabel", u"Какие треки для импорта?", 4);
    TrackSelect = ImportControl<TQuickCombo>(OptionsBox, u"TrackSelect", {40, 26, 260, 46});
    TStringList Items;
    // Fill reads this caption back as its first row, so it must stay item 0.
    Items.Add(u"Все треки");
    TrackSelect->SetItems(Items);
    ChanLabel = ImportLabel(OptionsBox, u"ChanLabel", u"Какие каналы для импорта?", 52);
    ChanFilterSelect = ImportControl<TQuickBitTable>(OptionsBox, u"ChanFilterSelect", {70, 74, 230, 110});
    // Dots 0 to 15 in two lines of eight, one for each MIDI channel; Choice takes dot n as bit n.
    ChanFilterSelect->SetMax(15);
    ChanFilterSelect->SetDotsPerLine(8);
    ChanFilterSelect->Hint = u"|Отменяет выбор MIDI-каналов для фильтрации";
    CtrlLabel = ImportLabel(OptionsBox, u"CtrlLabel", u"Какой контроллер для импорта?", 116);
    CtrlSelect = ImportControl<TVectorDigiWheel>(OptionsBox, u"CtrlSelect", {130, 138, 170, 158});
    // One below the valid controller numbers 0 to 127: -1 means every controller and is the
    // starting value.
    CtrlSelect->SetMin(-1);
    CtrlSelect->SetMax(127);
    CtrlSelect->SetNumDigits(2);
    CtrlSelect->SetCaption(u"⋯");
    CtrlSelect->SetValue(-1);

    constexpr int32_t Checks = 166;
    NewProjBox = ImportCheck(OptionsBox, u"NewProjBox", u"Начать новый проект",
                             u"|Пустой проект или добавить к существующему?", true, Checks);
    // Shares its row with NewProjBox. The two never show together after Fill, as one needs
    // AsProject and the other its opposite.
    BlendBox = ImportCheck(OptionsBox, u"BlendBox", u"Смешать с существующими данными",
                           u"|Не удаляйте перед импортом", false, Checks);
    TrackBox = ImportCheck(OptionsBox, u"TrackBox", u"Создавать один канал на дорожку",
                           u"|Один канал на дорожке или на канал MIDI?", true, Checks + 22);
    ForceStartBox = ImportCheck(OptionsBox, u"ForceStartBox", u"Выровнять события",
                                u"|Удаляет любые приглушенные части в начале", false, Checks + 44);
    LSDBox = ImportCheck(OptionsBox, u"LSDBox", u"Добавить Brivo LCD в проект", u"|Направлять все каналы в Brivo LCD",
                         true, Checks + 66);
    // The last row starts at 166 + 66 = 232; with its 20 pixels and 4 below, the panel is 256
    // high.
    OptionsBox->SetHeight(Checks + 66 + ImportRow + 4);

    OkBtn = ImportControl<TSysBtn>(this, u"OkBtn", {0, 0, 90, ImportRow + 4});
    OkBtn->SetCaption(u"Принять");
    OkBtn->Tag = 101;
    OkBtn->SetAlign(alCustom);
    OkBtn->SetAccelKey(13);
    OkBtn->SetSysCommand(TSysCommand::scModalOk);
    // Two pixels wider than the panel for its side margins. With a panel of 256 the client height
    // is 26 + 256 + 8 + 20 + 12 = 322.
    SetClientSize(ImportWidth + 2, 26 + OptionsBox->Height() + 8 + ImportRow + 12);
}

// Makes the track list stick out equally on both sides of the channel table. In the design layout
// the left edges are 70 and 40, so the gap is 30 and the width 30 * 2 + 160 = 220. It is worked
// out after SetPopupsDispMetrics, from the positions the controls have by then.
void TMIDIImportForm::FormShow()
{
    SetPopupsDispMetrics(*this);
    const int32_t Gap = ChanFilterSelect->Left() - TrackSelect->Left();
    TrackSelect->SetWidth(Gap * 2 + ChanFilterSelect->Width());
}

// Items and Hints are built in parallel, one hint for each row, so a row added to one needs an
// entry in the other.
void TMIDIImportForm::Fill(const TMidiStream& Stream, bool AsProject, bool NoteImport)
{
    const int32_t Count = Stream.TrackCount();
    FirstTrack = Stream.FFormat == 1 && Count > 1 ? 1 : 0;
    int32_t Events = 0;
    for (int32_t T = FirstTrack; T < Count; ++T)
        Events += Stream.Tracks(T)->EventCount();
    const int32_t Offered = Count - FirstTrack;
    TStringList Items, Hints;
    Items.Add(TrackSelect->Items().Strings(0));
    Hints.Add(Utf8ToUtf16(std::to_string(Events)) + u" total events in " + Plural(Offered, u"track"));
    // With no track to offer there is no separator either. Otherwise track T sits at row T -
    // FirstTrack + 2, which Choice reverses.
    if (FirstTrack < Count) {
        Items.Add(u"-");
        Hints.Add(u"");
    }
    for (int32_t T = FirstTrack; T < Count; ++T) {
        const TMidiTrack& Track = *Stream.Tracks(T);
        // The name is stored as bytes and read as code page 1252. A nameless track shows its index
        // in the stream, so the first one offered after a tempo track is "Track 1".
        Items.Add(Track.FName.empty() ? u"Track " + Utf8ToUtf16(std::to_string(T)) : Cp1252ToUtf16(Track.FName));
        Hints.Add(Plural(Track.EventCount(), u"event") + u" in track");
    }
    TrackSelect->SetItems(Items);
    TrackSelect->SetHints(Hints);
    TrackSelect->SetItemIndex(0);

    ChanFilterSelect->SetAll();

    if (NoteImport) {
        CtrlLabel->SetVisible(false);
        CtrlSelect->SetVisible(false);
        // Both heights are lowered from their present values, so a second Fill for notes on the
        // same dialog would shrink it again.
        OptionsBox->SetHeight(OptionsBox->Height() - ControllerRows);
        SetClientSize(ClientWidth(), ClientHeight() - ControllerRows);
    }
    // Hiding a box leaves its check mark as it was, which Choice has to allow for.
    NewProjBox->SetVisible(AsProject);
    TrackBox->SetVisible(AsProject);
    LSDBox->SetVisible(AsProject);
    // Count includes a tempo track that is not offered: a format 1 stream with one tempo and one
    // note track still gets the check.
    TrackBox->SetChecked(Count > 1);
    BlendBox->SetVisible(NoteImport && !AsProject);
}

TMIDIImportChoice TMIDIImportForm::Choice() const
{
    TMIDIImportChoice C;
    const int32_t Item = TrackSelect->ItemIndex();
    // Rows 0 and 1, all tracks and the separator, both give -1. With FirstTrack 1, row 2 is track
    // 1 and row 3 is track 2.
    C.Track = Item >= 2 ? FirstTrack + Item - 2 : -1;
    for (int32_t Bit = 0; Bit < 16; ++Bit)
        if (ChanFilterSelect->BitState(Bit))
            C.Channels |= uint16_t(1u << Bit);
    C.Controller = CtrlSelect->Value();
    C.Blend = BlendBox->Checked();
    // The box starts out checked, so without the visibility test an import into the open project
    // would report a new one.
    C.NewProject = NewProjBox->Visible() && NewProjBox->Checked();
    C.ForceStart = ForceStartBox->Checked();
    C.TrackPerChannel = TrackBox->Checked();
    // LSDBox is shown and hidden together with NewProjBox, so NewProject already covers its
    // visibility.
    C.AddLCD = C.NewProject && LSDBox->Checked();
    return C;
}
