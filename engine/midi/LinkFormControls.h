#pragma once
// The controls of the link windows as their forms design them: the dialog font and text
// colour, the collapsible panels, the labels and the check boxes.
#include <string>
#include <vector>

#include "Units/gui/QuickControls.h"
#include "platform/vcl/DesignedControl.h"
#include "platform/vcl/StringList.h"

class TQuickLabel;
class TVectorCheckBox;
class TVectorPanel;

inline constexpr TColor LinkTextColor = 0xD3CFC9;

TStringList LinkFormStrings(const std::vector<std::u16string>& Texts);

// In the program's dialog font and text colour.
template <class T> T* LinkFormControl(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds)
{
    T* C = DesignedControl<T>(Owner, Parent, Name, Bounds);
    C->QuickFont().SetName("P_Normal");
    C->QuickFont().SetColor(LinkTextColor);
    return C;
}

TVectorPanel* LinkPanel(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds,
                        const char16_t* Caption);
TQuickLabel* LinkLabel(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds);
// Clicked on the press, staying down.
TVectorCheckBox* LinkCheckBox(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds,
                              const char16_t* Caption);
