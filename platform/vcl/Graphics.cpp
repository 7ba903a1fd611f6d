#include "platform/vcl/Graphics.h"

#include <typeinfo>

void TPersistent::Assign(const TPersistent& Source)
{
    throw EConvertError(std::string("Cannot assign a ") + typeid(Source).name() + " to a " + typeid(*this).name());
}

void TGraphic::Changed()
{
    FModified = true;
    if (OnChange)
        OnChange(*this);
}
