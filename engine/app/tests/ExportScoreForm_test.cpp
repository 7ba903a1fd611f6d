// The score export dialog over the saved conversion options, opened as the editor's save opens
// it: what it shows, what the start button stores, and that cancelling stores nothing.
#include <gtest/gtest.h>

#include <functional>

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/files/ExportScoreForm.h"
#include "engine/files/Lilypond.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"

namespace {

// The conversion options are shared by the whole process, so they are cleared on both sides of a
// test: neither an earlier test's choices nor this one's leak through.
struct TScoreFormRig {
    TScoreFormRig() { LyConversionOptions() = {}; }
    ~TScoreFormRig() { LyConversionOptions() = {}; }

    // Inside runs while the dialog shows; then the dialog's answer.
    bool Run(std::function<void(TExportScoreForm&)> Inside, const std::string& Title = "Lead",
             const std::string& Subtitle = "Piano")
    {
        // Queued before Execute, which doesn't return until the dialog closes; the call then runs
        // from inside the dialog's own loop.
        QueueCall([Inside] {
            auto* F = dynamic_cast<TExportScoreForm*>(Screen->ActiveForm());
            ASSERT_NE(F, nullptr);
            Inside(*F);
            // If Inside pressed no button, the dialog is cancelled here, as otherwise Execute
            // would wait forever.
            if (!F->ModalResult)
                F->ModalResult = mrCancel;
        });
        return TExportScoreForm::Execute(Title, Subtitle);
    }
    TControlKit Kit;
};

} // namespace

TEST(ExportScoreForm, ShowsTheSavedOptionsAndStoresThemOnStart)
{
    TScoreFormRig Rig;
    // A reference to the live options, so the checks after the run see what the start button
    // stored.
    TLyConversionOptions& Saved = LyConversionOptions();
    Saved.Preview = true;
    Saved.TimeSig_Beats = 3;
    Saved.TimeSig_Bars = 8;
    // Key counts sharps as positive and flats as negative, and Scale 1 is minor: three flats in
    // minor give the "C Minor" expected below.
    Saved.Key = -3;
    Saved.Scale = 1;
    const bool Started = Rig.Run([&](TExportScoreForm& F) {
        EXPECT_EQ(F.Caption(), u"Экспорт как лист с нотами");
        EXPECT_EQ(F.OKBtn->Caption(), u"Начало");
        EXPECT_TRUE(F.PreviewBox->Checked());
        EXPECT_EQ(F.NumSelect->Value(), 3);
        EXPECT_EQ(F.DenomCombo->Items().Strings(F.DenomCombo->ItemIndex()), u"8");
        // The saved key is the one shown, so that the start exports what the user sees.
        EXPECT_EQ(F.KeyBox->Items().Strings(F.KeyBox->ItemIndex()), u"C Minor");
        EXPECT_EQ(F.TitleEdit->Text(), u"Lead");
        EXPECT_EQ(F.InstrumentEdit->Text(), u"Piano");
        F.DenomCombo->UpdateValue(3, true); // "16"
        F.TitleEdit->SetText(std::u16string(600, u't'));
        Rig.Kit.Click(*F.OKBtn, {10, 10});
    });
    EXPECT_TRUE(Started);
    EXPECT_EQ(Saved.TimeSig_Bars, 16);
    EXPECT_EQ(Saved.TimeSig_Beats, 3);
    EXPECT_EQ(Saved.Key, -3);
    EXPECT_EQ(Saved.Scale, 1);
    EXPECT_TRUE(Saved.Preview);
    // Of the 600 characters typed, 511 are kept: an overlong title is cut, not refused.
    EXPECT_EQ(Saved.SongTitle, std::string(511, 't'));
    EXPECT_EQ(Saved.Instrument, "Piano");
}

TEST(ExportScoreForm, AChosenKeyIsStoredAndCancellingStoresNothing)
{
    TScoreFormRig Rig;
    EXPECT_TRUE(Rig.Run([&](TExportScoreForm& F) {
        EXPECT_EQ(F.KeyBox->Items().Strings(F.KeyBox->ItemIndex()), u"C Major");
        // The list holds 15 major keys from -7 to 7 and then the minor ones, so index 25 gives
        // Scale 1 and Key 25 - 15 - 7 = 3.
        F.KeyBox->UpdateValue(15 + 3 + 7, true); // E minor
        Rig.Kit.Click(*F.OKBtn, {10, 10});
    }));
    EXPECT_EQ(LyConversionOptions().Key, 3);
    EXPECT_EQ(LyConversionOptions().Scale, 1);

    // A copy, not a reference, as it must keep the values from before the cancelled run.
    const TLyConversionOptions Before = LyConversionOptions();
    // Changes two controls and presses nothing, so Run cancels. The other title passed in would
    // show up in SongTitle if cancelling stored anything.
    EXPECT_FALSE(Rig.Run([](TExportScoreForm& F) {
        F.PreviewBox->SetChecked(true);
        F.KeyBox->UpdateValue(0, true);
    }, "Other", "Title"));
    EXPECT_EQ(LyConversionOptions().Key, Before.Key);
    EXPECT_EQ(LyConversionOptions().Preview, Before.Preview);
    EXPECT_EQ(LyConversionOptions().SongTitle, Before.SongTitle);
}
