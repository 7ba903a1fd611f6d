// A VST3 plugin's parameter menus: the context menus of the component handler and the PreSonus
// command lists, with the owner's entries ahead of the plugin's, shown by the owner's popup and
// run through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/host/BrivoPlugIntf.h"
#include "Units/host/PresonusCommands.h"
#include "Units/host/VST3ContextMenu.h"
#include "Units/host/VST3Editor.h"
#include "Units/host/VST3Text.h"
#include "Units/host/tests/VST3InProcessPlugin.h"
#include "platform/win/CodePage.h"

namespace {

// The owner's entries of every parameter, and what it is asked to show and run.
class TMenuHost : public TBaseAudioPluginHost {
public:
    // Answers by position alone, so all parameters share the same entries. False past the last one
    // tells the caller that the owner has no more.
    bool GetParamMenuEntry(int32_t, int32_t MenuIndex, TParamMenuEntry& Entry) override
    {
        if (MenuIndex >= int32_t(Entries.size()))
            return false;
        Entry.Name = Entries[size_t(MenuIndex)].first.data();
        Entry.Flags = Entries[size_t(MenuIndex)].second;
        return true;
    }
    void ExecuteParamMenuEntry(int32_t ParamIndex, int32_t MenuIndex) override
    {
        // Each call is logged as text with its arguments, so a test can compare both the order and
        // the values in one expectation.
        Calls.push_back("Execute " + std::to_string(ParamIndex) + " " + std::to_string(MenuIndex));
    }
    void ParamMenuPopup(TMenuItemList& List, int32_t X, int32_t Y) override
    {
        // The list is only remembered, not owned. A test later passes it to ExecuteParamMenuItem
        // to play the user's choice.
        Shown = &List;
        Calls.push_back("Popup " + std::to_string(List.Count()) + " " + std::to_string(X) + " " + std::to_string(Y));
    }
    // A caption with an ampersand, a separator and a plain caption. Tests count on exactly these
    // three, so the plugin's first entry lands at index 3.
    std::vector<std::pair<std::string, int32_t>> Entries = {{"Link to &controller", 0}, {"-", 0}, {"Copy value", 0}};
    std::vector<std::string> Calls;
    TMenuItemList* Shown = nullptr;
};

// A target of the plugin's own entries.
class TPluginTarget : public IContextMenuTarget {
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The target is a member of the fixture, so release only counts and never deletes. The count
    // starts at 1 for the fixture itself; a test that reads 1 again knows that the menus gave back
    // what they took.
    uint32_t addRef() override { return ++References; }
    uint32_t release() override { return --References; }
    tresult executeMenuItem(int32_t tag) override
    {
        Tags.push_back(tag);
        return kResultOk;
    }
    uint32_t References = 1;
    std::vector<int32_t> Tags;
};

IContextMenuItem PluginItem(const std::u16string& Name, int32_t Tag, int32_t Flags = 0)
{
    // The zeroed item supplies the terminator that the copy leaves out, so Name must be shorter
    // than the name array.
    IContextMenuItem Item{};
    std::char_traits<char16_t>::copy(Item.name, Name.c_str(), Name.size());
    Item.tag = Tag;
    Item.flags = Flags;
    return Item;
}

// Members are destroyed in reverse order, so Target goes before the plugin in Fake. A test that
// adds Target to a menu must release that menu, or reset the plugin, before it ends; otherwise the
// plugin would release a target that is already gone.
class VST3ParamMenus : public ::testing::Test {
protected:
    VST3ParamMenus()
    {
        auto* Editor = new TVST3Editor(Fake.Plugin.get());
        // The offsets show up in popup positions: a popup at 5, 6 is expected at 105, 56.
        Editor->Left = 100;
        Editor->Top = 50;
        Fake.Plugin->AddEditor(Editor);
    }
    TVST3Plugin& Plugin() { return *Fake.Plugin; }
    // Each call hands the caller a reference to release, even when the menu already exists. ID 200
    // is the parameter with index 1, and ID 100 the one with index 0.
    IContextMenu* CreateMenu(ParamID ID = 200)
    {
        return Plugin().ComponentHandler3->createContextMenu(static_cast<IPlugView*>(&View), &ID);
    }

