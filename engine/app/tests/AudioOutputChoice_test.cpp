/*
 * Checks how a stored choice, the device's type digit followed by its name, is turned into an
 * index into the device list.
 */
#include "engine/app/AudioOutputChoice.h"

#include <gtest/gtest.h>

#include "engine/mixer/AudioOutput.h"

namespace audio_output_choice_test {

TEST(AudioOutputChoice, AudioOutputIsTheLastMatchingDevice)
{
    auto Device = [](const char* Name, int32_t Kind) {
        TOutputInfo D;
        D.Name = Name;
        D.OutputType = Kind;
        return D;
    };
    // Entries 1 and 2 are equal, and entry 3 differs from them in its type alone, so the digit
    // must decide.
    const std::vector<TOutputInfo> Devices{Device("Primary", 0), Device("Speakers", 0), Device("Speakers", 0),
                                           Device("Speakers", 1)};
    const struct {
        std::string Stored;
        bool PluginMode;
        int32_t Want;
    } Cases[] = {
        {"0Speakers", false, 2}, // the last of equal entries
        {"1Speakers", false, 3},
        {"1Velvona ASIO", false, 0}, // missing: the first
        {"0Primary", true, 3},       // plugin mode: the last
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Stored);
        EXPECT_EQ(ChooseAudioOutputIndex(Devices, C.Stored, C.PluginMode), C.Want);
    }
    // An empty list gives 0 too, so the index alone does not prove there is a device.
    EXPECT_EQ(ChooseAudioOutputIndex({}, "", true), 0);
}

} // namespace audio_output_choice_test
