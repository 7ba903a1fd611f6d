#include "platform/vcl/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner)
{
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent()
{
    // Each owned component takes itself off the list as it goes.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner) {
        auto& List = FOwner->FComponents;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
    }
}