    TMenuHost Host;
    TVST3InProcessPlugin Fake{&Host};
    TFakeViewConfig ViewConfig;
    TFakeView View{ViewConfig, nullptr};
    TPluginTarget Target;
};

TEST_F(VST3ParamMenus, TheOwnersEntriesComeFirstThenThePlugins)
{
    IContextMenu* Menu = CreateMenu();
    ASSERT_NE(Menu, nullptr);
    Menu->addItem(PluginItem(u"Learn", 7), &Target);
    Menu->addItem(PluginItem(u"Reset", 8), &Target);
    // Three entries of the owner and two of the plugin. The loops below index up to 4, so a wrong
    // count has to stop the test here.
    ASSERT_EQ(Menu->getItemCount(), 5);
    auto& List = *static_cast<TVST3ContextMenu*>(Menu)->Items;
    // These are the flags kept in the list, not those the plugin gets: the separator has 11 here
    // but reads as kIsSeparator through getItem. The two plugin entries differ, 17 and 1, although
    // both were added with 0.
    const std::vector<int32_t> Flags = {9, 11, 9, 17, 1};
    for (int32_t I = 0; I < 5; ++I) {
        EXPECT_EQ(List.GetItems(I)->Flags, Flags[size_t(I)]) << I;
        EXPECT_EQ(List.GetItems(I)->ParamIndex, 1) << I;
    }
    // What the plugin reads of them.
    struct TSeen {
        std::u16string Name;
        int32_t Tag, Flags;
        IContextMenuTarget* Target;
    };
    // The owner's entries carry their own index as tag and the list's target, while the plugin's
    // keep the tag and target they were added with.
    const std::vector<TSeen> Seen = {{u"Link to controller", 0, 0, List.Target},
                                     {u"-", 1, kIsSeparator, List.Target},
                                     {u"Copy value", 2, 0, List.Target},
                                     {u"Learn", 7, 0, &Target},
                                     {u"Reset", 8, 0, &Target}};
    for (int32_t I = 0; I < 5; ++I) {
        IContextMenuItem Item;
        IContextMenuTarget* ItemTarget = nullptr;
        ASSERT_EQ(Menu->getItem(I, Item, &ItemTarget), kResultOk);
        EXPECT_EQ(VST3TextView(Item.name), Seen[size_t(I)].Name);
        EXPECT_EQ(Item.tag, Seen[size_t(I)].Tag);
        EXPECT_EQ(Item.flags, Seen[size_t(I)].Flags);
        EXPECT_EQ(ItemTarget, Seen[size_t(I)].Target);
    }
    // One reference of the fixture and one for each of the two items. The getItem calls above
    // added none, so a caller must not release the target it gets there.
    EXPECT_EQ(Target.References, 3u);
    Menu->release();
    // The last release also takes the menu out of the handler's collection, so Menu must not be
    // used from here on.
    EXPECT_TRUE(Plugin().ComponentHandler3->ContextMenus.empty());
    EXPECT_EQ(Target.References, 1u);
}

TEST_F(VST3ParamMenus, AMenuIsMadeOncePerParameterAndAnsweredOnlyForAViewAndAParameter)
{
    ParamID ID = 200;
    EXPECT_EQ(Plugin().ComponentHandler3->createContextMenu(nullptr, &ID), nullptr);
    EXPECT_EQ(Plugin().ComponentHandler3->createContextMenu(&View, nullptr), nullptr);
    IContextMenu* Menu = CreateMenu();
    Menu->addItem(PluginItem(u"Learn", 7), &Target);
    EXPECT_EQ(CreateMenu(), Menu);
    // Asking again rebuilds the entries: the plugin's "Learn" is gone and only the owner's three
    // remain. A plugin has to add its items after each createContextMenu.
    EXPECT_EQ(Menu->getItemCount(), 3);
    IContextMenu* Other = CreateMenu(100);
    EXPECT_NE(Other, Menu);
    EXPECT_EQ(static_cast<TVST3ContextMenu*>(Other)->Items->GetItems(0)->ParamIndex, 0);
    // Two releases, because CreateMenu answered this menu twice.
    Menu->release();
    Menu->release();
    Other->release();
    EXPECT_TRUE(Plugin().ComponentHandler3->ContextMenus.empty());
}

TEST_F(VST3ParamMenus, ItemsOutsideTheMenuAreInvalidAndRemovalGoesByTag)
{
    IContextMenu* Menu = CreateMenu();
    Menu->addItem(PluginItem(u"Learn", 7), &Target);
    // Filled with values that a failing getItem has to clear, so leftovers from an earlier call
    // can't pass for an answer.
    IContextMenuItem Item = PluginItem(u"stale", 99, 5);
    IContextMenuTarget* ItemTarget = &Target;
    // The valid indexes are 0 to 3, so these are the nearest ones outside on either side.
    for (int32_t Index : {-1, 4}) {
        EXPECT_EQ(Menu->getItem(Index, Item, &ItemTarget), kInvalidArgument);
        EXPECT_EQ(Item.tag, 0);
        EXPECT_EQ(Item.name[0], u'\0');
        EXPECT_EQ(ItemTarget, nullptr);
    }
    // The result has the value of Windows' E_INVALIDARG, seen as unsigned.
    EXPECT_EQ(uint32_t(kInvalidArgument), 0x80070057u);
    // The item was added with Target but is removed with a null target, so the tag alone decides.
    // A second removal finds nothing and answers kResultFalse.
    EXPECT_EQ(Menu->removeItem(PluginItem(u"", 7), nullptr), kResultOk);
    EXPECT_EQ(Menu->getItemCount(), 3);
    EXPECT_EQ(Menu->removeItem(PluginItem(u"", 7), nullptr), kResultFalse);
    EXPECT_EQ(Target.References, 1u);
    Menu->release();
}

TEST_F(VST3ParamMenus, APopupIsShownByTheOwnerAtTheEditorsPlaceAndRunsTheChosenEntry)
{
    IContextMenu* Menu = CreateMenu();
    Menu->addItem(PluginItem(u"Learn", 7), &Target);
    auto* Own = static_cast<TVST3ContextMenu*>(Menu);
    EXPECT_EQ(Menu->popup(5, 6), kResultOk);
    // Four entries, at the editor's corner plus the plugin's offset: 100 + 5 and 50 + 6.
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"Popup 4 105 56"});
    EXPECT_EQ(Host.Shown, Own->Items.get());
    // The popup holds a reference of its own, so the list stays alive until a choice is run, even
    // if the plugin releases the menu first.
    EXPECT_EQ(Own->References(), 2u);
    Plugin().ExecuteParamMenuItem(*Host.Shown, 2);
    EXPECT_EQ(Host.Calls.back(), "Execute 1 2");
    EXPECT_EQ(Own->References(), 1u);

    Menu->popup(0, 0);
    // Index 3 is the plugin's entry: the target gets its tag 7, not the index.
    Plugin().ExecuteParamMenuItem(*Host.Shown, 3);
    EXPECT_EQ(Target.Tags, std::vector<int32_t>{7});
    EXPECT_EQ(Own->References(), 1u);
    // Outside the list nothing runs and the reference stays.
    Menu->popup(0, 0);
    Plugin().ExecuteParamMenuItem(*Host.Shown, 4);
    EXPECT_EQ(Own->References(), 2u);
    // One release for CreateMenu and one for the last popup, whose reference was never given back
    // because no entry ran.
    Menu->release();
    Menu->release();
    EXPECT_TRUE(Plugin().ComponentHandler3->ContextMenus.empty());
    EXPECT_EQ(Target.References, 1u);
}

