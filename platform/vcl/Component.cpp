/*
 * Keeps the ownership tree of components: an owner lists what it owns, deletes it in its
 * destructor, and passes notifications and state flags down to it. Free-notification links are
 * stored on both sides, so whichever end goes first can undo the pair. Loading marks a whole tree
 * first and later runs Loaded from the top down.
 */
#include "platform/vcl/Component.h"

#include <algorithm>

namespace {

void EraseFrom(std::vector<TComponent*>& List, const TComponent* Item)
{
    List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

} // namespace

TComponent::TComponent(TComponent* AOwner) : FOwner(nullptr)
{
    if (AOwner)
        AOwner->InsertComponent(*this);
}

TComponent::~TComponent()
{
    MarkDestroying();
    // Whoever holds a reference to this component lets go of it now.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        // The pair is cut on both sides before the call, because Notification edits these lists
        // too; the loop reads the back afresh each time.
        FFreeNotifies.pop_back();
        EraseFrom(Other->FFreeNotifies, this);
        // Only the TComponent part of this object is left by now, so a handler may compare its
        // address but not use its derived class.
        Other->Notification(*this, TOperation::opRemove);
    }
    // Each owned component takes itself off the list as it goes.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner)
        FOwner->RemoveComponent(*this);
}

TComponent* TComponent::FindComponent(const std::u16string& AName) const
{
    if (AName.empty())
        return nullptr;
    for (TComponent* C : FComponents)
        if (SameText(C->FName, AName))
            return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent& AComponent)
{
    if (AComponent.FOwner)
        AComponent.FOwner->RemoveComponent(AComponent);
    // A component without a name, as during construction, cannot clash.
    if (!AComponent.FName.empty() && FindComponent(AComponent.FName))
        throw EComponentError(u"A component named " + AComponent.FName + u" already exists");
    FComponents.push_back(&AComponent);
    AComponent.FOwner = this;
    // A newcomer to a loading tree joins its state, so that LoadedTree calls Loaded on it as well.
    if (Loading())
        AComponent.SetStateTree(csLoading, true);
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent& AComponent)
{
    if (AComponent.FOwner != this)
        return;
    // Sent while the component is still listed and owned; Notification skips the component itself
    // on its way down.
    Notification(AComponent, TOperation::opRemove);
    EraseFrom(FComponents, &AComponent);
    AComponent.FOwner = nullptr;
}

void TComponent::SetName(const std::u16string& NewName)
{
    if (NewName == FName)
        return;
    if (FOwner && !NewName.empty()) {
        TComponent* Same = FOwner->FindComponent(NewName);
        // Finding itself is no clash, so a component may change just the letter case of its name,
        // "button1" to "Button1".
        if (Same && Same != this)
            throw EComponentError(u"A component named " + NewName + u" already exists");
    }
    FName = NewName;
}

void TComponent::SetDesigning(bool Value)
{
    SetStateTree(csDesigning, Value);
}

void TComponent::FreeNotification(TComponent& AComponent)
{
    if (&AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), &AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(&AComponent);
    if (std::find(AComponent.FFreeNotifies.begin(), AComponent.FFreeNotifies.end(), this) ==
        AComponent.FFreeNotifies.end())
        AComponent.FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& AComponent)
{
    EraseFrom(FFreeNotifies, &AComponent);
    EraseFrom(AComponent.FFreeNotifies, this);
}

void TComponent::Notification(TComponent& AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove)
        RemoveFreeNotification(AComponent);
    // Everything owned here may hold a reference to the component too.
    for (TComponent* C : FComponents)
        if (C != &AComponent)
            C->Notification(AComponent, Operation);
}

void TComponent::BeginLoading()
{
    SetStateTree(csLoading, true);
}

void TComponent::EndLoading()
{
    LoadedTree();
}

void TComponent::Loaded()
{
    FComponentState &= TComponentState(~csLoading);
}

void TComponent::LoadedTree()
{
    // A copy: a Loaded handler may create or free components.
    std::vector<TComponent*> Owned = FComponents;
    // A component that is no longer loading gets no second Loaded, but its owned components are
    // still visited.
    if (Loading())
        Loaded();
    // The copy may name components freed meanwhile, so each pointer is looked up in the live list
    // before it is used.
    for (TComponent* C : Owned)
        if (std::find(FComponents.begin(), FComponents.end(), C) != FComponents.end())
            C->LoadedTree();
}

void TComponent::SetStateTree(TComponentStateFlag Flag, bool On)
{
    if (On)
        FComponentState |= Flag;
    else
        FComponentState &= TComponentState(~Flag);
    for (TComponent* C : FComponents)
        C->SetStateTree(Flag, On);
}
