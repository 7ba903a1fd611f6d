/*
 * Feeds scripted finger contacts to a form and checks which control gets which gesture, and where.
 * Play sends frames of contacts, moves the clock on and pumps the queue, so that recognition
 * depends on scripted time. The form and the windowless probe inside it write into the same log,
 * which makes the order in which a gesture is offered visible. Contacts are given as form
 * positions through OnForm, while each gesture is logged in the coordinates of the control that
 * got it.
 */
#include "platform/vcl/Gestures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/Touch.h"

using namespace vcltest;

namespace {

// One logged gesture. The comparison includes the control, so a gesture that reached the wrong one
// fails even if its place is right; the printed form leaves the control out.
struct TSeenGesture {
    const TControl* Control;
    int32_t ID;
    TInteractiveGestureFlags Flags;
    TPoint Location;
    bool operator==(const TSeenGesture&) const = default;
    friend std::ostream& operator<<(std::ostream& Out, const TSeenGesture& G)
    {
        return Out << "{" << G.ID << " flags " << int(G.Flags) << " (" << G.Location.X << "," << G.Location.Y << ")}";
    }
};

// A windowless control that logs its gestures and its mouse presses.
class TGestureProbe : public TGraphicControl {
public:
    TGestureProbe(TWinControl& Parent, std::vector<TSeenGesture>& ALog, TRect Bounds)
        : TGraphicControl(&Parent), Log(ALog)
    {
        SetBoundsRect(Bounds);
        SetParent(&Parent);
        OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { ++MouseDowns; };
    }
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override
    {
        Log.push_back({this, EventInfo.GestureID, EventInfo.Flags, EventInfo.Location});
        Last = EventInfo;
        // The test decides through Handles whether the probe claims the gesture; a refusal is what
        // may let the parent have it.
        Handled = Handles;
    }
    // Refers to the fixture's log, so the probe's entries and the form's stand in one list.
    std::vector<TSeenGesture>& Log;
    TGestureEventInfo Last;
    bool Handles = true;
    int32_t MouseDowns = 0;
};

TTouchContactFeed TouchDown(DWORD ID, TPoint At) { return {ID, At, TOUCHEVENTF_DOWN}; }
TTouchContactFeed TouchMove(DWORD ID, TPoint At) { return {ID, At, TOUCHEVENTF_MOVE}; }
TTouchContactFeed TouchUp(DWORD ID, TPoint At) { return {ID, At, TOUCHEVENTF_UP}; }

class Gestures : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Placed 10 pixels in from the form's corner on both axes, so a point in the probe is the
        // form's point less 10, and mixed-up coordinates show.
        Probe = new TGestureProbe(*Form, Log, {10, 10, 160, 160});
        Probe->Touch.InteractiveGestures = igPan | igTwoFingerTap | igPressAndTap;
        Form->OnGesture = [this](TObject& Sender, const TGestureEventInfo& E, bool& Handled) {
            Log.push_back({static_cast<TControl*>(&Sender), E.GestureID, E.Flags, E.Location});
            Handled = true;
        };
        Form->Show();
        PumpControls();
    }
    // Frames of touch 30 ms apart, then everything they made is handled.
    void Play(const std::vector<std::vector<TTouchContactFeed>>& Frames)
    {
        for (const auto& Frame : Frames) {
            FeedTouch(Frame);
            // The clock has to move between frames, since a hold is told from a tap by time. An
            // empty frame simply lets 30 ms pass.
            HeadlessBackend()->AdvanceClock(30);
            PumpControls();
        }
        HeadlessBackend()->AdvanceClock(1000); // no double tap with the next script
    }
    std::vector<TSeenGesture> Log;
    TGestureProbe* Probe = nullptr;
};

} // namespace