TEST_F(VST3ParamMenus, AnOwnersEntryInThePluginsOwnMenuRunsThroughTheListsTarget)
{
    IContextMenu* Menu = CreateMenu();
    IContextMenuItem Item;
    IContextMenuTarget* ItemTarget = nullptr;
    Menu->getItem(2, Item, &ItemTarget);
    ASSERT_NE(ItemTarget, nullptr);
    // The tag of an owner's entry is its index, so tag 2 reaches the owner as entry 2 of parameter
    // index 1. A tag without such an entry, like 42, gives kResultFalse.
    EXPECT_EQ(ItemTarget->executeMenuItem(Item.tag), kResultOk);
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"Execute 1 2"});
    EXPECT_EQ(ItemTarget->executeMenuItem(42), kResultFalse);
    void* Asked = nullptr;
    EXPECT_EQ(ItemTarget->queryInterface(GUIDToTUID(IID_IContextMenuTarget).data(), &Asked), kResultOk);
    EXPECT_EQ(Asked, ItemTarget);
    // A successful queryInterface adds a reference, which is given back here so that the menu's
    // release can free everything.
    ItemTarget->release();
    EXPECT_EQ(ItemTarget->queryInterface(GUIDToTUID(IID_IContextMenu).data(), &Asked), kResultFalse);
    Menu->release();
}

TEST_F(VST3ParamMenus, CaptionsLoseTheirAmpersandsAndStopAt127Characters)
{
    // Disabled, and checked.
    Host.Entries = {{"&Save && go", 1}, {std::string(200, 'x'), 2}};
    IContextMenu* Menu = CreateMenu();
    IContextMenuItem Item;
    // The target pointer may be null when only the item is wanted.
    Menu->getItem(0, Item, nullptr);
    // Both ampersands of the doubled pair are dropped too, which leaves the two spaces around them
    // side by side.
    EXPECT_EQ(VST3TextView(Item.name), u"Save  go");
    EXPECT_EQ(Item.flags, kIsDisabled);
    Menu->getItem(1, Item, nullptr);
    // 200 characters are cut to 127, which leaves room for the terminator in the 128-character
    // field.
    EXPECT_EQ(VST3TextView(Item.name), std::u16string(127, u'x'));
    EXPECT_EQ(Item.flags, kIsChecked);
    ICommandList* Commands = Plugin().HostCommandHandler->createParamCommands(200);
    CommandInfo Info;
    Commands->getCommandInfo(1, Info);
    EXPECT_EQ(VST3TextView(Info.title), std::u16string(127, u'x'));
    EXPECT_EQ(Info.flags, kCanExecute | kIsCommandChecked);
    Commands->getCommandInfo(0, Info);
    EXPECT_EQ(VST3TextView(Info.title), u"Save  go");
    // Command lists have no flag for a disabled entry; it shows by the absence of kCanExecute.
    EXPECT_EQ(Info.flags, 0);
    Menu->release();
    Commands->release();
}

