/*
 * Checks that text drawn by two threads at once matches, byte for byte, what one thread draws
 * alone. DrawLabel returns the canvas's whole memory, so a single differing pixel shows. The test
 * records both labels first, empties the caches, then has the threads redraw them while they also
 * use other sizes and read the statistics.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/fontcache/tests/TextCanvas.h"

namespace {

std::vector<uint8_t> DrawLabel(TQuickCachedFont* Font, const char16_t* Text)
{
    TTextCanvas Canvas(160, 30);
    TQFTextParams P = Canvas.Params(Text, 2, 2, 160, 30, 0x8000);
    Font->DrawText(P);
    return Canvas.Memory;
}

} // namespace

TEST(FontCacheThreads, TwoThreadsDrawAtOnceAsOneWouldAlone)
{
    const char16_t* Texts[] = {u"Layered control one", u"Второй поток 0123"};
    std::vector<uint8_t> Alone[2];
    {
        TFontHold Font(15);
        for (int32_t T = 0; T < 2; ++T)
            Alone[T] = DrawLabel(Font.Font, Texts[T]);
    }
    FontCache_CleanUp(); // the threads start from empty glyph caches
    bool Same[2] = {true, true};
    std::thread Threads[2];
    // T is captured by value because the loop moves on while the threads run, and each thread
    // writes only its own element of Same.
    for (int32_t T = 0; T < 2; ++T)
        Threads[T] = std::thread([&, T] {
            for (int32_t Round = 0; Round < 50; ++Round) {
                TFontHold Shared(15);                                // both threads in one face
                // Sizes cycle through 11 to 13 in the first thread and 12 to 14 in the second.
                TFontHold Own(SizedProperties(11 + float(T) + float(Round % 3))); // and faces of their own
                Same[T] = Same[T] && DrawLabel(Shared.Font, Texts[T]) == Alone[T];
                DrawLabel(Own.Font, Texts[T]);
                TFontCacheStats Stats;
                FontCache_GetStats(Stats);
            }
        });
    for (std::thread& T : Threads)
        T.join();
    EXPECT_TRUE(Same[0]);
    EXPECT_TRUE(Same[1]);
}
