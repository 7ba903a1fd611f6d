/*
 * Holds the picker's tiles and turns input into hovering, choosing, dragging and closing. An Open
 * call fills PlugItems, picks the current category and lays the tiles out; after that, the mouse,
 * keys and search meet in Hover, which sets the selection, starts previews and may switch the
 * category. Choose acts on the selected tile and calls the engine through FLinks. FinishClose is
 * the common end: it marks the picker as closing, restores the project's state for the project
 * picker and tells the window. A picker is used once, since nothing clears FClosing again.
 */
#include "Units/host/engine/PlugList.h"

#include <cmath>

#include "Units/gui/QuickFont.h"
#include "Units/host/engine/PlugListAnimation.h"
#include "Units/host/engine/PlugTilePictures.h"
#include "platform/win/Keyboard.h"

namespace {

// Font sizes, widths and gaps are given before scaling; they are multiplied by the area's Scaling
// where they are used.
constexpr float CategoryFontMax = 19, CategoryFontMin = 13;
constexpr float PresetTitleFont = 17;
constexpr float TextTileWidth = 300;
constexpr float CategoryGap = 8;
constexpr int32_t PanStep = 64;

std::unique_ptr<TPlugItem> CategoryTile(int32_t Type, const std::u16string& Title, const std::u16string& Folder)
{
    auto Item = std::make_unique<TPlugItem>();
    Item->ItemType = Type;
    Item->Title = Title;
    Item->FileName = Folder;
    return Item;
}

// Moves the tiles over and leaves From full of empty pointers, so it must not be read afterwards.
void Append(TPlugItems& To, TPlugItems&& From)
{
    for (auto& I : From)
        To.push_back(std::move(I));
}

} // namespace

// The modular bit is split off, so that the other methods can compare Mode directly: 0x81 becomes
// mode 1 with FModular set. PickerWirrowizing is set here and stays set until a choice is finished
// or the picker closes without one.
TPlugList::TPlugList(int32_t AMode, int32_t ATarget, TPlugListLinks& Links)
    : Mode(AMode & ~ModularPickerBit), Target(ATarget), FLinks(Links), FModular(AMode & ModularPickerBit)
{
    if (FModular)
        PickerWirrowizing = true;
}

TPlugList::~TPlugList() = default;

void TPlugList::OpenPluginPicker(int32_t List, const TPluginPickerSources& Sources, const TPlugListLayoutArea& Area)
{
    FArea = Area;
    FArea.ProjectPicker = false;
    FArea.BothLists = List < 0;
    // List 0 leaves out the effects and 1 the generators; -1 and -2 read both.
    const bool Generators = List != 1, Effects = List != 0;
    const std::u16string GenFolder = Sources.DatabaseFolder + u"Generators/";
    const std::u16string EffFolder = Sources.DatabaseFolder + u"Effects/";
    // Without a font this stays null, and the preset reader gets a null title font.
    std::unique_ptr<TQuickFont> TitleFont;
    if (Sources.Font) {
        TitleFont = std::make_unique<TQuickFont>(*Sources.Font);
        TitleFont->SetSize(PresetTitleFont * Area.Scaling);
    }
    const int32_t TextWidth = int32_t(std::lround(TextTileWidth * Area.Scaling));
    TPlugItems Presets;
    if (Generators) {
        FLinks.ShowHint(u"Scanning plugin database (generators)...");
        Append(PlugItems, ReadCategoryTiles(GenFolder, itGeneratorCategory));
        Append(Presets, ReadPresetTiles({GenFolder, itGeneratorPreset, false, TitleFont.get(), TextWidth}));
    }
    // The "All" tile stands between the generator and effect categories. The presets are gathered
    // apart and appended last, so that the categories come first in PlugItems.
    PlugItems.push_back(CategoryTile(itAllCategory, u"All", Sources.DatabaseFolder));
    if (Generators)
        PlugItems.push_back(CategoryTile(itGeneratorsMore, u"...", GenFolder));
    if (Effects) {
        FLinks.ShowHint(u"Scanning plugin database (effects)...");
        Append(PlugItems, ReadCategoryTiles(EffFolder, itEffectCategory));
        PlugItems.push_back(CategoryTile(itEffectsMore, u"...", EffFolder));
        Append(Presets, ReadPresetTiles({EffFolder, itEffectPreset, List != -2, TitleFont.get(), TextWidth}));
    }
    Append(PlugItems, std::move(Presets));
    FLinks.ShowHint(u"");
    // The pictures come before the layout, because a tile's size is that of its picture and a tile
    // without one measures 0.
    AddCategoryPictures(Sources.Font);
    // Relayout dereferences FCurCat, so it has to be set first. The pointer stays good when
    // PlugItems grows or loses other tiles, since the list owns each tile through its own pointer.
    for (auto& I : PlugItems)
        if (I->ItemType == itAllCategory)
            FCurCat = I.get();
    Relayout();
}

