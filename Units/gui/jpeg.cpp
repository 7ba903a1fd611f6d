/*
 * Reads JPEG data into a 24-bit image and serves it as a picture kind. Loading from a file goes
 * through LoadFromStream, which sets the pixels and the physical size together. The reported width
 * and height come from that physical size, whereas Draw works with the decoded pixels.
 * Registration is counted, so start-up code may repeat it as long as each call is paired.
 */
#include "Units/gui/jpeg.h"

#include <algorithm>
#include <vector>

#include "Units/base/Rounding.h"
#include "platform/win/Monitors.h"

namespace {

// 100 pixels become 2646 units, which HiMetricToPixels turns into 100 at 96 pixels per inch and
// 150 at 144.
int32_t PixelsToHiMetric(int32_t Pixels) { return int32_t(Round(double(Pixels) * 2540 / 96)); }

int UnitCounter = 0;

// A static object ties one registration to the lifetime of the program; explicit calls to
// InitJpegUnit just raise the count.
struct TJpegRegistration {
    TJpegRegistration() { InitJpegUnit(); }
    ~TJpegRegistration() { FinalizeJpegUnit(); }
} const JpegRegistration;

} // namespace

const TGraphicClass TinyGifImageClass{[]() -> std::unique_ptr<TGraphic> { return std::make_unique<TTinyGifImage>(); }};

void InitJpegUnit()
{
    if (UnitCounter++ > 0)
        return;
    TPicture::RegisterFileFormat(u"JPG", u"JPEG Image", TinyGifImageClass);
    TPicture::RegisterFileFormat(u"JPEG", u"JPEG Image", TinyGifImageClass);
}

void FinalizeJpegUnit()
{
    // The last paired call unregisters by class, which both extensions share.
    if (--UnitCounter == 0)
        TPicture::UnregisterGraphicClass(TinyGifImageClass);
}

int32_t TTinyGifImage::HiMetricToPixels(int32_t HiMetric, uint32_t PPI)
{
    return int32_t(Round(double(HiMetric) * PPI / 2540));
}

int32_t TTinyGifImage::GetWidth() const { return HiMetricToPixels(FHiMetricWidth, LogicalPixelsPerInch()); }
int32_t TTinyGifImage::GetHeight() const { return HiMetricToPixels(FHiMetricHeight, LogicalPixelsPerInch()); }

void TTinyGifImage::LoadFromFile(const std::u16string& Filename)
{
    TFileStream Stream(Filename, fmOpenRead | fmShareDenyNone);
    LoadFromStream(Stream);
}

void TTinyGifImage::LoadFromStream(TStream& Stream)
{
    // Reads from the current position to the end. A position past the end counts as no bytes,
    // since a negative size would turn into a huge one in the cast.
    const int64_t Size = std::max<int64_t>(Stream.GetSize() - Stream.GetPosition(), 0);
    std::vector<uint8_t> Bytes(static_cast<size_t>(Size));
    Stream.ReadBuffer(Bytes.data(), Size);
    FImage = DecodeJPEG(Bytes.data(), Bytes.size());
    FHiMetricWidth = PixelsToHiMetric(FImage.Width);
    FHiMetricHeight = PixelsToHiMetric(FImage.Height);
    // Comes last, so that whoever is notified finds the new pixels and size.
    Changed();
}

void TTinyGifImage::Draw(TCanvas& ACanvas, const TRect& Rect)
{
    if (GetEmpty())
        return;
    // The surface borrows the pixels of FImage for this call. Rows follow each other without
    // padding, so the stride is three bytes per pixel.
    TDCSurface Surface;
    Surface.Bits = FImage.Pixels.data();
    Surface.Width = FImage.Width;
    Surface.Height = FImage.Height;
    Surface.Stride = int64_t(FImage.Width) * 3;
    Surface.BitCount = 24;
    CopySurfaceToDC(ACanvas.Handle, Rect.Left, Rect.Top, std::min(Rect.Right - Rect.Left, FImage.Width),
                    std::min(Rect.Bottom - Rect.Top, FImage.Height), Surface, 0, 0);
}
