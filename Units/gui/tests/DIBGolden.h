#pragma once
// Golden pictures of bitmaps that people look at: a picture against its PNG within 2 per byte
// (anti-aliasing differs between renderer builds). A missing golden or VN_UPDATE_GOLDENS=1
// writes it anew for review and skips the test.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Units/gui/DIBmp.h"
#include "testing/GoldenPng.h"

inline int32_t GoldenByteDistance(uint32_t A, uint32_t B)
{
    int32_t D = 0;
    for (int32_t k = 0; k < 32; k += 8)
        D = std::max(D, std::abs(int32_t((A >> k) & 0xFF) - int32_t((B >> k) & 0xFF)));
    return D;
}

inline void ExpectDIBGolden(const TDIB& Picture, const std::string& Path)
{
    const char* Update = std::getenv("VN_UPDATE_GOLDENS");
    if (!std::filesystem::exists(Path) || (Update && *Update == '1')) {
        std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
        std::ofstream(Path, std::ios::binary) << EncodePng(Picture.PBits(), int32_t(Picture.Stride()),
                                                           Picture.Width(), Picture.Height());
        GTEST_SKIP() << "wrote " << Path << " for review";
    }
    TDIB Golden;
    Golden.PremulAlpha = false; // the stored bytes are the premultiplied pixels as they are
    Golden.LoadFromPNGFile(std::u16string(Path.begin(), Path.end()));
    ASSERT_EQ(Golden.Width(), Picture.Width()) << Path;
    ASSERT_EQ(Golden.Height(), Picture.Height()) << Path;
    int32_t Worst = 0;
    for (int32_t y = 0; y < Picture.Height(); ++y)
        for (int32_t x = 0; x < Picture.Width(); ++x)
            Worst = std::max(Worst, GoldenByteDistance(Picture.ReadPixel(x, y), Golden.ReadPixel(x, y)));
    EXPECT_LE(Worst, 2) << Path << " differs; VN_UPDATE_GOLDENS=1 writes the new look";
}