void TPlugList::OpenProjectPicker(int32_t List, TPlugItems Tiles, const TPlugListLayoutArea& Area, bool ShiftHeld)
{
    FArea = Area;
    FArea.ProjectPicker = true;
    FArea.BothLists = true;
    PlugItems = std::move(Tiles);
    // Tiles must include the category tile chosen here; without it FCurCat would stay null for the
    // Relayout below.
    const int32_t Opening = List < 0 ? itAllCategory : List == 1 ? itChannelsCategory : itPatternsCategory;
    for (auto& I : PlugItems)
        if (I->ItemType == Opening)
            FCurCat = I.get();
    // Hovering previews when the song isn't playing in song mode and Shift is up, or when it is
    // playing and Shift is held; the other two cases leave it silent.
    EnablePreview = FLinks.SongPlaysInSongMode() == ShiftHeld;
    // Saved before a hover can change what is shown or played; FinishClose restores it.
    FLinks.SaveProjectState();
    Relayout();
}

// The names shrink a point at a time until each list's row fits its share of the width.
void TPlugList::AddCategoryPictures(TQuickFont* Font)
{
    if (!Font)
        return;
    TQuickFont CatFont(*Font);
    // With both lists in a client width of 1000, each row may take 500.
    const float Share = float(FArea.ClientWidth) / (FArea.BothLists ? 2.f : 1.f);
    for (float Size = CategoryFontMax; Size >= CategoryFontMin; --Size) {
        CatFont.SetSize(Size * FArea.Scaling);
        float Rows[2] = {0, 0};
        for (const auto& I : PlugItems) {
            if (!I->IsCategory())
                continue;
            double W = 0, H = 0;
            CatFont.GetTextWH(I->Title, W, H, 0, 0);
            // A tile whose block is negative counts towards the first row.
            Rows[std::max(0, PlugItemBlock(*I))] += float(W) + CategoryGap * FArea.Scaling;
        }
        // If even the smallest size is too wide, the loop runs out and the font keeps that size.
        if (std::max(Rows[0], Rows[1]) <= Share)
            break;
    }
    for (auto& I : PlugItems)
        if (I->IsCategory())
            I->Bitmap = MakeTextTile(CatFont, I->Title, 0);
}

void TPlugList::Relayout()
{
    LayoutPlugItems(PlugItems, *FCurCat, FArea);
    // A gliding window moves the tiles to their new places itself.
    if (Glide)
        return;
    // Without gliding, the current and the M centres both jump to the target. The zone is placed
    // last, after the centre and the alpha are set.
    for (auto& I : PlugItems) {
        I->CenterX = I->MCenterX = I->OrigCenterX;
        I->CenterY = I->MCenterY = TargetCenterY(*I, FArea.Scaling);
        I->AnimAlpha = TargetAnimAlpha(*I);
        PlaceZone(*I);
    }
}

int32_t TPlugList::ItemAt(int32_t X, int32_t Y) const
{
    for (int32_t i = 0; i < int32_t(PlugItems.size()); ++i) {
        const TRect& R = PlugItems[i]->ZoneR;
        // The right and bottom edges are outside, so tiles that touch don't share a pixel. Where
        // zones overlap, the first in the list wins.
        if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom)
            return i;
    }
    return -1;
}

