/*
 * Checks TRowPainter against blend_hline of AGG's pixfmt_bgra32_pre. Each combination of colour,
 * coverage and run length is painted on two fresh copies of one row, and the whole rows must be
 * equal.
 */
#include <gtest/gtest.h>

#include <agg_pixfmt_rgba.h>

#include <vector>

#include "platform/dsp_ipp/Agg2DRowPainter.h"

// Runs of every length up to a dozen, four pixels at a time and one by one, give the very bytes
// AGG's premultiplied blender gives, at any coverage and over any premultiplied pixel.
TEST(Agg2DRowPainter, BlendsAsAggsPremultipliedBlender)
{
    const agg::rgba8 Colors[] = {agg::rgba8(0x30, 0x90, 0xC0, 0xFF), agg::rgba8(0x40, 0x20, 0x10, 0x80),
                                 agg::rgba8(0xFF, 0xFF, 0xFF, 0xFF), agg::rgba8(0, 0, 0, 0x3C),
                                 agg::rgba8(0, 0, 0, 0)};
    const uint32_t Under[] = {0x00000000, 0xFF808080, 0xFF10E0F0, 0x80402010, 0xC0B06030, 0xFFFFFFFF, 0xFF000000,
                              0x40302010, 0x01010101, 0xFE7F0000, 0x20000000, 0xFF00FF00};
    constexpr int32_t N = int32_t(std::size(Under));
    for (const agg::rgba8& Straight : Colors)
        for (unsigned Cover : {1u, 37u, 128u, 200u, 254u, 255u})
            for (int32_t Length = 1; Length <= N; ++Length) {
                // The table is written in straight colours but both painters take premultiplied
                // ones: 0x40 at alpha 0x80 becomes 0x20.
                const agg::rgba8 C = agg::rgba8(Straight).premultiply();
                std::vector<uint32_t> Ours(Under, Under + N), Theirs(Under, Under + N);
                agg::rendering_buffer OurRow(reinterpret_cast<uint8_t*>(Ours.data()), N, 1, N * 4);
                agg::rendering_buffer TheirRow(reinterpret_cast<uint8_t*>(Theirs.data()), N, 1, N * 4);
                const auto RowColor = [&](int) -> const agg::rgba8& { return C; };
                TRowPainter<decltype(RowColor)> Painter(OurRow, RowColor);
                // Row selects the buffer row that the following Run writes to, so it has to come
                // first.
                Painter.Row(0);
                Painter.Run(0, unsigned(Length), Cover);
                agg::pixfmt_bgra32_pre(TheirRow).blend_hline(0, 0, unsigned(Length), C, agg::int8u(Cover));
                // Compares all N pixels, not just Length, so a write past the run's end fails too:
                // with length 5, pixels 5 to 11 must still hold Under.
                for (int32_t i = 0; i < N; ++i)
                    ASSERT_EQ(Ours[size_t(i)], Theirs[size_t(i)]) << "colour alpha " << int(Straight.a) << " cover "
                                                                  << Cover << " length " << Length << " at " << i;
            }
}