TEST_F(Gestures, ScriptedTouchReachesTheControlUnderTheFingers)
{
    // Pan: begin, move and end, in the probe's own coordinates.
    Play({{TouchDown(1, OnForm(50, 50))}, {TouchMove(1, OnForm(70, 50))}, {TouchMove(1, OnForm(90, 60))},
          {TouchUp(1, OnForm(90, 60))}});
    // The begin comes with the first move, not with the touch itself: form point (70, 50) less 10
    // is (60, 40). The end repeats the last place, (90, 60) less 10.
    EXPECT_EQ(Log, (std::vector<TSeenGesture>{{Probe, igiPan, gfBegin, {60, 40}},
                                              {Probe, igiPan, 0, {80, 50}},
                                              {Probe, igiPan, gfEnd, {80, 50}}}));
    EXPECT_EQ(Probe->MouseDowns, 0); // a pan is no press

    Log.clear();
    Play({{TouchDown(1, OnForm(40, 40)), TouchDown(2, OnForm(70, 80))}, {TouchUp(1, OnForm(40, 40)), TouchUp(2, OnForm(70, 80))}});
    // The place is the middle between the fingers: (40 + 70) / 2 and (40 + 80) / 2 give (55, 60)
    // on the form, which is (45, 50) in the probe.
    EXPECT_EQ(Log, (std::vector<TSeenGesture>{{Probe, igiTwoFingerTap, 0, {45, 50}}}));
    // The fingers are 30 apart across and 40 down, and the root of 900 + 1600 is 50.
    EXPECT_EQ(Probe->Last.Distance, 50);

    // Press-and-tap: one finger held, another taps beside it.
    Log.clear();
    std::vector<std::vector<TTouchContactFeed>> Hold{{TouchDown(1, OnForm(60, 60))}};
    // Adds six empty frames, so the first finger has been down for 7 * 30 = 210 ms when the second
    // one arrives.
    Hold.resize(7);
    Hold.push_back({TouchDown(2, OnForm(75, 50))});
    Hold.push_back({TouchUp(2, OnForm(75, 50))});
    Hold.push_back({TouchUp(1, OnForm(60, 60))});
    Play(Hold);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].ID, igiPressAndTap);
    // The gesture is placed at the held finger, 60 less 10, while TapLocation gives the second
    // one: (75, 50) becomes (65, 40).
    EXPECT_EQ(Log[0].Location, (TPoint{50, 50}));
    EXPECT_EQ(Probe->Last.TapLocation, (TPoint{65, 40}));
}

TEST_F(Gestures, TheTouchManagerChoosesWhatIsRecognisedAndWhatPassesToTheParent)
{
    const std::vector<std::vector<TTouchContactFeed>> Drag{
        {TouchDown(1, OnForm(50, 50))}, {TouchMove(1, OnForm(80, 50))}, {TouchUp(1, OnForm(80, 50))}};
    // Each row sets what the probe and the form want and whether the probe claims it. A pan that
    // neither may take turns into an ordinary mouse press on the probe; the form's wish counts
    // only where the probe has the passthrough option.
    struct TCase {
        const char* Name;
        TInteractiveGestures ProbeGestures;
        TInteractiveGestureOptions ProbeOptions;
        TInteractiveGestures FormGestures;
        bool ProbeHandles;
        std::vector<const TControl*> PannedBy; // who saw the pan's begin, in order
        int32_t MouseDowns;
    } Cases[] = {
        {"the probe pans", igPan, 0, igPan, true, {Probe}, 0},
        {"without pan the finger is the mouse", igTwoFingerTap, 0, igPan, true, {}, 1},
        {"passed through to the form", igTwoFingerTap, igoParentPassthrough, igPan, true, {Form}, 0},
        {"not handled, passed on", igPan, igoParentPassthrough, igPan, false, {Probe, Form}, 0},
        {"handled, kept", igPan, igoParentPassthrough, igPan, true, {Probe}, 0},
        {"the parent does not want it", igTwoFingerTap, igoParentPassthrough, igZoom, true, {}, 1},
    };
    for (const TCase& C : Cases) {
        // The same two controls serve all rows, so every setting is written again each time and
        // nothing carries over.
        Probe->Touch.InteractiveGestures = C.ProbeGestures;
        Probe->Touch.InteractiveGestureOptions = C.ProbeOptions;
        Form->Touch.InteractiveGestures = C.FormGestures;
        Probe->Handles = C.ProbeHandles;
        Probe->MouseDowns = 0;
        Log.clear();
        Play(Drag);
        std::vector<const TControl*> PannedBy;
        // Counting the begins alone gives one entry for each control that was offered the pan,
        // whatever moves and ends follow.
        for (const TSeenGesture& G : Log)
            if (G.ID == igiPan && (G.Flags & gfBegin))
                PannedBy.push_back(G.Control);
        EXPECT_EQ(PannedBy, C.PannedBy) << C.Name;
        EXPECT_EQ(Probe->MouseDowns, C.MouseDowns) << C.Name;
    }
}

TEST_F(Gestures, TheFormsOwnGesturesUseItsCoordinates)
{
    // With the probe hidden the form is the one target, and its gesture needs no offset: the
    // middle of (200, 40) and (200, 70) is (200, 55).
    Probe->SetVisible(false);
    Form->Touch.InteractiveGestures = igTwoFingerTap;
    Play({{TouchDown(1, OnForm(200, 40)), TouchDown(2, OnForm(200, 70))},
          {TouchUp(1, OnForm(200, 40)), TouchUp(2, OnForm(200, 70))}});
    EXPECT_EQ(Log, (std::vector<TSeenGesture>{{Form, igiTwoFingerTap, 0, {200, 55}}}));
}