void TPlugList::Hover(int32_t Index)
{
    // Returning for an unchanged index keeps every small mouse move over a tile from restarting
    // its preview.
    if (!Shown || FClosing || Index == SelItemNum)
        return;
    SelItemNum = Index;
    for (auto& I : PlugItems)
        I->MarkNum = 0;
    // Moving off the tiles clears the selection and the marks but keeps the current category.
    if (Index < 0)
        return;
    TPlugItem& Item = *PlugItems[Index];
    if (Mode == ProjectPickerMode)
        HoverProjectItem(Item);
    if (!Item.PreviewPath.empty())
        FLinks.PreviewFile(Item.PreviewPath);
    if (Item.IsCategory() && FCurCat != &Item) {
        FCurCat = &Item;
        Relayout();
    }
}

void TPlugList::HoverProjectItem(const TPlugItem& Item)
{
    // HasChangedPlaying isn't reset here: it stays set until closing, where it tells the restore
    // that playback was touched.
    if (HasChangedPlaying)
        FLinks.StopPatternPreview();
    if (Item.ItemType == itChannel) {
        if (EnablePreview)
            FLinks.PreviewChannel(Item.Tag);
        FLinks.ShowChannelAlone(Item.Tag);
    } else if (Item.ItemType == itPattern && EnablePreview) {
        FLinks.PreviewPattern(Item.Tag);
        HasChangedPlaying = true;
    }
    // Only "All" shows channels and patterns side by side, so marks are set only there.
    if (FCurCat->ItemType != itAllCategory)
        return;
    // The tiles of the other kind that play together with the hovered one.
    for (auto& Other : PlugItems) {
        if (Item.ItemType == itChannel && Other->ItemType == itPattern)
            Other->MarkNum = FLinks.ChannelPlaysInPattern(Item.Tag, Other->Tag);
        else if (Item.ItemType == itPattern && Other->ItemType == itChannel)
            Other->MarkNum = FLinks.ChannelPlaysInPattern(Other->Tag, Item.Tag);
    }
}

// Takes the nearest category on the given side by laid-out position, not by list order. With the
// current one at 300 and others at 100, 200 and 450, Direction -1 gives distances 200, 100 and
// -150, so the one at 200 wins. At either end nothing is found and the category stays; it doesn't
// wrap round.
void TPlugList::StepCategory(int32_t Direction)
{
    if (!Shown || FClosing)
        return;
    TPlugItem* Best = nullptr;
    for (auto& I : PlugItems) {
        if (!I->IsCategory() || I.get() == FCurCat)
            continue;
        const float D = (I->OrigCenterX - FCurCat->OrigCenterX) * float(Direction);
        if (D > 0 && (!Best || D < (Best->OrigCenterX - FCurCat->OrigCenterX) * float(Direction)))
            Best = I.get();
    }
    if (!Best)
        return;
    FCurCat = Best;
    Relayout();
}

void TPlugList::MoveSelection(int32_t Step)
{
    const int32_t Next = NextVisibleItem(PlugItems, SelItemNum, Step);
    if (Next < 0)
        return;
    Hover(Next);
    // The cursor follows the selection; otherwise the next mouse move would select whatever lay
    // under the old position.
    MoveCursorTo(*PlugItems[Next]);
}

void TPlugList::MoveCursorTo(const TPlugItem& Item)
{
    const TPoint Centre{int32_t(std::lround(Item.CenterX)), int32_t(std::lround(Item.CenterY))};
    FLinks.MoveCursor(ClientToScreen ? ClientToScreen(Centre) : Centre);
}

void TPlugList::KeyDown(uint16_t Key, TShiftState /*Shift*/)
{
    switch (Key) {
    case VK_RETURN:
        Choose(TMouseButton::mbLeft);
        break;
    case VK_ESCAPE:
    case VK_F8:
        Close();
        break;
    case VK_PRIOR:
    case VK_LEFT:
        StepCategory(-1);
        break;
    case VK_NEXT:
    case VK_RIGHT:
        StepCategory(1);
        break;
    case VK_UP:
        MoveSelection(-1);
        break;
    case VK_DOWN:
        MoveSelection(1);
        break;
    default:
        break;
    }
}

