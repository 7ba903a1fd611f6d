#pragma once
// A bitmap against its golden PNG, within Tolerance per byte (anti-aliasing and filters differ a
// little between builds). A missing golden or VN_UPDATE_GOLDENS=1 writes it anew for review and
// skips the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Units/gui/DIBmp.h"
#include "testing/GoldenPng.h"

inline void ExpectDIBGolden(const TDIB& D, const std::string& Path, int32_t Tolerance)
{
    const char* Update = std::getenv("VN_UPDATE_GOLDENS");
    if (!std::filesystem::exists(Path) || (Update && *Update == '1')) {
        std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
        std::ofstream(Path, std::ios::binary) << EncodePng(D.PBits(), int32_t(D.Stride()), D.Width(), D.Height());
        GTEST_SKIP() << "wrote " << Path << " for review";
    }
    TDIB Golden;
    Golden.PremulAlpha = false; // the stored bytes are the premultiplied pixels as they are
    Golden.LoadFromPNGFile(std::u16string(Path.begin(), Path.end()));
    ASSERT_EQ(Golden.Width(), D.Width()) << Path;
    ASSERT_EQ(Golden.Height(), D.Height()) << Path;
    int32_t Worst = 0, Differing = 0, WorstX = 0, WorstY = 0;
    int32_t Left = D.Width(), Top = D.Height(), Right = -1, Bottom = -1;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x) {
            const uint32_t A = D.ReadPixel(x, y), B = Golden.ReadPixel(x, y);
            int32_t Here = 0;
            for (int32_t k = 0; k < 32; k += 8)
                Here = std::max(Here, std::abs(int32_t((A >> k) & 0xFF) - int32_t((B >> k) & 0xFF)));
            if (Here > Tolerance) {
                ++Differing;
                Left = std::min(Left, x), Top = std::min(Top, y), Right = std::max(Right, x), Bottom = std::max(Bottom, y);
            }
            if (Here > Worst)
                Worst = Here, WorstX = x, WorstY = y;
        }
    // Where and how much, so that a fault seen once in a log can be told from a changed look.
    EXPECT_LE(Worst, Tolerance) << Path << " differs in " << Differing << " pixels within (" << Left << ", " << Top
                                << ")-(" << Right << ", " << Bottom << "), most at (" << WorstX << ", " << WorstY
                                << "): " << std::hex << D.ReadPixel(WorstX, WorstY) << " for "
                                << Golden.ReadPixel(WorstX, WorstY) << std::dec
                                << "; VN_UPDATE_GOLDENS=1 writes the new look";
}
