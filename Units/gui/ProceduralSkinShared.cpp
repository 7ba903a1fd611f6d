/*
 * Defines the shared skin image pointers and scaled sizes; the lists start null, which
 * SharedSkinList takes as the sign to create one.
 */
#include "Units/gui/ProceduralSkinImages.h"

TSkinImageWindows* SkinImageWindows = nullptr;
TPaintSkinCheckBox PaintSkinCheckBoxHook;

TDIBmp* StepButtonStrip = nullptr;
TDIBmpList* RackCheckGlyphs = nullptr;
TDIBmpList* PlaylistCheckGlyphs = nullptr;
TDIBmpList* MixerCheckGlyphs = nullptr;
TDIBmpList* MixerSlotGlyphs = nullptr;
TDIBmpList* TrackPanelCorners = nullptr;

int32_t StepLEDWidth = 0;
int32_t TimeArrowWidth = 0;
int32_t TimeArrowHalfWidth = 0;
int32_t TimeArrowHeight = 0;

TEditorScaledSizes EditorScaledSizes;
TBrowserScaledSizes BrowserScaledSizes;
