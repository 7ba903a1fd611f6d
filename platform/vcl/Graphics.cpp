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

void TCanvas::Draw(int32_t X, int32_t Y, TGraphic& Graphic)
{
    if (Graphic.GetEmpty())
        return;
    if (OnChanging)
        OnChanging();
    Graphic.Draw(*this, TRect{X, Y, X + Graphic.GetWidth(), Y + Graphic.GetHeight()});
}
