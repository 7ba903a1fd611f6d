/*
 * Tests message boxes without a user: each box shown goes into a record that TakePresentedMsgBoxes
 * hands over and empties, and its answer comes from a script or, without one, from the first
 * button. The cases cover splitting a text into caption and body, the buttons that the flags give,
 * the remembered answer in the registry and the hook that brings in hint boxes. Record, script,
 * hook and the section and value names are global, so a test that shows boxes opens a TMsgBoxScope
 * first.
 */
#include "Units/gui/MsgBoxes.h"

#include <gtest/gtest.h>

#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "platform/win/Registry.h"
#include "testing/TempVelvonaHome.h"

namespace {

const std::u16string MsgBoxTestSection = u"Software\\Quorvane\\Velvona 12\\DSTITF";

// A fresh registry and record for one test; the globals are put back at the end.
class TMsgBoxScope {
public:
    TMsgBoxScope()
    {
        // Taking the record empties it, so boxes left by an earlier test are not counted in this
        // one.
        TakePresentedMsgBoxes();
        DSTITFSection = MsgBoxTestSection;
        DSTITFIdent.clear();
    }
    ~TMsgBoxScope()
    {
        ScriptMsgBoxAnswers({});
        TakePresentedMsgBoxes();
        SetMessageBoxHook(nullptr);
        DSTITFSection.clear();
        DSTITFIdent.clear();
    }

private:
    // As a member it is set up before the constructor's body and goes after the destructor's body,
    // so the globals are put back while the in-memory home still exists.
    vntest::TTempVelvonaHome FHome{vntest::TTempVelvonaHome::Memory};
};

// The raw value as stored, or REG_NONE when there is none.
std::pair<uint32_t, std::u16string> StoredAnswer(const std::u16string& Ident)
{
    HKEY Key = nullptr;
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    // If the key cannot be opened, Type stays REG_NONE and the text empty.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, MsgBoxTestSection, KEY_READ, &Key) == ERROR_SUCCESS) {
        RegQueryValueEx(Key, Ident, &Type, &Data);
        RegCloseKey(Key);
    }
    std::u16string Text;
    // Joins each byte pair, low byte first: 0x31 0x00 gives "1". Zero units, such as the
    // terminator, are dropped, and an odd last byte is ignored.
    if (Type == REG_SZ)
        for (size_t I = 0; I + 1 < Data.size(); I += 2)
            if (char16_t C = char16_t(Data[I] | Data[I + 1] << 8))
                Text += C;
    return {Type, Text};
}

} // namespace

