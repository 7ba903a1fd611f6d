/*
 * Loads preset fixtures into memory and checks the reader from two sides: what its chunk list
 * holds after parsing, and which state calls a load makes on a plugin. The list tests call
 * ReadChunkList before they ask for entries. The load tests hand LoadPreset a fake component and
 * controller and compare its answer with FakeCalls(), which pins both the order of the calls and
 * the point where a load stops.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/VSTPresetFile.h"
#include "Units/host/tests/VST3FakeCalls.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

namespace {


// A fixture of tests/data/vstpreset, in memory.
struct TPresetFixture {
    explicit TPresetFixture(const std::string& Name)
    {
        Stream.LoadFromFile(Utf8ToUtf16(std::string(VN_TEST_DATA) + "/vstpreset/" + Name + ".vstpreset"));
    }
    TMemoryStream Stream;
};

const TUIDValue FakeClass = GUIDToTUID(FakeComponentClass);

} // namespace

TEST(VSTPresetFile, ChunkListsAreCutAt128EntriesAndCountOnlyCompleteOnes)
{
    // An incomplete entry does not fail the read, since truncated-entry still answers true with 2
    // entries; a list that yields none does.
    const struct {
        const char* Fixture;
        bool Read;
        int32_t Entries;
    } Cases[] = {
        {"many-entries", true, 128}, {"truncated-entry", true, 2}, {"comp-and-cont", true, 2},
        {"no-entries", false, 0},    {"list-offset-zero", false, 0},
    };
    for (const auto& C : Cases) {
        TPresetFixture F(C.Fixture);
        TVSTPresetFile File(F.Stream);
        EXPECT_EQ(File.ReadChunkList(), C.Read) << C.Fixture;
        EXPECT_EQ(File.EntryCount(), C.Entries) << C.Fixture;
    }
    TPresetFixture F("truncated-entry");
    TVSTPresetFile File(F.Stream);
    ASSERT_TRUE(File.ReadChunkList());
    EXPECT_TRUE(File.ClassID().IsEqual(FakeClass.data()));
    EXPECT_TRUE(File.Contains(pcControllerState));
    EXPECT_FALSE(File.Contains(pcMetaInfo));
    // Entries count from 0, so with two of them index 1 is the last valid one.
    EXPECT_EQ(File.GetEntries(1).size, 10);
}

TEST(VSTPresetFile, LoadingHandsTheChunksToComponentAndController)
{
    // The component's state goes to the component first, then to the controller, and the
    // controller's own state follows if there is one. Of two component chunks the first wins. A
    // rejected file must leave the plugin untouched, hence the empty call lists.
    const struct {
        const char* Fixture;
        bool Loaded;
        TFakeCallList Calls;
    } Cases[] = {
        {"comp-and-cont", true,
         {"Component.setState comp-state", "Controller.setComponentState comp-state", "Controller.setState ctrl-state"}},
        {"comp-only", true, {"Component.setState comp-state", "Controller.setComponentState comp-state"}},
        {"two-comps", true,
         {"Component.setState first-comp", "Controller.setComponentState first-comp", "Controller.setState ctrl-state"}},
        {"other-class", false, {}},
        {"no-entries", false, {}},
        {"list-offset-zero", false, {}},
        {"lying-entry", false, {}},
    };
    for (const auto& C : Cases) {
        TPresetFixture F(C.Fixture);
        TInProcessFake Fake;
        EXPECT_EQ(TVSTPresetFile::LoadPreset(F.Stream, FakeClass.data(), Fake.Component, Fake.Controller), C.Loaded)
            << C.Fixture;
        EXPECT_EQ(FakeCalls(), C.Calls) << C.Fixture;
    }
}

TEST(VSTPresetFile, NotImplementedCountsAsLoadedAndOtherErrorsStopTheLoad)
{
    // Calls shows where the load gave up: a component refusing its state ends it after 1 call, a
    // controller refusing the component's state after 2, so its own state is not sent. With
    // kNotImplemented from both, all 3 calls are made.
    const struct {
        tresult Component, Controller;
        bool Loaded;
        size_t Calls;
    } Cases[] = {
        {kNotImplemented, kNotImplemented, true, 3},
        {kResultFalse, kResultOk, false, 1},
        {kResultOk, kInternalError, false, 2},
        {kResultOk, kInvalidArgument, false, 2},
    };
    for (const auto& C : Cases) {
        TPresetFixture F("comp-and-cont");
        TInProcessFake Fake;
        Fake.Config.ComponentStateResult = C.Component;
        Fake.Config.ControllerStateResult = C.Controller;
        EXPECT_EQ(TVSTPresetFile::LoadPreset(F.Stream, FakeClass.data(), Fake.Component, Fake.Controller), C.Loaded)
            << std::hex << C.Component << " " << C.Controller;
        EXPECT_EQ(FakeCalls().size(), C.Calls) << std::hex << C.Component << " " << C.Controller;
    }
}

TEST(VSTPresetFile, WithoutAControllerOnlyTheComponentIsLoaded)
{
    TPresetFixture F("comp-and-cont");
    TInProcessFake Fake;
    EXPECT_TRUE(TVSTPresetFile::LoadPreset(F.Stream, FakeClass.data(), Fake.Component, nullptr));
    EXPECT_EQ(FakeCalls(), TFakeCallList{"Component.setState comp-state"});
}