void TPlugList::KeyPress(char16_t Key)
{
    // Enter and Esc are dealt with in KeyDown, but they also arrive as characters 13 and 27, which
    // must not get into the search text.
    if (Key == VK_RETURN || Key == VK_ESCAPE || FClosing)
        return;
    const std::u16string Typed = TypeIntoSearch(SearchS, Key);
    if (Typed == SearchS)
        return;
    SearchS = Typed;
    SearchChanged();
}

void TPlugList::SearchChanged()
{
    // Runs for an empty text too, so that deleting the last character updates the filter; the
    // selection is then left alone.
    ApplySearchFilter(PlugItems, SearchS);
    if (SearchS.empty())
        return;
    const int32_t Found = SearchTarget(PlugItems, SearchS);
    if (Found < 0)
        return;
    Hover(Found);
    MoveCursorTo(*PlugItems[Found]);
}

void TPlugList::MouseMove(int32_t X, int32_t Y)
{
    if (!Shown || FClosing)
        return;
    // A pressed preset turns into a drag once the larger of the two distances exceeds the
    // threshold: with 4, a move of 5 pixels along either axis is enough.
    if (HitKind == 1 && SelItemNum >= 0 && PlugItems[SelItemNum]->IsPreset() &&
        std::max(std::abs(X - FDragStart.X), std::abs(Y - FDragStart.Y)) > DragThreshold) {
        HitKind = 0;
        // The tile is taken out of the list before the erase, so that the drag can own it after
        // the picker is gone. SelItemNum would then point at the following tile, hence the reset.
        std::unique_ptr<TPlugItem> Item = std::move(PlugItems[SelItemNum]);
        PlugItems.erase(PlugItems.begin() + SelItemNum);
        SelItemNum = -1;
        if (Target != NewChannelTargetFirst)
            Item->ItemType = -1;
        // Where in the tile it was grabbed, so that the drag can hold it at the same point.
        const TPoint Offset{FDragStart.X - Item->ZoneR.Left, FDragStart.Y - Item->ZoneR.Top};
        FinishClose(false);
        FLinks.StartDrag(std::move(Item), Offset);
        return;
    }
    // While a tile is held for a possible drag, the selection is frozen on it.
    if (HitKind != 1)
        Hover(ItemAt(X, Y));
}

void TPlugList::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FClosing)
        return;
    if (Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2) {
        Close();
        return;
    }
    const int32_t Index = ItemAt(X, Y);
    const bool OnItem = Index >= 0 && !PlugItems[Index]->IsCategory();
    // Off the tiles or on a category, the right and middle buttons close the picker. A left click
    // chooses a category, and on empty ground does nothing.
    if (!OnItem) {
        if (Button == TMouseButton::mbRight || Button == TMouseButton::mbMiddle)
            Close();
        else if (Button == TMouseButton::mbLeft && Index >= 0) {
            Hover(Index);
            Choose(Button);
        }
        return;
    }
    Hover(Index);
    // In the plugin picker, or by touch, a single left press only arms a drag, so choosing takes a
    // double click or the right button. The project picker with a mouse chooses on the first
    // press.
    if (Mode == PluginPickerMode || (Shift & ssTouch)) {
        if ((Shift & ssDouble) || Button == TMouseButton::mbRight)
            Choose(Button);
        else if (Button == TMouseButton::mbLeft) {
            HitKind = 1;
            FDragStart = {X, Y};
        }
    } else if (Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight) {
        Choose(Button);
    }
}

void TPlugList::MouseUp() { HitKind = 0; }

void TPlugList::MouseWheel(int32_t Delta, TShiftState Shift)
{
    if (Shift & ssCtrl)
        MoveSelection(Delta > 0 ? -1 : 1);
    else
        StepCategory(Delta > 0 ? -1 : 1);
}

