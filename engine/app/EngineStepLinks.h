#pragma once
// What the step sequencer asks of the program: the channel rack's step grids (repainted, their
// view mode, the position scale above them), the hint bar and its value texts, the song
// position slider. The piano roll and the editors are not built yet: their calls answer as if
// none were open. GUI thread.
#include "engine/channels/StepLinks.h"

class TEngineObjects;
class TSSGrid;
class TSongState;
class TTransport;

class TEngineStepLinks final : public TStepLinks {
public:
    explicit TEngineStepLinks(TEngineObjects& E) : E(E) {}

    void SwitchPianoRoll(int32_t) override {}
    TEditorWindow* ForceOpenPianoRoll(int32_t) override { return nullptr; }
    bool IsEditorShowing(int32_t) override { return false; }
    uint32_t PianoRollGridColor() override { return 0; }
    bool PianoRollTimeSelection(int32_t&, int32_t&) override { return false; }

    void RepaintStepGrid(int32_t ChanNum) override;
    void ShowStepGridView(int32_t ChanNum, int32_t Mode) override;
    void UpdateStepGridScale() override;

    void EditorsFollowCurrentPattern() override {}
    void RefreshSongPosSlider() override;
    // The browser is not built yet.
    void RefreshProjectBrowserPatterns() override {}

    void ShowHintMsg(const std::u16string& Text) override;
    std::u16string FormatSongPosBST(int32_t Ticks, int32_t TicksPerBar, bool Raw) override;
    std::u16string HintValue(int32_t Value, int32_t Max) override;
    std::u16string HintValuePan(int32_t Value, int32_t Max) override;
    std::u16string HintValueTime(int32_t Value) override;
    std::u16string CentsToStr(int32_t Cents) override;
    // The score reader is the piano roll's.
    bool ReadScore(const std::u16string&, TNoteRecChannel&) override { return false; }

    const TSongState* Song = nullptr;  // set once the song exists
    TTransport* Transport = nullptr;   // while the transport exists

private:
    // The rack window's grid of channel ChanNum, when the window shows it.
    TSSGrid* GridOf(int32_t ChanNum);

    TEngineObjects& E;
};
