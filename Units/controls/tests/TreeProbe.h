#pragma once
// A tree that counts its paints and tracks the hot row, and rows of text to fill it with.
#include <memory>
#include <string>

#include "Units/controls/QuickTree.h"

class TTreeProbe : public TQuickTree {
public:
    TTreeProbe() : TQuickTree(nullptr) { SetPaintOptions(toHotTrack); }
    void Paint() override
    {
        ++Paints;
        TQuickTree::Paint();
    }
    int32_t Paints = 0;
};

inline std::unique_ptr<TVirtualNodeData> NodeText(std::u16string Text)
{
    auto Data = std::make_unique<TQuickTreeNodeData>();
    Data->Text = std::move(Text);
    return Data;
}

// Count top-level rows "row 0", "row 1", … of Height pixels, in one update.
inline void FillRows(TVirtualDrawTree& Tree, int32_t Count, int32_t Height = 20)
{
    Tree.BeginUpdate();
    Tree.SetDefaultNodeHeight(Height);
    for (int32_t i = 0; i < Count; ++i) {
        std::string S = "row " + std::to_string(i);
        Tree.AddChild(nullptr, NodeText(std::u16string(S.begin(), S.end())));
    }
    Tree.EndUpdate();
}
