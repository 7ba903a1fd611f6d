/*
 * Checks how FillWithFileList turns a flat list of file names into a menu tree. The expected trees
 * are plain strings: FileList builds the input, the fill adds items under a root, and DumpMenu
 * renders the result for one comparison. The first test varies folder mode and delimiter over a
 * table; the second fills a menu that already has items and looks at tags, handlers, flags and
 * position.
 */
#include "Units/gui/QuickPopup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"

namespace {

// The tree as text: captions in order, a sub-menu's children in braces, "*" after the Default one.
std::string DumpMenu(const TMenuItem& Parent)
{
    std::string Out;
    // The space goes before every item but the first, so a level reads "A B" with no trailing
    // blank; a separator shows by the "-" that starts its caption.
    for (int32_t I = 0; I < Parent.Count(); ++I) {
        const TMenuItem* Item = Parent.Items(I);
        Out += (I ? " " : "") + Utf16ToUtf8(Item->Caption) + (Item->Default ? "*" : "");
        if (Item->Count())
            Out += "{" + DumpMenu(*Item) + "}";
    }
    return Out;
}

TStringList FileList(std::initializer_list<const char16_t*> Entries)
{
    TStringList List;
    for (const char16_t* Entry : Entries)
        List.Add(Entry);
    return List;
}

} // namespace

TEST(FillWithFileList, FolderPartsBecomeSubMenusOrSeparatorsByMode)
{
    // In mode 0 a folder met again later reuses its sub-menu: Kits\Hat.wav lands in Kits although
    // Loops came between. In modes 1 and 2 the first folder part becomes a "-" line with its files
    // after it. The star needs the whole caption to match, in any case, and goes to one item per
    // menu, so default.wav gets none.
    struct TCase {
        std::initializer_list<const char16_t*> Entries;
        int32_t Mode;
        const char* Delim;
        const char* Tree;
    } Cases[] = {
        {{u"Drums\\Kick.wav", u"Drums\\Snare.wav", u"Bass.wav"}, 0, "\\", "Drums{Kick.wav Snare.wav} Bass.wav"},
        {{u"Drums\\Kick.wav", u"Drums\\Snare.wav", u"Bass.wav"}, 1, "\\", "Bass.wav -Drums Kick.wav Snare.wav"},
        {{u"Drums\\Kick.wav", u"Drums\\Snare.wav", u"Bass.wav"}, 2, "\\", "Bass.wav -Drums Kick.wav Snare.wav"},
        {{u"Drums/Kick.wav", u"Drums\\Snare.wav", u"Bass.wav"}, 0, "\\", "Drums{Kick.wav Snare.wav} Bass.wav"},
        // A separator, then a sub-menu under it; plain entries go above the first separator.
        {{u"A\\B\\c.wav", u"A\\d.wav", u"e.wav"}, 1, "\\", "e.wav -A B{c.wav} d.wav"},
        {{u"Kits\\Rock\\Kick.wav", u"Kits\\Snare.wav", u"Loops\\a.wav", u"Kits\\Hat.wav"}, 0, "\\",
         "Kits{Rock{Kick.wav} Snare.wav Hat.wav} Loops{a.wav}"},
        {{u"Drums|Kick.wav", u"A\\b.wav"}, 0, "|", "Drums{Kick.wav} A\\b.wav"},
        {{u"Drums\\Kick.wav"}, 0, "", "Drums\\Kick.wav"},
        {{u"DeFault", u"default.wav", u"Presets\\DEFAULT"}, 0, "\\", "Presets{DEFAULT*} DeFault* default.wav"},
    };
    for (const TCase& C : Cases) {
        vntest::TScopedOverride<std::string> Delim(FileListFolderDelim, C.Delim);
        // A fresh root for each row, because filling adds to the items already there.
        TQuickMenuItem Root(nullptr);
        Root.FillWithFileList(FileList(C.Entries), C.Mode, 0, nullptr, nullptr);
        EXPECT_EQ(DumpMenu(Root), C.Tree) << "mode " << C.Mode << " delimiter " << C.Delim;
    }
}

TEST(FillWithFileList, ItemsTakeTagsHandlersAndPlainCaptionsAndGoAfterWhatIsThere)
{
    TQuickMenuItem Root(nullptr);
    Root.InsertNewItem(-1, u"Browse...", nullptr);
    Root.InsertNewItem(-1, u"Recent", nullptr)->InsertNewItem(-1, u"old.vnp", nullptr);
    std::vector<intptr_t> Clicked;
    std::vector<std::u16string> Added;
    Root.FillWithFileList(FileList({u"Songs\\a&b.vnp", u"-Heading", u"c.vnp"}), 0, 100,
                          [&](TObject& Sender) { Clicked.push_back(static_cast<TMenuItem&>(Sender).Tag); },
                          [&](TQuickMenuItem& Item) {
                              EXPECT_EQ(Item.Parent(), nullptr); // before it is inserted
                              Added.push_back(Item.Caption);
                          });
    // The new sub-menu joins the sub-menus at the front; plain entries follow what was there.
    EXPECT_EQ(DumpMenu(Root), "Browse... Recent{old.vnp} Songs{a&b.vnp} -Heading c.vnp");
    // The callback runs once per list entry, in list order, and not for the Songs sub-menu made on
    // the way.
    EXPECT_EQ(Added, (std::vector<std::u16string>{u"a&b.vnp", u"-Heading", u"c.vnp"}));
    const auto* Songs = static_cast<TQuickMenuItem*>(Root.Items(2));
    const auto* AB = static_cast<TQuickMenuItem*>(Songs->Items(0));
    const auto* Heading = static_cast<TQuickMenuItem*>(Root.Items(3));
    EXPECT_EQ(Songs->Flags, qmfNormalCaption);
    EXPECT_EQ(AB->Flags, qmfNormalCaption);
    EXPECT_EQ(Heading->Flags, 0); // a line stays a line
    EXPECT_TRUE(Heading->IsLine());
    // Tags are the base 100 plus the entry's index in the list, so the heading uses up 101 and
    // c.vnp gets 102.
    EXPECT_EQ(Heading->Tag, 101);
    Songs->Items(0)->Click();
    Root.Items(4)->Click();
    EXPECT_EQ(Clicked, (std::vector<intptr_t>{100, 102}));
}
