// The VST3 host on the fake's module: set-up, what it reads of the plugin, restarts, the shared
// module records, and the unload and destroy orders.
#include <dlfcn.h>

#include <cfenv>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/x32x64.h"
#include "Units/host/VST3ComponentHandler.h"
#include "Units/host/VST3HostInstance.h"
#include "Units/host/VST3InstanceInfo.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/VST3UnitHandler.h"
#include "Units/host/tests/VST3FakeModule.h"
#include "Units/host/tests/plugins/VST3Module.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

using namespace vst3test;

// Makes the host's plugin object over the fake module and checks the order of its calls, the
// values it reads, what the host is told and what is given back at the end. A test usually sets up
// the fake, makes a plugin from one of its classes, acts on it and compares TakeCalls with an
// expected list, whose bus part comes from here: the first audio input and the first audio output
// are switched on. TakeCalls also empties the list, so each comparison covers the calls since the
// one before. Fake.Close comes before SidesLoaded is asked, so that the answer depends on the
// plugins alone.
const TFakeCallList BusActivations(const std::string& Side)
{
    return {Side + ".activateBus 0 0 0 1", Side + ".activateBus 0 1 0 1"};
}

} // namespace

TEST(VST3Plugin, ASeparateControllerIsCreatedConnectedAndUnloadedInOrder)
{
    TFakeModule Fake;
    TVST3TestHost Host;
    auto Plugin = MakePlugin(&Host, FakeInfo(FakeComponentClass));
    ASSERT_TRUE(Plugin->IsValid) << Plugin->LastErrorMessage();
    Fake.Close();
    EXPECT_FALSE(Plugin->SingleComponentEffect);
    EXPECT_NE(Plugin->AudioProcessor, nullptr);
    EXPECT_NE(Plugin->UnitInfo, nullptr);
    EXPECT_NE(Plugin->MidiMapping, nullptr);
    EXPECT_NE(Plugin->ProgramListData, nullptr);
    EXPECT_EQ(Plugin->GetCategoryAsString(), "Fx");
    // Both sides are initialised before they are connected, and connected in both directions
    // before the controller gets its handler. Buses and latency follow once that is done.
    TFakeCallList Expected = {"Component.initialize", "Controller.initialize", "Component.connect", "Controller.connect",
                       "Controller.setComponentHandler"};
    for (const std::string& Call : BusActivations("Component"))
        Expected.push_back(Call);
    Expected.push_back("Component.getLatencySamples");
    EXPECT_EQ(TakeCalls(), Expected);

    Plugin.reset();
    // The way down: the connection is cut first, then the controller lets go of the handler before
    // it is terminated. The component goes last, and the module's exit must wait until both
    // objects are destroyed.
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.disconnect", "Controller.disconnect", "Controller.setComponentHandler nil",
                                   "Controller.terminate", "Controller.destroyed", "Component.terminate",
                                   "Component.destroyed"}));
    EXPECT_EQ(Fake.Exits, 1);
    EXPECT_FALSE(SidesLoaded());
    // The two ends of Destroy are the first and the last entries, so creating the plugin had
    // logged nothing.
    EXPECT_EQ(Host.Log.front(), "TVST3Plugin.Destroy 1");
    EXPECT_EQ(Host.Log.back(), "Finished (TVST3Plugin.Destroy) -1");
}

TEST(VST3Plugin, ASingleComponentEffectIsItsOwnControllerAndIsTerminatedOnce)
{
    TFakeModule Fake;
    auto Plugin = MakePlugin(nullptr, FakeInfo(FakeSingleClass, 8));
    ASSERT_TRUE(Plugin->IsValid) << Plugin->LastErrorMessage();
    Fake.Close();
    EXPECT_TRUE(Plugin->SingleComponentEffect);
    EXPECT_TRUE(Plugin->IsSynth);
    // Component and controller are one object here, so there is nothing to connect and no connect
    // call in the list below.
    EXPECT_EQ(Plugin->ComponentConnection, nullptr);
    TFakeCallList Expected = {"Single.initialize", "Single.setComponentHandler"};
    for (const std::string& Call : BusActivations("Single"))
        Expected.push_back(Call);
    Expected.push_back("Single.getLatencySamples");
    EXPECT_EQ(TakeCalls(), Expected);
    Plugin.reset();
    // The object is reached through both roles, but a second terminate or disconnect would show in
    // this list.
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Single.setComponentHandler nil", "Single.terminate", "Single.destroyed"}));
    EXPECT_FALSE(SidesLoaded());
}

