// The REX binding without the vendor's library: it reports the library missing, and the calls
// answer "not loaded" instead of calling through null entry points.
#include <gtest/gtest.h>

#include "SDKs/rex/Rex.h"

TEST(REXBinding, MissingLibraryIsReportedAndRetried) {
    EXPECT_EQ(InitREXLibrary(), REX_NotFound);
    EXPECT_EQ(InitREXLibrary(), REX_NotFound); // nothing was kept from the failed load
    EXPECT_FALSE(REXLibrary.Initialized);
    TREXHandle Handle = 0;
    TREXInfo Info;
    TREXSliceInfo Slice;
    EXPECT_EQ(CallREXCreate(Handle, "x", 1), REX_NotLoaded);
    EXPECT_EQ(CallREXGetInfo(Handle, Info), REX_NotLoaded);
    EXPECT_EQ(CallREXGetSliceInfo(Handle, 0, Slice), REX_NotLoaded);
    EXPECT_EQ(CallREXRenderSlice(Handle, 0, 1, nullptr), REX_NotLoaded);
    EXPECT_EQ(CallREXDelete(Handle), REX_NotLoaded);
    ExitREXLibrary();
}

TEST(REXBinding, AcceptsVersionsFrom111BelowTwo) {
    struct Case { uint32_t Major, Minor, Release; int32_t Want; };
    const Case Cases[] = {
        {0, 9, 9, REX_TooOldVersion}, {1, 1, 0, REX_TooOldVersion}, {1, 0, 999, REX_TooOldVersion},
        {1, 1, 1, REX_OK},            {1, 7, 0, REX_OK},            {2, 0, 0, REX_TooNewVersion},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(CheckREXLibraryVersion(C.Major, C.Minor, C.Release), C.Want) << C.Major << "." << C.Minor << "." << C.Release;
}