TEST_F(VST3ParamMenus, CommandListsAreReusedPerParameterShownAndRun)
{
    TPresonusHostCommandHandler& Handler = *Plugin().HostCommandHandler;
    ICommandList* Commands = Handler.createParamCommands(200);
    ASSERT_EQ(Commands->getCommandCount(), 3);
    CommandInfo Info;
    ASSERT_EQ(Commands->getCommandInfo(1, Info), kResultOk);
    EXPECT_EQ(Info.flags, kCanExecute | kIsCommandSeparator);
    ASSERT_EQ(Commands->getCommandInfo(2, Info), kResultOk);
    EXPECT_EQ(Info.flags, kCanExecute);
    EXPECT_EQ(Commands->getCommandInfo(3, Info), kResultFalse);
    // A failed call clears Info, which still held kCanExecute from the entry before.
    EXPECT_EQ(Info.flags, 0);
    // Made again: the same list, its entries anew.
    Host.Entries.pop_back();
    EXPECT_EQ(Handler.createParamCommands(200), Commands);
    EXPECT_EQ(Commands->getCommandCount(), 2);
    EXPECT_EQ(Handler.Items.size(), 1u);

    // With two entries left, index 2 was valid before the rebuild and is now just past the end.
    EXPECT_EQ(Commands->executeCommand(2), kResultFalse);
    EXPECT_EQ(Commands->executeCommand(-1), kResultFalse);
    EXPECT_EQ(Commands->executeCommand(0), kResultOk);
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"Execute 1 0"});

    // A view's own position stays; without a view it is the editor's window's.
    EXPECT_EQ(Handler.popupCommandMenu(Commands, 5, 6, &View), kResultOk);
    EXPECT_EQ(Host.Calls.back(), "Popup 2 5 6");
    Plugin().ExecuteParamMenuItem(*Host.Shown, 0);
    EXPECT_EQ(Host.Calls.back(), "Execute 1 0");
    EXPECT_EQ(Handler.popupCommandMenu(Commands, 5, 6, nullptr), kResultOk);
    EXPECT_EQ(Host.Calls.back(), "Popup 2 105 56");
    Plugin().ExecuteParamMenuItem(*Host.Shown, 1);
    EXPECT_EQ(Handler.Items.size(), 1u);

    // It has the same parameter ID as a list the handler knows, yet is refused: the handler goes
    // by the list object, not by its parameter.
    TPresonusCommandList Foreign(nullptr, 200);
    EXPECT_EQ(Handler.popupCommandMenu(&Foreign, 0, 0, nullptr), kResultFalse);
    EXPECT_EQ(Handler.popupCommandMenu(nullptr, 0, 0, nullptr), kResultFalse);
    // One release frees the list although createParamCommands answered it twice, unlike context
    // menus, which need one release per createContextMenu.
    Commands->release();
    EXPECT_TRUE(Handler.Items.empty());
}

TEST_F(VST3ParamMenus, TheHostContextAnswersBothMenuHandlers)
{
    void* Found = nullptr;
    ASSERT_EQ(Plugin().QueryInterface(GUIDToTUID(IID_IComponentHandler3).data(), &Found), kResultOk);
    // The cast matters: the answer is an untyped pointer to that one interface, whose address may
    // differ from that of the whole object.
    EXPECT_EQ(Found, static_cast<IComponentHandler3*>(Plugin().ComponentHandler3));
    static_cast<FUnknown*>(Found)->release();
    ASSERT_EQ(Plugin().QueryInterface(GUIDToTUID(IID_IHostCommandHandler).data(), &Found), kResultOk);
    EXPECT_EQ(Found, static_cast<IHostCommandHandler*>(Plugin().HostCommandHandler));
    static_cast<FUnknown*>(Found)->release();
}

TEST_F(VST3ParamMenus, MenusStillHeldAreFreedWithThePlugin)
{
    CreateMenu()->addItem(PluginItem(u"Learn", 7), &Target);
    Plugin().HostCommandHandler->createParamCommands(100);
    // Nobody released the menu or the command list, so the plugin's end must free them. The count
    // of 1 shows that the menu's item let go of Target as well.
    Fake.Plugin.reset();
    EXPECT_EQ(Target.References, 1u);
}

} // namespace
