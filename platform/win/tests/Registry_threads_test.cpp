/*
 * Four threads each write fifty distinct values into one registry key, reading each value back
 * before closing their handle. After the joins the test calls RegistryUseFiles on its temporary
 * home, reopens the key and counts the values. A value lost to a race shows up as a total below
 * 200.
 */
#include "platform/win/Registry.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/TempVelvonaHome.h"

TEST(RegistryThreads, ThreadsWritingAndReadingOneKeyKeepEveryValue)
{
    vntest::TTempVelvonaHome Home;
    constexpr int PerThread = 50;
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T) {
        Threads.emplace_back([T] {
            for (int I = 0; I < PerThread; ++I) {
                HKEY K = nullptr;
                if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Threads", KEY_ALL_ACCESS, &K) != ERROR_SUCCESS)
                    return;
                // Names differ across threads and iterations, so no write can overwrite another: T
                // = 2 and I = 30 give "t2_Eb", from 30 % 26 = 4 and 30 / 26 = 1.
                const std::u16string Name = u"t" + std::u16string(1, char16_t(u'0' + T)) + u"_" +
                                            std::u16string(1, char16_t(u'A' + I % 26)) +
                                            std::u16string(1, char16_t(u'a' + I / 26));
                const uint32_t V = uint32_t(I);
                RegSetValueEx(K, Name, REG_DWORD, &V, 4);
                RegQueryValueEx(K, Name, nullptr, nullptr);
                RegCloseKey(K);
            }
        });
    }
    for (auto& T : Threads)
        T.join();
    RegistryUseFiles(Home.Folder);
    HKEY K = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Threads", KEY_READ, &K), ERROR_SUCCESS);
    uint32_t Values = 0;
    RegQueryInfoKey(K, nullptr, &Values);
    EXPECT_EQ(Values, 4u * PerThread);
    RegCloseKey(K);
}
