/*
 * Converts between the integer value and its fraction of the range, steps the value, and runs the
 * reset, copy, paste and type-in commands of the context menu. Storing is left to UpdateValue,
 * which a subclass supplies. IncrementValue and Reset let it fire OnChange, while pasting and
 * typing store quietly and then fire OnChange and OnRelease themselves.
 */
#include "Units/controls/CommonQuickControls_Selector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Units/base/ClipboardTools.h"
#include "Units/base/Rounding.h"
#include "Units/gui/EditName.h"
#include "Units/gui/QuickPopup.h"

TCustomSelector::TCustomSelector(TComponent* AOwner) : TQuickGraphicControl(AOwner) {}

double TCustomSelector::BipolarNormalizedValue() const
{
    return FMax != 0 ? double(FValue) / FMax : 0.0;
}

int32_t TCustomSelector::NormalizedValueToValue(double X) const
{
    const int64_t Range = int64_t(FMax) - FMin;
    if (Range <= 0 || std::isnan(X))
        return FMin;
    // Saturated before rounding: a double far outside the range does not convert to an
    // integer; UpdateValue brings what is left into range.
    constexpr double Far = 8589934592.0; // 2^33, beyond any distance within 32 bits
    const int64_t Steps = Round(std::clamp(X * double(Range), -Far, Far));
    return SaturatedInt32(FMin + Steps);
}

void TCustomSelector::IncrementValue(int32_t Step, bool Wrap)
{
    int64_t NewValue;
    if (Wrap) {
        // In 64 bits: the full range of 2^32 values and an empty one (Max < Min) both count.
        const int64_t N = int64_t(FMax) - FMin + 1;
        // The inner remainder may be negative, so N is added before the second one. With 0..9 (N =
        // 10), value 3 and step -25: -25 % 10 is -5, 3 + 10 - 5 = 8, and the result is 8.
        if (N <= 0)
            NewValue = FMin;
        else
            NewValue = ((int64_t(FValue) + N + Step % N - FMin) % N + N) % N + FMin;
    } else {
        // The upper bound is never below FMin, since std::clamp is undefined for crossed bounds.
        NewValue = std::clamp<int64_t>(int64_t(FValue) + Step, FMin, std::max(FMin, FMax));
    }
    UpdateValue(int32_t(NewValue), true);
}

void TCustomSelector::SetMinMax(int32_t Index, int32_t Value)
{
    (Index == 0 ? FMin : FMax) = Value;
    // NormalizedValue multiplies by DivRange, so it must follow each change of a limit. FValue is
    // not touched here.
    UpdateDivRange();
}

void TCustomSelector::UpdateDivRange()
{
    // Subtracted in double, because the distance between two 32-bit limits may not fit 32 bits.
    // The 0 of an empty range makes each normalized value 0.
    DivRange = FMax > FMin ? 1.0 / (double(FMax) - FMin) : 0.0;
}

void TCustomSelector::Reset()
{
    if (FDefaultValue == NoSelectorValue)
        return;
    // OnChange comes first and only if the value differs; OnRelease follows even when the value
    // was the default already.
    UpdateValue(FDefaultValue, true);
    DoRelease();
}

void TCustomSelector::DoChange()
{
    if (OnChange)
        OnChange(*this);
}

void TCustomSelector::DoRelease()
{
    if (OnRelease)
        OnRelease(*this);
}

void TCustomSelector::FillTCustomSelectorPopup(TPopupMenu& PopupMenu, int32_t StartIndex)
{
    TMenuItem& Items = PopupMenu.Items();
    StartIndex = std::clamp(StartIndex, 0, Items.Count());
    // Only what stands behind StartIndex can be the last call's entries.
    for (int32_t i = std::min(Items.Count() - StartIndex, 4); i > 0; --i)
        delete Items.Items(StartIndex);

    TQuickMenuItem::InsertNewItem(Items, StartIndex, u"&Сброс", [this](TObject&) { Reset(); });
    TQuickMenuItem::InsertNewItem(Items, StartIndex + 1, u"&Copy value",
                                  [this](TObject&) { CopyFloatToClipboard(NormalizedValue()); });
    double Preview;
    const bool CanPaste = PasteNormalizedValue(Preview);
    std::u16string PasteCaption = u"&Paste value";
    if (CanPaste) {
        const std::string Percent = std::to_string(Round(Preview * 100));
        PasteCaption += u" (" + std::u16string(Percent.begin(), Percent.end()) + u"%)";
    }
    // The four entries go in at consecutive indices from StartIndex; the removal above counts on
    // exactly four in one block.
    TQuickMenuItem::InsertNewItem(Items, StartIndex + 2, PasteCaption, [this](TObject&) { PasteValue(); })->Enabled =
        CanPaste;
    TQuickMenuItem::InsertNewItem(Items, StartIndex + 3, u"&Type in value...", [this](TObject&) { TypeInValue(); });
}

void TCustomSelector::PasteValue()
{
    double X;
    if (!GetClipboardValue(X))
        return;
    SetNormalizedValue(X);
    // SetNormalizedValue is quiet, so the event is fired by hand, also when the pasted value
    // equals the old one.
    DoChange();
    DoRelease();
}

void TCustomSelector::TypeInValue()
{
    std::u16string Text = FloatToClipboardText(NormalizedValue());
    double X;
    // X is set only by a successful parse; when either call fails, value and events stay
    // untouched.
    if (!EditName(-1, -1, u"Value", Text) || !ParseNormalizedValue(Text, X))
        return;
    SetNormalizedValue(X);
    DoChange();
    DoRelease();
}
