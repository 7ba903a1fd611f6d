#pragma once
// A control made as a form's design makes it: owned, named, in its parent, at its place.
#include "platform/vcl/Controls.h"

template <class T> T* DesignedControl(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds)
{
    T* C = new T(Owner);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBoundsRect(Bounds);
    return C;
}
