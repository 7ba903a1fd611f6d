/*
 * Recomputes the global pixel sizes of the editor and the browser from the scaling contexts of
 * their windows, so it must run again after a scaling change. SkinImageWindows has to be installed
 * before the call.
 */
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"

void UpdateScaledGUIMetrics()
{
    TSkinImageWindows& Windows = *SkinImageWindows;
    const TDispMetrics& Main = Windows.MainContext();
    TEditorScaledSizes& E = EditorScaledSizes;
    E.Size16 = Main.ScalePixels(16);
    E.PixelSizeRI = Main.PixelSizeRI;
    E.Size20 = Main.ScalePixels(20);
    E.Size18 = Main.ScalePixels(18);
    E.Size20Plus18 = E.Size20 + E.Size18;
    E.Size10 = 10 * Main.PPIScaling;
    E.Size30 = Main.ScalePixels(30);
    E.Size16b = Main.ScalePixels(16);
    E.Size32 = Main.ScalePixels(32);
    E.Size7 = Main.ScalePixels(7);
    if (Windows.HasPlaylist())
        Windows.EEAutoModeChanged();
    // Without a browser, BrowserScaledSizes keeps its former values, as there is no context to
    // scale by.
    if (!Windows.HasBrowser())
        return;
    Windows.SetSBCompact(Windows.BrowserCompactLevel());
    const TDispMetrics& Browser = Windows.BrowserContext();
    BrowserScaledSizes = {Browser.ScalePixels(9), Browser.ScalePixels(7), Browser.ScalePixels(3)};
}