TEST(MsgBoxes, TextsSplitIntoCaptionAndBody)
{
    TMsgBoxScope Scope;
    // Only the first bar splits. Without a bar the whole text serves as both caption and body, and
    // a bar at the very start leaves the caption empty.
    const struct {
        const char16_t* Text;
        const char16_t* Caption;
        const char16_t* Body;
    } Cases[] = {
        {u"Error|This CPU is not supported (might be too old).", u"Error", u"This CPU is not supported (might be too old)."},
        {u"Elastique DLL couldn't be opened", u"Elastique DLL couldn't be opened", u"Elastique DLL couldn't be opened"},
        {u"Title|one |two| three", u"Title", u"one |two| three"},
        {u"|Body", u"", u"Body"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(ShowMsgBox(C.Text, MB_OK), IDOK);
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    // Stops the test here on a wrong count, as the loop below indexes Cases by box.
    ASSERT_EQ(Boxes.size(), std::size(Cases));
    for (size_t I = 0; I < Boxes.size(); ++I) {
        EXPECT_EQ(Boxes[I].Caption, Cases[I].Caption);
        EXPECT_EQ(Boxes[I].Body, Cases[I].Body);
        EXPECT_FALSE(Boxes[I].DontShowAgainVisible);
    }

    // The standard callback marks the words between bars.
    ShowMsgBox(u"Title|one |two| three", MB_OK, MsgBoxHighlightBars);
    // The caption's bar is gone before the marking starts, so the bar before "two" is the first
    // one and switches the mark on.
    EXPECT_EQ(TakePresentedMsgBoxes().at(0).Body, u"one \uE411two\uE4FF three");
}

TEST(MsgBoxes, HighlightBarsAlternateOnAndOff)
{
    // Odd bars switch on and even bars off, so "|a||b" gives on, off, on. An unpaired bar leaves
    // the mark open to the end of the text.
    const struct {
        const char16_t* Text;
        const char16_t* Marked;
    } Cases[] = {
        {u"no bars", u"no bars"},
        {u"a |b", u"a \uE411b"},
        {u"a |b| c", u"a \uE411b\uE4FF c"},
        {u"|a||b", u"\uE411a\uE4FF\uE411b"},
    };
    for (const auto& C : Cases) {
        TMsgBoxContent Box;
        // Filled beforehand to show that the callback replaces the body and does not append to it.
        Box.Body = u"replaced";
        MsgBoxHighlightBars(Box, C.Text);
        EXPECT_EQ(Box.Body, C.Marked);
    }
}

TEST(MsgBoxes, ButtonSetsOfTheFlags)
{
    TMsgBoxScope Scope;
    const TMsgBoxButton Ok{u"&Ok", 1}, Cancel{u"&Отмена", 2}, Yes{u"&Да ", 6}, No{u"Нет", 7};
    // Indexed by the low four bits of the flags; 2 and everything from 6 up name no button set and
    // give a box without buttons.
    const std::vector<std::vector<TMsgBoxButton>> Expected = {
        {Ok}, {Ok, Cancel}, {}, {Yes, No, Cancel}, {Yes, No}, {Cancel}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    for (uint32_t Set = 0; Set < 16; ++Set) {
        // The icon bits lie above those four and must not change the buttons.
        for (uint32_t Icon : {0x00u, 0x30u}) {
            const int32_t Result = ShowMsgBox(u"Q|Body", Set | Icon);
            const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Buttons, Expected[Set]) << Set;
            EXPECT_EQ(Boxes[0].Flags, Set | Icon);
            // Unscripted, the first button is pressed; a box without buttons can only be closed.
            EXPECT_EQ(Result, Expected[Set].empty() ? IDCANCEL : Expected[Set][0].Result) << Set;
        }
    }

    // Caller buttons come after the standard ones, answering 256 + their index.
    ScriptMsgBoxAnswers({{257}});
    // The extra captions go in as narrow strings and appear in the box as UTF-16.
    EXPECT_EQ(ShowMsgBoxButtons(u"Plugin|Which?", MB_OKCANCEL, {"Заменить", "Keep both"}), 257);
    EXPECT_EQ(TakePresentedMsgBoxes().at(0).Buttons,
              (std::vector<TMsgBoxButton>{Ok, Cancel, {u"Заменить", 256}, {u"Keep both", 257}}));
}

TEST(MsgBoxes, RememberedAnswers)
{
    TMsgBoxScope Scope;
    TQuickRegIniFile Ini;

    // No value name: not shown.
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_YESNO | MBF_DONTSHOWAGAIN), MsgBoxNotShown);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());

    // Shown with the check box; its caption depends on the buttons; the state is stored.
    DSTITFIdent = u"PopupRec";
    // Answers are used up in order, one for each box shown: No with the check box clear, then Ok
    // with it set.
    ScriptMsgBoxAnswers({{IDNO, false}, {IDOK, true}});
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_YESNO | MB_ICONQUESTION | MBF_DONTSHOWAGAIN), IDNO);
    EXPECT_EQ(StoredAnswer(u"PopupRec"), std::make_pair(REG_SZ, std::u16string(u"0")));
    DSTITFIdent = u"PluginScan";
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_OK | MBF_DONTSHOWAGAIN), IDOK);
    EXPECT_EQ(StoredAnswer(u"PluginScan"), std::make_pair(REG_SZ, std::u16string(u"1")));
    std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(Boxes[0].DontShowAgainVisible);
    EXPECT_EQ(Boxes[0].DontShowAgainCaption, u"Больше не спрашивать");
    EXPECT_EQ(Boxes[1].DontShowAgainCaption, u"Больше не показывать         ");

    // Stored true: answered at once.
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_OK | MBF_DONTSHOWAGAIN), MsgBoxNotShown);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());

    // Stored false and left unchecked: false is written again.
    DSTITFIdent = u"PopupRec";
    Ini.DeleteKey(MsgBoxTestSection, u"PopupRec");
    Ini.WriteBool(MsgBoxTestSection, u"PopupRec", false);
    // Nothing is scripted now, so the first button, Yes, answers and the check box stays clear.
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_YESNO | MBF_DONTSHOWAGAIN), IDYES);
    EXPECT_EQ(StoredAnswer(u"PopupRec"), std::make_pair(REG_SZ, std::u16string(u"0")));

    // A store that cannot be read: the box shows and nothing is written.
    DSTITFIdent = u"Assisted PDC";
    HKEY Key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, MsgBoxTestSection, KEY_ALL_ACCESS, &Key), ERROR_SUCCESS);
    // Would mean "do not show" if it were read as a flag, but the value has the wrong type, a
    // number where a string is expected.
    const uint32_t Dword = 1;
    RegSetValueEx(Key, u"Assisted PDC", REG_DWORD, &Dword, sizeof Dword);
    RegCloseKey(Key);
    ScriptMsgBoxAnswers({{IDOK, true}});
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_OK | MBF_DONTSHOWAGAIN), IDOK);
    // Still a number, so the checked box did not overwrite it.
    EXPECT_EQ(StoredAnswer(u"Assisted PDC").first, REG_DWORD);
    // This box and the PopupRec one before it; the record was last emptied ahead of both.
    EXPECT_EQ(TakePresentedMsgBoxes().size(), 2u);

    // Without the flag the memory is left alone.
    DSTITFIdent = u"SBAddToPDB";
    ScriptMsgBoxAnswers({{IDOK, true}});
    ShowMsgBox(u"Q|Body", MB_OK);
    EXPECT_EQ(StoredAnswer(u"SBAddToPDB").first, REG_NONE);
}