TEST(VST3Plugin, EveryReferenceTheFakeHandsOutIsGivenBack)
{
    TFakeModule Fake;
    // The two classes hold their references differently: one has two objects to give back, the
    // other has one object in both roles.
    for (const TGUID& Class : {FakeComponentClass, FakeSingleClass}) {
        auto Plugin = MakePlugin(nullptr, FakeInfo(Class));
        ASSERT_TRUE(Plugin->IsValid);
        // Shows that the counter really counts, without which the zero at the end would prove
        // nothing.
        EXPECT_GT(Fake.AliveObjects(), 0);
        // A reload reads the plugin again while it is in use, so references taken a second time
        // must be given back too.
        Plugin->ComponentHandler->restartComponent(kReloadComponent);
        Plugin.reset();
        EXPECT_EQ(Fake.AliveObjects(), 0);
    }
}

TEST(VST3Plugin, PropertiesListParametersBusesLatencyAndAbilities)
{
    TFakeConfig Config;
    Config.Latency = 64;
    TFakeModule Fake(Config);
    auto Plugin = MakePlugin(nullptr, FakeInfo(FakeComponentClass));
    ASSERT_TRUE(Plugin->IsValid);
    EXPECT_EQ(Plugin->NumParams, 2);
    ASSERT_EQ(Plugin->Parameters.size(), 2u);
    EXPECT_EQ(std::u16string(Plugin->Parameters[1].title), u"Pan");
    EXPECT_EQ(Plugin->EditorParamChanges.size(), 2u);
    EXPECT_EQ(Plugin->IndexOfParamID(200), 1);
    // Asked twice in a row, then for another ID: an answer kept from the first lookup must be
    // right when repeated and must not be given for ID 100.
    EXPECT_EQ(Plugin->IndexOfParamID(200), 1);
    EXPECT_EQ(Plugin->IndexOfParamID(100), 0);
    EXPECT_EQ(Plugin->IndexOfParamID(300), -1);

    ASSERT_EQ(Plugin->NumInputs, 1);
    ASSERT_EQ(Plugin->NumOutputs, 2); // the bus whose info fails is left out
    EXPECT_STREQ(Plugin->InputProps[0].Name, "Main In");
    EXPECT_STREQ(Plugin->OutputProps[0].Name, "Main Out");
    EXPECT_STREQ(Plugin->OutputProps[1].Name, "Aux Out");
    EXPECT_EQ(Plugin->OutputProps[1].NumChannels, 1u);
    // Agrees with the activation calls: the first output bus is on, and the second stays off until
    // something asks for it.
    EXPECT_TRUE(Plugin->OutputSettings[0].IsActive);
    EXPECT_FALSE(Plugin->OutputSettings[1].IsActive);
    // There is one entry for each bus, not for each channel.
    EXPECT_EQ(Plugin->OutputBuffers.size(), 2u);
    ASSERT_EQ(Plugin->NumInputEventBusses, 1);
    EXPECT_STREQ(Plugin->InputEventBusses[0].Name, "Notes");
    EXPECT_EQ(Plugin->InputEventBusses[0].NumChannels, 16u);
    EXPECT_EQ(Plugin->NumOutputEventBusses, 0);
    EXPECT_EQ(Plugin->PluginLatency, 64);
    EXPECT_TRUE(Plugin->WantEvents);
    EXPECT_TRUE(Plugin->IsEffect);

    // The whole set is compared for equality, so an ability reported without cause fails the test
    // just as a missing one does.
    const TAudioPluginCanDos Expected = cdProcessSeparated | cdProcessReplacing | cdMultiOut | cdProcess32Bit |
                                        cdVstPresets | cdPresetCopyPaste | cdPresetEditing | cdPresetNaming |
                                        cdSendLoopPos | cdRenderingMode | cdRenderingModeNotificationOn |
                                        cdDeactivateIO | cdPitchBendAsParam | cdShowHideEditor | cdSendMIDI;
    EXPECT_EQ(Plugin->CanDo, Expected);
}

