/*
 * Drives a file drag to its end without a real mouse and checks what the source reports at each
 * stage. A peer callback stands for another program under the pointer, and a scripted list of drag
 * steps stands for the user. Execute plays that script, so the peer, the script and the source's
 * handlers have to be in place before it is called. Effects travel from DragTypes to the peer as
 * an allowed mask, and the peer's answer comes back through the feedback, the drop and the final
 * result.
 */
#include "platform/vcl/DropFileSource.h"

#include <gtest/gtest.h>

#include "platform/win/DragDrop.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"

namespace dropfilesource_test {

using namespace dragdrop;

TEST(DropFileSource, DropEffectsBecomeDragTypes)
{
    struct TCase {
        DWORD Effect;
        bool Converts;
        TDragType Type;
    };
    // With several bits set, copy wins over move and move over link: COPY | MOVE gives dtCopy,
    // MOVE | LINK gives dtMove.
    for (const TCase& C : {TCase{DROPEFFECT_NONE, false, dtCopy}, TCase{DROPEFFECT_COPY, true, dtCopy},
                           TCase{DROPEFFECT_MOVE, true, dtMove}, TCase{DROPEFFECT_LINK, true, dtLink},
                           TCase{DROPEFFECT_COPY | DROPEFFECT_MOVE, true, dtCopy},
                           TCase{DROPEFFECT_MOVE | DROPEFFECT_LINK, true, dtMove}}) {
        SCOPED_TRACE(C.Effect);
        // Starts at a value that no row of the table expects, so a conversion that answers true
        // without writing Type fails the comparison below.
        TDragType Type = TDragType(7);
        EXPECT_EQ(DropEffectToDragType(C.Effect, Type), C.Converts);
        if (C.Converts) {
            EXPECT_EQ(Type, C.Type);
        }
    }
}

// Another program under the pointer answers Answer; the drag moves there and then ends as
// Last says.
TEST(DropFileSource, ExecuteAnswersTheDragResultAndTellsOnAfterDrop)
{
    struct TCase {
        TDragTypes Types;
        DWORD Answer;
        TDragStep::TKind Last;
        bool KeepDropping;
        TDragResult Result;
        int32_t Drops; // OnDrop calls
    };
    const TDragTypes CopyMove = DragTypeBit(dtCopy) | DragTypeBit(dtMove);
    // The last row shows that OnDrop can still call the drop off: it runs once, clears
    // ContinueDrop, and the result is drCancel although the peer accepted a move.
    for (const TCase& C : {TCase{CopyMove, DROPEFFECT_MOVE, TDragStep::Release, true, drDropMove, 1},
                           TCase{DragTypeBit(dtLink), DROPEFFECT_LINK, TDragStep::Release, true, drDropLink, 1},
                           TCase{CopyMove, DROPEFFECT_COPY, TDragStep::Escape, true, drCancel, 0},
                           TCase{CopyMove, DROPEFFECT_NONE, TDragStep::Release, true, drCancel, 0},
                           TCase{CopyMove, DROPEFFECT_MOVE, TDragStep::Release, false, drCancel, 1}}) {
        SCOPED_TRACE(testing::Message() << C.Answer << " " << C.Last << " " << C.KeepDropping);
        DWORD Offered = 0;
        // Masking with Allowed keeps the peer from answering an effect that the source did not
        // offer, and Offered keeps the mask for the check after Execute.
        HeadlessBackend()->SetDragPeer([&](TPoint, DWORD, DWORD Allowed, bool) {
            Offered = Allowed;
            return C.Answer & Allowed;
        });
        HeadlessBackend()->SetCursorPos({2500, 300}); // off the display: no window of ours
        HeadlessBackend()->ScriptDrag({{TDragStep::Move, {2500, 300}, MK_LBUTTON, 16}, {C.Last, {2500, 300}, 0, 16}});
        TDropFileSource Source(nullptr);
        Source.Files = {u"/tmp/a.wav"};
        Source.DragTypes = C.Types;
        std::vector<DWORD> Feedback;
        int32_t Drops = 0;
        std::vector<TDragResult> After;
        Source.OnFeedback = [&](TObject& Sender, DWORD Effect, bool&) {
            EXPECT_EQ(&Sender, &Source);
            Feedback.push_back(Effect);
        };
        Source.OnDrop = [&](TObject&, TDragType Type, bool& ContinueDrop) {
            ++Drops;
            EXPECT_TRUE(ContinueDrop);
            // Of the rows that reach OnDrop, one answers link and the others move. The copy row
            // ends by Escape and makes no drop.
            EXPECT_EQ(Type, C.Answer == DROPEFFECT_LINK ? dtLink : dtMove);
            ContinueDrop = C.KeepDropping;
        };
        Source.OnAfterDrop = [&](TObject&, TDragResult Result, bool Optimized) {
            After.push_back(Result);
            EXPECT_FALSE(Optimized);
        };
        EXPECT_EQ(Source.Execute(), C.Result);
        EXPECT_EQ(Offered, C.Types == CopyMove ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DWORD(DROPEFFECT_LINK));
        EXPECT_EQ(Feedback.back(), C.Answer);
        EXPECT_EQ(Drops, C.Drops);
        // Comparing the whole vector proves that OnAfterDrop ran exactly once, for a cancelled
        // drag as well as for a finished one.
        EXPECT_EQ(After, std::vector<TDragResult>{C.Result});
    }
    // The peer holds references to locals of the loop above, so it must be gone before another
    // test drags.
    HeadlessBackend()->SetDragPeer(nullptr);
}

} // namespace dropfilesource_test
