/*
 * Checks the ownership tree of components: owners free what they own, others can ask to be told
 * when a component goes, names are unique within an owner, and a loading bracket delays Loaded
 * until the tree is built. TWatcher writes its own destruction and loading into a log shared by
 * the test, so most checks compare the order of those entries.
 */
#include "platform/vcl/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what it hears and holds a reference it must drop when the other goes.
class TWatcher : public TComponent {
public:
    TWatcher(TComponent* AOwner, std::vector<std::string>& ALog, std::string AName)
        : TComponent(AOwner), Log(ALog), Label(std::move(AName))
    {
    }
    ~TWatcher() override { Log.push_back("free " + Label); }
    TComponent* Watched = nullptr;
    // A reference to the test's vector, which must outlive the watcher because the destructor
    // still writes to it.
    std::vector<std::string>& Log;
    std::string Label;
    // Whether the owner's tree was complete when Loaded ran.
    int32_t ComponentsSeenByLoaded = -1;

protected:
    // Without this, Watched would dangle once the other component is freed. Removals of components
    // other than Watched are ignored.
    void Notification(TComponent& AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove && &AComponent == Watched)
            Watched = nullptr;
    }
    void Loaded() override
    {
        TComponent::Loaded();
        Log.push_back("loaded " + Label);
        // A root has no owner and counts its own components instead.
        ComponentsSeenByLoaded = Owner() ? Owner()->ComponentCount() : ComponentCount();
    }
};

} // namespace

TEST(Component, OwnerFreesWhatItOwnsAndNotifieesLetGo)
{
    std::vector<std::string> Log;
    auto* Root = new TWatcher(nullptr, Log, "root");
    auto* A = new TWatcher(Root, Log, "a");
    auto* B = new TWatcher(Root, Log, "b");
    TWatcher Outside(nullptr, Log, "outside");
    Outside.Watched = A;
    // Outside doesn't own A and is not owned with it, so it has to register to hear of its
    // removal.
    A->FreeNotification(Outside);
    EXPECT_EQ(Root->ComponentCount(), 2);

    // Freeing an owned component directly also takes it off its owner's list, so Root won't free
    // it again.
    delete A;
    EXPECT_EQ(Outside.Watched, nullptr);
    EXPECT_EQ(Root->ComponentCount(), 1);
    EXPECT_EQ(Root->Components(0), B);

    // The notifiee going first is forgotten: freeing the other later calls nobody dead.
    auto* Short = new TWatcher(nullptr, Log, "short");
    B->FreeNotification(*Short);
    delete Short;
    Outside.Watched = B;
    B->FreeNotification(Outside);
    delete Root;
    EXPECT_EQ(Outside.Watched, nullptr);
    // "free root" comes before "free b" because the watcher's destructor body runs first and the
    // base destructor then frees the owned components. Outside is still alive here and so has no
    // entry.
    EXPECT_EQ(Log, (std::vector<std::string>{"free a", "free short", "free root", "free b"}));
}

TEST(Component, NamesAreUniqueAmongAnOwnersComponents)
{
    TComponent Root(nullptr);
    auto* A = new TComponent(&Root);
    A->SetName(u"Knob");
    auto* B = new TComponent(&Root);
    // Names are compared without regard to case, and a refused name leaves the component as it
    // was, here unnamed.
    EXPECT_THROW(B->SetName(u"KNOB"), EComponentError);
    EXPECT_TRUE(B->Name().empty());
    B->SetName(u"Fader");
    EXPECT_EQ(Root.FindComponent(u"knob"), A);
    EXPECT_EQ(Root.FindComponent(u"fader"), B);
    EXPECT_EQ(Root.FindComponent(u""), nullptr);
}

TEST(Component, LoadingBracketCallsLoadedOnceAfterTheTreeIsComplete)
{
    std::vector<std::string> Log;
    TWatcher Root(nullptr, Log, "root");
    TWatcher* Child = nullptr;
    {
        TLoadingBracket Bracket(Root);
        new TWatcher(&Root, Log, "first");
        Child = new TWatcher(&Root, Log, "second");
        new TWatcher(Child, Log, "grandchild");
        EXPECT_TRUE(Root.Loading());
        EXPECT_TRUE(Child->Loading());
        EXPECT_TRUE(Child->Components(0)->Loading()); // made inside a loading owner
        EXPECT_TRUE(Log.empty());
    }
    // Owners come before what they own, and nothing is logged until the bracket closes.
    EXPECT_EQ(Log, (std::vector<std::string>{"loaded root", "loaded first", "loaded second", "loaded grandchild"}));
    // Two is the number of components in Root, so the tree was complete when Loaded ran.
    EXPECT_EQ(Child->ComponentsSeenByLoaded, 2);
    EXPECT_FALSE(Root.Loading());
    EXPECT_FALSE(Child->Components(0)->Loading());
    // Components made later are not loading and never get Loaded.
    new TWatcher(&Root, Log, "late");
    EXPECT_FALSE(Root.Components(2)->Loading());
    EXPECT_EQ(Log.size(), 4u);
}

TEST(Component, DestroyingIsSeenByTheOwnedWhileTheyGo)
{
    // Looks at its owner from its own destructor, where the link to the owner must still be
    // intact.
    struct TProbe : TComponent {
        using TComponent::TComponent;
        // Must be set before the probe is freed, as the destructor writes through it unchecked. It
        // points outside the probe so the result can be read afterwards.
        bool* OwnerWasDestroying = nullptr;
        ~TProbe() override { *OwnerWasDestroying = Owner() && Owner()->Destroying(); }
    };
    bool Seen = false;
    auto* Root = new TComponent(nullptr);
    auto* Probe = new TProbe(Root);
    Probe->OwnerWasDestroying = &Seen;
    delete Root;
    EXPECT_TRUE(Seen);
}
