#pragma once
// Components: an owner frees the components it owns when it goes; components that asked for a
// free notification hear when another one goes, so that no reference to it outlives it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"

enum TComponentStateFlag : uint8_t { csLoading = 1, csReading = 2, csDesigning = 4, csDestroying = 8 };
using TComponentState = uint8_t;

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int32_t ComponentCount() const { return int32_t(FComponents.size()); }
    TComponent* Components(int32_t Index) const { return FComponents[size_t(Index)]; }
    // The owned component of that name (any letter case), or nullptr.
    TComponent* FindComponent(const std::u16string& AName) const;
    void InsertComponent(TComponent& AComponent);
    void RemoveComponent(TComponent& AComponent);

    const std::u16string& Name() const { return FName; }
    // EComponentError when the owner already has a component of that name.
    virtual void SetName(const std::u16string& NewName);
    intptr_t Tag = 0;

    TComponentState ComponentState() const { return FComponentState; }
    bool Loading() const { return FComponentState & csLoading; }
    bool Destroying() const { return FComponentState & csDestroying; }
    void SetDesigning(bool Value);

    // AComponent hears (through Notification, opRemove) when this one is freed, and the other
    // way round; each pair is remembered once.
    void FreeNotification(TComponent& AComponent);
    void RemoveFreeNotification(TComponent& AComponent);

    // Marks this component and everything it owns as loading; EndLoading calls Loaded on each
    // once, owners before what they own, after the whole tree is complete.
    void BeginLoading();
    void EndLoading();

protected:
    // Another component is inserted into or removed from the owner's list, or freed.
    virtual void Notification(TComponent& AComponent, TOperation Operation);
    // Runs once the component and its tree are built; clears csLoading.
    virtual void Loaded();
    // Marks the component and what it owns as going; destructors of derived classes call it
    // first so that their teardown sees csDestroying.
    void MarkDestroying() { SetStateTree(csDestroying, true); }

private:
    void SetStateTree(TComponentStateFlag Flag, bool On);
    void LoadedTree();

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::u16string FName;
    TComponentState FComponentState = 0;
};

class EComponentError : public Exception { using Exception::Exception; };

// Builds a class's designed contents inside a loading bracket: csLoading on the tree while it
// lives, Loaded on every component once when it ends.
class TLoadingBracket {
public:
    explicit TLoadingBracket(TComponent& ARoot) : FRoot(ARoot) { FRoot.BeginLoading(); }
    ~TLoadingBracket() { FRoot.EndLoading(); }
    TLoadingBracket(const TLoadingBracket&) = delete;
    TLoadingBracket& operator=(const TLoadingBracket&) = delete;

private:
    TComponent& FRoot;
};