TEST(MsgBoxes, HintBoxesOfEveryUnitGoThroughTheBox)
{
    TMsgBoxScope Scope;
    InstallMsgBoxHook();
    // One answer for two boxes: the second falls back to its first button, Ok.
    ScriptMsgBoxAnswers({{IDNO}});
    EXPECT_EQ(HintMessageBox(u"GUI scaling|GUI scaling factor has been clipped for safety on this desktop.",
                             MB_ICONEXCLAMATION | MB_YESNO),
              IDNO);
    EXPECT_EQ(HintMessageBox(u"No bar here", MB_OK), IDOK);
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Caption, u"GUI scaling");
    EXPECT_EQ(Boxes[0].Body, u"GUI scaling factor has been clipped for safety on this desktop.");
    EXPECT_EQ(Boxes[0].Flags, MB_ICONEXCLAMATION | MB_YESNO);
    EXPECT_EQ(Boxes[1].Caption, u"No bar here");
    EXPECT_EQ(Boxes[1].Body, u"No bar here");
    // The hook took both boxes, so none reached the record of the plain message boxes.
    EXPECT_TRUE(TakeShownMessageBoxes().empty());

    // A presenter of its own replaces the record.
    SetMsgBoxPresenter([](TMsgBoxContent& Box) { return int32_t(Box.Buttons.size()) + 40; });
    // Three buttons and 40 make 43: the presenter's number reaches the caller unchanged.
    EXPECT_EQ(ShowMsgBox(u"Q|Body", MB_YESNOCANCEL), 43);
    // Must be done here, as TMsgBoxScope does not reset the presenter.
    SetMsgBoxPresenter(nullptr);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}
