/*
 * Runs whole file drags and checks their result, thumbnail, cursors and event order. ScriptDrag
 * supplies the pointer steps, SetDragPeer the other program's answers, and Source.Execute works
 * through them before it returns. The fixture's peer also ticks the clock and copies the thumbnail
 * pointer, because the source has let go of the thumbnail by the time Execute returns. A test
 * reads that copy before the clock runs on, since the thumbnail then frees itself.
 */
#include "Units/gui/DropSourceEx.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "Units/gui/GlyphCursors.h"
#include "Units/gui/tests/DragThumbScope.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Cursors.h"
#include "platform/win/DragDrop.h"

namespace dropsourceex_test {

using dragdrop::DragTypeBit;
using dragdrop::TDragResult;
using dragdrop::TDragType;
using enum dragdrop::TDragType;
using enum dragdrop::TDragResult;

TDragStep MoveTo(TPoint At) { return {TDragStep::Move, At, MK_LBUTTON, 16}; }
// The closing step carries no held button, for Escape as for Release.
TDragStep EndAt(TDragStep::TKind Kind, TPoint At) { return {Kind, At, 0, 16}; }

// Headless drags over another program; the clock ticks at each step of the drag loop.
class DropSourceEx : public ::testing::Test {
protected:
    // The source only borrows the picture and drops its pointer after every drag, so a test that
    // drags repeatedly has to set DragImage again each time.
    void SetUp() override
    {
        HeadlessBackend()->SetCursorPos({400, 300});
        Source.Files = {u"/tmp/take.wav"};
        Source.DragTypes = DragTypeBit(dtCopy) | DragTypeBit(dtMove);
        Source.ShowImage = true;
        Source.DragImage = Picture.get();
    }
    void TearDown() override
    {
        // Time has to run while the scope and the picture still exist. The peer goes next because
        // it holds a pointer to this fixture.
        Scope.Run(1000); // the thumbnails end
        HeadlessBackend()->SetDragPeer(nullptr);
        DoneGlyphCursors();
    }

    // The other program takes Answer everywhere; the drag moves right, then ends with Last.
    TDragResult Drag(DWORD Answer, TDragStep::TKind Last)
    {
        // Called for each move over the target and once more for the drop. Both kinds of call go
        // into Log, where tests compare their positions with those of the caller's own events.
        HeadlessBackend()->SetDragPeer([this, Answer](TPoint, DWORD, DWORD Allowed, bool Drop) {
            Log.push_back(Drop ? "peer drop" : "peer over");
            Scope.Clock.Clock.Tick(16);
            if (Source.DragThumbForm) {
                Thumb = Source.DragThumbForm;
                // An accepted drop starts the rise before the peer hears of the drop. Without this
                // check LastTargetY could already include the 36 pixels up, and the tests would
                // find no difference.
                if (Thumb->Visible_Anim()) // the drop's rise not begun
                    LastTargetY = Thumb->TargetCenter.Y;
            }
            // Only effects the source offers can come back, as in a real drag; with copy and move
            // allowed, either answer passes unchanged.
            return Answer & Allowed;
        });
        // The last step stays at the point of the last move, so pointer travel adds nothing to the
        // height compared with LastTargetY.
        HeadlessBackend()->ScriptDrag({MoveTo({450, 320}), MoveTo({520, 340}), MoveTo({600, 360}), EndAt(Last, {600, 360})});
        return Source.Execute();
    }

