#pragma once
// Components: an owner frees the components it owns when it goes.
#include <vector>

#include "platform/vcl/Graphics.h"

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int32_t ComponentCount() const { return int32_t(FComponents.size()); }
    TComponent* Components(int32_t Index) const { return FComponents[size_t(Index)]; }

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
