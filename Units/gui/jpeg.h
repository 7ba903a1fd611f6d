#pragma once
// The JPEG picture kind, registered for the extensions "JPG" and "JPEG". Its size is kept in
// hundredths of a millimetre (the pixel size at 96 pixels per inch) and shown in pixels of the
// screen.
#include <cstdint>

#include "platform/pictures/JPEG.h"
#include "platform/vcl/Graphics.h"

class TTinyGifImage : public TGraphic {
public:
    // Hundredths of a millimetre times the screen's pixels per inch / 2540, rounded.
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    bool GetEmpty() const override { return FImage.Width == 0; }
    void SetWidth(int32_t) override {}
    void SetHeight(int32_t) override {}
    // The file opened for reading while others may read and write it.
    void LoadFromFile(const std::u16string& Filename) override;
    void LoadFromStream(TStream& Stream) override;
    // The decoded pixels 1:1 from Rect's top-left, cut to Rect.
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;

    int32_t HiMetricWidth() const { return FHiMetricWidth; }
    int32_t HiMetricHeight() const { return FHiMetricHeight; }
    // A picture size in hundredths of a millimetre to pixels at PPI.
    static int32_t HiMetricToPixels(int32_t HiMetric, uint32_t PPI);

private:
    TJPEGImage FImage;
    int32_t FHiMetricWidth = 0;
    int32_t FHiMetricHeight = 0;
};

extern const TGraphicClass TinyGifImageClass;

// Registers the picture kind (once, counted); start-up calls it, as a static library keeps this
// unit only when something refers to it.
void InitJpegUnit();
void FinalizeJpegUnit();