TEST(VST3Plugin, WithoutAComponentNothingIsReadAndTheModuleIsLetGo)
{
    TFakeModule Fake;
    // The error text shows how an ID is written: 01020304, then 0005 and 0006 filled to four
    // digits, then the eight bytes 07 00 00 and so on, 32 digits in all.
    const TGUID Unknown = {0x01020304, 5, 6, {7}};
    // Three ways to fail: a class the module does not have, a class that cannot serve as the
    // component, and a file that is not there.
    const struct {
        TAudioPluginInfo Info;
        const char* Error;
    } Cases[] = {
        {FakeInfo(Unknown), "could not create the plugin 01020304000500060700000000000000."},
        {FakeInfo(FakeControllerClass), "could not create the plugin"},
        {FakeInfo(FakeComponentClass, 7, "/nowhere/Missing.vst3"), "could not be loaded"},
    };
    for (const auto& C : Cases) {
        auto Plugin = MakePlugin(nullptr, C.Info);
        EXPECT_FALSE(Plugin->IsValid);
        EXPECT_NE(Plugin->LastErrorMessage().find(C.Error), std::string::npos) << Plugin->LastErrorMessage();
        EXPECT_EQ(Plugin->CanDo, 0u);
        EXPECT_EQ(Plugin->NumInputs + Plugin->NumOutputs + Plugin->NumInputEventBusses, 0);
        // Asking again by hand on an object without a component must leave the counts at zero and
        // not reach for the missing component.
        Plugin->RetrieveProperties();
        EXPECT_EQ(Plugin->NumOutputs, 0);
    }
    EXPECT_EQ(VST3InstanceList().Count(), 0);
    // There are three cases but two exits: the missing file never gave a module that could be
    // entered, while the two failed classes each loaded it and let it go.
    EXPECT_EQ(Fake.Exits, 2); // each record entered and ended the module
    Fake.Close();
    EXPECT_FALSE(SidesLoaded());
}

TEST(VST3Plugin, InstancesOfOneFileShareItsModuleRecord)
{
    TFakeModule Fake;
    auto First = MakePlugin(nullptr, FakeInfo(FakeComponentClass));
    auto Second = MakePlugin(nullptr, FakeInfo(FakeSingleClass));
    Fake.Close();
    ASSERT_TRUE(First->IsValid && Second->IsValid);
    // The record belongs to the file, not to the class, so two different classes out of it share
    // one.
    EXPECT_EQ(First->InstanceInfo, Second->InstanceInfo);
    EXPECT_EQ(VST3InstanceList().Count(), 1);
    EXPECT_EQ(First->InstanceInfo->RefCount, 2);
    // Records are found under the file name in upper case.
    EXPECT_EQ(VST3InstanceList().Find(UpperCase(SidesBundle)), First->InstanceInfo);

    First.reset();
    EXPECT_TRUE(SidesLoaded());
    // The count went from 2 to 1, so the module must neither run its exit nor be unloaded while
    // the second plugin uses it.
    EXPECT_EQ(Fake.Exits, 0);
    EXPECT_EQ(Second->InstanceInfo->RefCount, 1);
    Second.reset();
    EXPECT_EQ(Fake.Exits, 1);
    EXPECT_FALSE(SidesLoaded());
    EXPECT_EQ(VST3InstanceList().Count(), 0);
}