// Each full 64 pixels step one category and the rest is carried over: from 0, a jump to 150 steps
// twice to the left and leaves the start at 128, with 22 pixels towards the next step.
void TPlugList::Pan(int32_t X, bool Begin)
{
    if (Begin)
        FPanStart = X;
    // Opposite to the pan: dragging the wall right brings the categories on the left.
    while (X - FPanStart >= PanStep) {
        FPanStart += PanStep;
        StepCategory(-1);
    }
    while (FPanStart - X >= PanStep) {
        FPanStart -= PanStep;
        StepCategory(1);
    }
}

void TPlugList::TwoFingerTap() { Close(); }

void TPlugList::Choose(TMouseButton Button)
{
    if (FClosing)
        return;
    // The pointer is fetched first, because FinishClose resets SelItemNum. The tile and this
    // object are still used after that call, so OnClose must neither clear PlugItems nor destroy
    // the picker.
    const TPlugItem* Sel = SelItemNum >= 0 ? PlugItems[SelItemNum].get() : nullptr;
    if (!Sel || Sel->IsCategory()) {
        FinishClose(true);
        if (Mode == PluginPickerMode && FCurCat) {
            const bool More = FCurCat->ItemType == itGeneratorsMore || FCurCat->ItemType == itEffectsMore;
            FLinks.ShowDatabaseFolder(FCurCat->FileName, More);
        }
    } else if (Sel->IsPreset()) {
        FinishClose(true);
        ChoosePreset(*Sel, Button);
    } else {
        ChooseProjectItem(*Sel, Button);
    }
    // Cleared only after the load calls above, so the flag still holds while they run.
    PickerWirrowizing = false;
}

// Target decides where the preset goes. The new-channel targets -10, -9 and -8 become commands 0,
// 1 and 2, but an effect goes to a free effect slot instead. A channel's event ID is divided down
// to its index: 0x30000 is channel 3. A target outside these ranges loads nothing and skips the
// browsing too.
void TPlugList::ChoosePreset(const TPlugItem& Item, TMouseButton Button)
{
    if (Target >= NewChannelTargetFirst && Target <= NewChannelTargetLast) {
        if (Item.ItemType == itEffectPreset) {
            FLinks.LoadIntoFreeEffectSlot(Item.FileName);
            FLinks.AddRecentFile(Item.FileName);
        } else {
            FLinks.LoadIntoNewChannel(Item.FileName, Target - NewChannelTargetFirst);
        }
    } else if (Target >= SlotEventIDFirst && Target <= SlotEventIDLast) {
        FLinks.LoadIntoSlot(Target, Item.FileName);
        FLinks.AddRecentFile(Item.FileName);
    } else if (Target >= 0 && Target <= ChannelEventIDLast) {
        FLinks.LoadIntoChannel(Target / 0x10000, Item.FileName);
    } else {
        return;
    }
    if (Button == TMouseButton::mbRight)
        FLinks.BrowseLoadedPresets();
}

void TPlugList::ChooseProjectItem(const TPlugItem& Item, TMouseButton Button)
{
    // Must be set before FinishClose, which passes the chosen pattern to the restore; otherwise
    // the restore would get -1.
    if (Item.ItemType == itPattern)
        FChosenPattern = Item.Tag;
    FinishClose(true);
    // Done after the restore, so that the chosen channel is shown on top of the restored state.
    if (Item.ItemType == itChannel) {
        FLinks.ShowChannelAlone(Item.Tag);
        FLinks.ChooseChannel(Item.Tag);
    } else if (Button != TMouseButton::mbLeft) {
        FLinks.ShowPatternInBrowser(Item.Tag);
    }
}

void TPlugList::Close()
{
    if (FClosing)
        return;
    FinishClose(false);
}

void TPlugList::FinishClose(bool AfterChoice)
{
    // Set before any callback, so that a Close or other input arriving from within them returns at
    // once and the state isn't restored twice.
    FClosing = true;
    SelItemNum = -1;
    HitKind = 0;
    if (Mode == ProjectPickerMode)
        FLinks.RestoreProjectState(HasChangedPlaying, FChosenPattern);
    // After a choice the flag is left for Choose to clear, once loading is done.
    if (!AfterChoice)
        PickerWirrowizing = false;
    if (OnClose)
        OnClose();
}
