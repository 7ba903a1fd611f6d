#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Units/controls/tests/VectorWheelProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// A row of gauge knobs under each pause-mark style in a real window shows on the server as the
// knobs paint headless, marks outside their bounds included.
TEST(VectorWheelDesktop, ARowOfKnobsShowsAsRenderedHeadless)
{
    VN_REQUIRE_X11();
    TDesktopKit Kit(*X11);
    std::vector<TVectorWheelProbe*> Knobs;
    for (int32_t i = 0; i < 8; ++i) {
        auto& W = Kit.Place<TVectorWheelProbe>({10 + 48 * i, 20, 50 + 48 * i, 60});
        W.SetOptions(W.Options() | wwRulerPauses);
        W.SetRulerSteps(8, 4, 0);
        W.PauseStepStyle = TVectorWheelPauseStepStyle(i % 6);
        W.UpdateMetrics(); // styles are fields: the owner has the marks' room measured again
        W.SetValue(i % 3 == 0 ? 0 : i % 3 == 1 ? 30 : 100);
        Knobs.push_back(&W);
    }
    ASSERT_TRUE(Kit.Shown());

    const TRect Area{0, 110, 400, 180}; // the row on the screen: the host's client starts at (0, 100)
    TDIB Headless(400, 70, 32, true);
    Headless.FillRect(Headless.GetRect(), 0xFF000000, 256); // the host form's black
    for (TVectorWheelProbe* W : Knobs)
        W->PaintAt(Headless, W->Left(), W->Top() - 10);
    std::vector<uint32_t> Screen;
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                const uint32_t A = Screen[size_t(y) * 400 + x], B = Headless.ReadPixel(x, y);
                for (int32_t k = 0; k < 24; k += 8)
                    if (std::abs(int32_t((A >> k) & 0xFF) - int32_t((B >> k) & 0xFF)) > 1)
                        return false;
            }
        return true;
    };
    if (x11test::PumpUntil(Agrees))
        return;
    int32_t Off = 0, FirstX = -1, FirstY = -1;
    for (int32_t y = 0; y < 70; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if ((Screen[size_t(y) * 400 + x] & 0xFFFFFF) != (Headless.ReadPixel(x, y) & 0xFFFFFF) && Off++ == 0) {
                FirstX = x;
                FirstY = y;
            }
    ADD_FAILURE() << Off << " pixels differ, the first at " << FirstX << "," << FirstY << ": "
                  << std::hex << Screen[size_t(FirstY) * 400 + FirstX] << " shown, "
                  << Headless.ReadPixel(FirstX, FirstY) << " headless";
}
