/*
 * Keeps an editor's parent, place and visibility as plain fields and creates no window itself; a
 * descendant builds the real view and sets IsOpen. The parent control and the external flag given
 * to Open are ignored here.
 */
#include "Units/host/BaseAudioPluginEditor.h"

#include <cstdint>

void TBaseAudioPluginEditor::Open(TWinControl*, HWND aParentHandle, int32_t aLeft, int32_t aTop, bool)
{
    // Close is virtual, so a descendant can take down its old view before the new parent handle
    // overwrites the old one.
    if (IsOpen)
        Close();
    ParentHandle = aParentHandle;
    Left = aLeft;
    Top = aTop;
}

void TBaseAudioPluginEditor::Close()
{
    IsOpen = false;
    ParentHandle = nullptr;
}

void TBaseAudioPluginEditor::Show(bool SetVisible) { IsVisible = SetVisible; }

void TBaseAudioPluginEditor::SetPosition(int32_t x, int32_t y)
{
    Left = x;
    Top = y;
}

void TBaseAudioPluginEditor::SetPositionAndSize(int32_t x, int32_t y, int32_t w, int32_t h)
{
    Left = x;
    Top = y;
    Width = w;
    Height = h;
}

void TBaseAudioPluginEditor::UpdateSize() {}
void TBaseAudioPluginEditor::RetrieveProperties() {}
HWND TBaseAudioPluginEditor::GetWindowHandle() { return nullptr; }

void TBaseAudioPluginEditor::GetConstraints(TRect& MinMaxR, TPoint& Snap)
{
    MinMaxR = {0, 0, INT32_MAX, INT32_MAX};
    Snap = {0, 0};
}

void TBaseAudioPluginEditor::Invalidate() {}
void TBaseAudioPluginEditor::Idle() {}