    TFontUnitScope Fonts; // first: it binds the real clock, which the scope replaces
    TDragThumbScope Scope;
    std::unique_ptr<TDIB> Picture = ThumbTestPicture(100, 60);
    TDropFileSource Source{nullptr};
    std::vector<std::string> Log;
    // Not owned, and valid only until the clock has run through the hide.
    TDragThumbForm* Thumb = nullptr; // the thumbnail as the drag saw it last
    double LastTargetY = 0; // where it headed before the drop
};

// The refused end is 48 pixels down, and can be read because the hide has not yet had time to run.
TEST_F(DropSourceEx, EscapeEndsTheThumbnailAsRefused)
{
    EXPECT_EQ(Drag(DROPEFFECT_MOVE, TDragStep::Escape), drCancel);
    ASSERT_NE(Thumb, nullptr);
    EXPECT_EQ(Source.DragThumbForm, nullptr);
    EXPECT_TRUE(Thumb->IsDone);
    EXPECT_EQ(Thumb->TargetCenter.Y, LastTargetY + 48);
    EXPECT_EQ(Thumb->AnimMode, LAM_PerspUp);
}

TEST_F(DropSourceEx, AnAcceptedDropFloatsTheThumbnailUp)
{
    EXPECT_EQ(Drag(DROPEFFECT_MOVE, TDragStep::Release), drDropMove);
    ASSERT_NE(Thumb, nullptr);
    EXPECT_TRUE(Thumb->IsDone);
    EXPECT_EQ(Thumb->TargetCenter.Y, LastTargetY - 36);
    EXPECT_EQ(Thumb->AnimMode, LAM_PerspDown);
}

// The cursor font's drag cursors by the effect, dimmed over a refusing target; a caller's own
// cursor stays.
TEST_F(DropSourceEx, DragCursorsComeFromTheCursorFontUnlessTheCallerSetsItsOwn)
{
    TIconInfo Info;
    Info.Color = {2, 2, std::vector<uint32_t>(4, 0xFF00FF00)};
    const HCURSOR Own = CreateIconIndirect(Info);
    struct TCase {
        bool CallerSets;
        DWORD Answer;
        int32_t Number; // in the screen's list, 0: the caller's
    };
    // A move gives cursor 51, a copy 50 and a refusal 53. In the last case the handler sets its
    // own cursor and switches the default ones off, so the list must not be used.
    for (const TCase& C : {TCase{false, DROPEFFECT_MOVE, 51}, TCase{false, DROPEFFECT_COPY, 50},
                           TCase{false, DROPEFFECT_NONE, 53}, TCase{true, DROPEFFECT_MOVE, 0}}) {
        SCOPED_TRACE(testing::Message() << C.CallerSets << " " << C.Answer);
        std::vector<bool> Forbidden;
        Source.DragImage = Picture.get();
        // The handler writes into this pass's Forbidden, so it is set anew for each drag. It reads
        // the thumbnail without a null check, which relies on the picture set just above.
        Source.OnFeedback = [&](TObject&, DWORD, bool& UseDefaultCursors) {
            Forbidden.push_back(Source.DragThumbForm->Forbidden);
            if (C.CallerSets) {
                SetCursor(Own);
                UseDefaultCursors = false;
            }
        };
        Drag(C.Answer, TDragStep::Escape);
        EXPECT_EQ(GetCursor(), C.Number ? Screen->Cursors(C.Number) : Own);
        // Only the last feedback counts, as the earlier ones may come before the target has
        // answered.
        EXPECT_EQ(Forbidden.back(), C.Answer == DROPEFFECT_NONE);
    }
    // Four cursors, all different.
    std::vector<std::vector<uint32_t>> Pictures;
    // This also covers 52, which none of the drags above ends with. Each picture is compared with
    // those before it, six pairs in all.
    for (int32_t Number = 50; Number <= 53; ++Number) {
        ASSERT_TRUE(GetIconInfo(Screen->Cursors(Number), Info)) << Number;
        for (const std::vector<uint32_t>& Other : Pictures)
            EXPECT_NE(Info.Color.Pixels, Other) << Number;
        Pictures.push_back(Info.Color.Pixels);
    }
    DestroyCursor(Own);
}

// Stands outside the fixture, whose TFontUnitScope would supply the font, and so clears the peer
// and the glyph cursors itself.
TEST(DropSourceExCursors, WithoutTheCursorFontTheCursorStays)
{
    TDragThumbScope Scope; // the font unit not started
    // The screen's list outlives a single test, so cursors left by an earlier one are emptied
    // first.
    for (int32_t Number = 50; Number <= 53; ++Number)
        Screen->SetCursors(Number, 0);
    const HCURSOR Arrow = Screen->Cursors(crArrow);
    SetCursor(Arrow);
    TDropFileSource Source(nullptr);
    Source.Files = {u"/tmp/take.wav"};
    HeadlessBackend()->SetDragPeer([](TPoint, DWORD, DWORD Allowed, bool) { return Allowed; });
    HeadlessBackend()->ScriptDrag({MoveTo({450, 320}), EndAt(TDragStep::Escape, {450, 320})});
    EXPECT_EQ(Source.Execute(), drCancel);
    EXPECT_EQ(GetCursor(), Arrow);
    HeadlessBackend()->SetDragPeer(nullptr);
    DoneGlyphCursors();
}

TEST_F(DropSourceEx, WithSaveFileBeforeDragTheCallersDropRunsOnceBeforeTheDrag)
{
    for (const bool Before : {false, true}) {
        SCOPED_TRACE(Before);
        Log.clear();
        Source.DragImage = Picture.get();
        Source.SaveFileBeforeDrag = Before;
        Source.OnDrop = [&](TObject&, TDragType, bool&) { Log.push_back("caller's drop"); };
        EXPECT_EQ(Drag(DROPEFFECT_COPY, TDragStep::Release), drDropCopy);
        // The positions below mean something only if the entry exists: find would otherwise give
        // the size of the log.
        ASSERT_EQ(std::count(Log.begin(), Log.end(), "caller's drop"), 1);
        const auto Drop = std::find(Log.begin(), Log.end(), "caller's drop") - Log.begin();
        // With the option the log starts with the caller's drop, ahead of any call to the peer.
        // Without it the drop follows the first peer over; in both cases it comes before the peer
        // drop.
        if (Before) {
            EXPECT_EQ(Drop, 0);
        } else { // as the button is let go
            EXPECT_GT(Drop, std::find(Log.begin(), Log.end(), "peer over") - Log.begin());
        }
        EXPECT_LT(Drop, std::find(Log.begin(), Log.end(), "peer drop") - Log.begin());
    }
}

// Whatever the drag, the pictures are gone and the caller's handlers are back; a thumbnail shows
// with a picture, ShowImage and an animation level above 0.
TEST_F(DropSourceEx, AfterADragThePicturesAreGoneAndTheCallersHandlersBack)
{
    TImageList Images(nullptr, 4, 4);
    Images.Add(std::vector<uint32_t>(16, 0xFF808080));
    const auto CallerFeedback = [](TObject&, DWORD, bool&) {};
    const auto CallerDrop = [](TObject&, TDragType, bool&) { throw std::runtime_error("disk full"); };
    const auto CallerAfterDrop = [](TObject&, TDragResult, bool) {};
    struct TCase {
        bool Image, List, Show;
        int32_t Level;
        bool Throws, Shown;
    };
    // One case for a picture, one for an image list, then ShowImage off, level 0, no picture at
    // all, and a drop handler that throws. The last one shows that the cleanup also happens when
    // an exception leaves Execute.
    for (const TCase& C : {TCase{true, false, true, 2, false, true}, TCase{false, true, true, 2, false, true},
                           TCase{true, true, false, 2, false, false}, TCase{true, false, true, 0, false, false},
                           TCase{false, false, true, 2, false, false}, TCase{true, false, true, 2, true, true}}) {
        SCOPED_TRACE(testing::Message() << C.Image << C.List << C.Show << C.Level << C.Throws);
        FancyAnimationsLevel = C.Level;
        // The pointer from the pass before belongs to a freed form by now.
        Thumb = nullptr;
        Source.DragImage = C.Image ? Picture.get() : nullptr;
        Source.Images = C.List ? &Images : nullptr;
        Source.ShowImage = C.Show;
        Source.OnFeedback = CallerFeedback;
        Source.OnDrop = C.Throws ? dragdrop::TDropEvent(CallerDrop) : nullptr;
        Source.OnAfterDrop = CallerAfterDrop;
        if (C.Throws)
            EXPECT_THROW(Drag(DROPEFFECT_MOVE, TDragStep::Release), std::runtime_error);
        else
            EXPECT_EQ(Drag(DROPEFFECT_MOVE, TDragStep::Release), drDropMove);
        EXPECT_EQ(Source.DragImage, nullptr);
        EXPECT_EQ(Source.Images, nullptr);
        EXPECT_EQ(Thumb != nullptr, C.Shown);
        EXPECT_EQ(Source.DragThumbForm, nullptr);
        if (Thumb) {
            EXPECT_TRUE(Thumb->IsDone);
        }
        // Stored functions cannot be compared with each other, but every lambda has a type of its
        // own, so the type tells whose handler is in place. An empty one reports void.
        EXPECT_EQ(Source.OnFeedback.target_type(), typeid(CallerFeedback));
        EXPECT_EQ(Source.OnDrop.target_type(), C.Throws ? typeid(CallerDrop) : typeid(void));
        EXPECT_EQ(Source.OnAfterDrop.target_type(), typeid(CallerAfterDrop));
        Scope.Run(1000);
    }
}

} // namespace dropsourceex_test