TEST(VST3Plugin, RestartsReReadWhatTheirFlagsSay)
{
    TFakeModule Fake;
    TVST3TestHost Host;
    auto Plugin = MakePlugin(&Host, FakeInfo(FakeComponentClass));
    ASSERT_TRUE(Plugin->IsValid);
    // A reload asks for the latency twice, once while it reads the properties again and once for
    // the latency change it reports. Changed parameter values and changed buses cause the same
    // calls and differ in what the host is told.
    const struct {
        int32_t Flags;
        TFakeCallList Calls;
        std::vector<std::string> Events;
    } Cases[] = {
        {kReloadComponent,
         {"Component.activateBus 0 0 0 1", "Component.activateBus 0 1 0 1", "Component.getLatencySamples",
          "Component.getLatencySamples"},
         {"IOChanged", "LatencyChanged 0", "StuffChanged 2 1"}},
        {kLatencyChanged, {"Component.getLatencySamples"}, {"LatencyChanged 0"}},
        {kParamValuesChanged,
         {"Component.activateBus 0 0 0 1", "Component.activateBus 0 1 0 1", "Component.getLatencySamples"},
         {"StuffChanged 2 1"}},
        {kIoChanged,
         {"Component.activateBus 0 0 0 1", "Component.activateBus 0 1 0 1", "Component.getLatencySamples"},
         {"IOChanged"}},
    };
    for (const auto& C : Cases) {
        TFakeConfig Config;
        // Tied to the flag, so each case has a latency of its own. The check at the end of the
        // loop then fails if a restart kept the value of the case before.
        Config.Latency = uint32_t(C.Flags) * 10;
        Fake.Configure(Config);
        TakeCalls();
        Host.Events.clear();
        EXPECT_EQ(Plugin->ComponentHandler->restartComponent(C.Flags), kResultOk);
        EXPECT_EQ(TakeCalls(), C.Calls) << C.Flags;
        EXPECT_EQ(Host.Events, C.Events) << C.Flags;
        EXPECT_EQ(Plugin->PluginLatency, C.Flags * 10) << C.Flags;
    }

    // A handler not yet marked set up ignores the request.
    auto* Early = new TVST3ComponentHandler(Plugin.get());
    Host.Events.clear();
    TakeCalls();
    EXPECT_EQ(Early->restartComponent(kReloadComponent), kResultOk);
    // The handler is counted by reference, so it is released and not deleted.
    Early->release();
    EXPECT_TRUE(Host.Events.empty());
    EXPECT_TRUE(TakeCalls().empty());
}

TEST(VST3Plugin, ThePluginsCallsLeaveTheFloatingPointStateAsItWas)
{
    TFakeConfig Config;
    Config.RoundUpward = true;
    TFakeModule Fake(Config);
    // Without this check the last line could not tell a restored mode from one that was different
    // to begin with.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    auto Plugin = MakePlugin(nullptr, FakeInfo(FakeComponentClass));
    EXPECT_TRUE(Plugin->IsValid);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(VST3Plugin, HostObjectsAnswerEachOtherThroughThePlugin)
{
    TFakeModule Fake;
    TVST3TestHost Host;
    auto Plugin = MakePlugin(&Host, FakeInfo(FakeComponentClass));
    ASSERT_TRUE(Plugin->IsValid);
    const struct {
        TGUID IID;
        FUnknown* Expected;
        const char* Logged;
    } Cases[] = {
        {IID_IComponentHandler, Plugin->ComponentHandler, "IComponentHandler 0"},
        {IID_IHostApplication, Plugin->HostInstance, "IHostApplication 0"},
        {IID_IUnitHandler, Plugin->UnitHandler, "IUnitHandler 0"},
        {IID_IMessage, nullptr, nullptr},
    };
    for (const auto& C : Cases) {
        Host.Log.clear();
        // Starts out not null, so the null expected for an unknown interface has to be written by
        // the query itself.
        void* Obj = &Host;
        const TUIDValue IID = GUIDToTUID(C.IID);
        // The unit handler is asked for the others' interfaces too. It can answer because the
        // question goes on to the plugin, as the log entries show.
        FUnknown* Asker = Plugin->UnitHandler;
        EXPECT_EQ(Asker->queryInterface(IID.data(), &Obj), C.Expected ? kResultOk : kResultFalse);
        EXPECT_EQ(Obj, C.Expected);
        std::vector<std::string> Log = {"TVST3Plugin.QueryInterface 1"};
        if (C.Logged)
            Log.push_back(C.Logged);
        // An unknown interface leaves just the opening and closing entries, with no name between
        // them.
        Log.push_back("Finished (TVST3Plugin.QueryInterface) -1");
        EXPECT_EQ(Host.Log, Log);
        // A successful query adds a reference for the asker. If it were kept, the count checked
        // below would be 3.
        if (C.Expected)
            C.Expected->release();
    }
    EXPECT_EQ(Plugin->ComponentHandler->References(), 2u); // ours and the controller's
}
