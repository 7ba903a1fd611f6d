// Paints the default skin's title picture at build time: the program's name on a dark card.
// TitlePainter picture.png
#include <cstdio>
#include <exception>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickFontPresets.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t CardWidth = 480, CardHeight = 160;
constexpr uint32_t CardColor = 0xFF2D2921;
constexpr uint32_t RuleColor = 0xFF596165;
constexpr uint32_t NameColor = 0xFFE1E9ED;
constexpr uint32_t CentredOneLine = 0x801A;

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted. The exit code tells the build what happened: 2 for wrong
    // usage, 1 when an exception stopped the painting or saving, 0 when the picture was written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
        return 2;
    }
    try {
        InitQuickFontUnit();
        TDIBmp Card(CardWidth, CardHeight, 32, true);
        Card.FillRect(Card.GetRect(), CardColor, 256);
        // The rule runs from x 40 to 440, the same margin on both sides, and from y 124 to 126,
        // below the middle of the card.
        Card.FillRect({40, CardHeight - 36, CardWidth - 40, CardHeight - 34}, RuleColor, 256);
        TQuickFont Font;
        Font.SetName("P_Normal");
        Font.SetHeight(72);
        // The box ends at y 130, so its middle is at 65 and not at the card's 80, which leaves
        // room for the rule.
        TRect Name{0, 0, CardWidth, CardHeight - 30};
        Card.DrawText(Font, u"Velvona", Name, CentredOneLine, NameColor, 256);
        Card.ConvertTo24Bit();
        Card.SaveToPNGFile(Utf8ToUtf16(argv[1]), 0);
        DoneQuickFontUnit();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s: %s\n", argv[0], E.what());
        return 1;
    }
    return 0;
}
