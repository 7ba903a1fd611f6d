/*
 * Implements canvas drawing, the fallbacks for graphic kinds, and the registries that let TPicture
 * choose a kind. Canvas primitives reduce to rectangle fills with a brush made for the call, and
 * OnChanging runs before the device is touched. Loading a picture looks up the extension, creates
 * a new graphic of that class, lets it read the file and then swaps it in. The two registries are
 * shared by all pictures and are searched from the newest entry to the oldest.
 */
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <typeinfo>

#include "platform/vcl/Font.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/CodePage.h"

namespace {

// Class points at the registrant's own object, which must therefore live until
// UnregisterGraphicClass removes the entry.
struct TFileFormat {
    std::u16string Extension; // upper case
    std::u16string Description;
    const TGraphicClass* Class;
};
struct TClipboardFormat {
    uint32_t Format;
    const TGraphicClass* Class;
};
std::vector<TFileFormat>& FileFormats()
{
    // A list inside a function is created on first use, so registrations made during static
    // initialisation work in whatever order the files are initialised.
    static std::vector<TFileFormat> List;
    return List;
}
std::vector<TClipboardFormat>& ClipboardFormats()
{
    static std::vector<TClipboardFormat> List;
    return List;
}

} // namespace

void TPersistent::Assign(const TPersistent& Source)
{
    throw EConvertError(std::string("Cannot assign a ") + typeid(Source).name() + " to a " + typeid(*this).name());
}

void TGraphic::Changed()
{
    // Set before the event, so the handler already sees Modified() as true.
    FModified = true;
    if (OnChange)
        OnChange(*this);
}

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()) {}

// Defined here because unique_ptr needs the complete TFont, which Font.h provides, to delete it.
TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& R)
{
    if (!Handle)
        return;
    if (OnChanging)
        OnChanging();
    HBRUSH B = CreateSolidBrush(ColorToRGB(Brush.Color));
    ::FillRect(Handle, R, B);
    DeleteObject(B);
}

void TCanvas::FrameRect(const TRect& R)
{
    if (!Handle)
        return;
    if (OnChanging)
        OnChanging();
    HBRUSH B = CreateSolidBrush(ColorToRGB(Brush.Color));
    ::FrameRect(Handle, R, B);
    DeleteObject(B);
}

void TCanvas::LineTo(int32_t X, int32_t Y)
{
    // The pen moves even without a handle, so a chain of LineTo calls keeps its positions.
    const TPoint From = std::exchange(FPenPos, TPoint{X, Y});
    if (!Handle)
        return;
    if (OnChanging)
        OnChanging();
    HBRUSH B = CreateSolidBrush(ColorToRGB(Pen.Color));
    const int32_t DX = std::abs(X - From.X), DY = std::abs(Y - From.Y);
    // Going left or up, the start is shifted by one to keep the first pixel and drop the last.
    // From (10,5) to (4,5), L is 5 and DX is 6, so pixels 5 to 10 are filled and 4 is left out.
    if (DX == 0 || DY == 0) {
        // Straight lines as one fill.
        const int32_t L = X < From.X ? X + 1 : From.X, T = Y < From.Y ? Y + 1 : From.Y;
        // A line of no length draws nothing, since its only point is the end point.
        if (DX || DY)
            ::FillRect(Handle, {L, T, L + std::max(DX, 1), T + std::max(DY, 1)}, B);
    } else {
        // Bresenham, one pixel per step along the longer axis.
        const int32_t SX = X > From.X ? 1 : -1, SY = Y > From.Y ? 1 : -1;
        // Err decides when the shorter axis steps. From (0,0) to (3,1) it starts at 2 and the
        // pixels are (0,0), (1,0) and (2,1); the loop stops on reaching (3,1) before painting it.
        int32_t Err = DX - DY, PX = From.X, PY = From.Y;
        while (PX != X || PY != Y) {
            ::FillRect(Handle, {PX, PY, PX + 1, PY + 1}, B);
            const int32_t E2 = 2 * Err;
            if (E2 > -DY) {
                Err -= DY;
                PX += SX;
            }
            if (E2 < DX) {
                Err += DX;
                PY += SY;
            }
        }
    }
    DeleteObject(B);
}

TRect TCanvas::ClipRect() const { return Handle ? GetClipBox(Handle) : TRect{}; }

void TCanvas::Draw(int32_t X, int32_t Y, TGraphic& Graphic)
{
    // An empty graphic returns before OnChanging, so the canvas is not reported as changing.
    if (Graphic.GetEmpty())
        return;
    if (OnChanging)
        OnChanging();
    Graphic.Draw(*this, TRect{X, Y, X + Graphic.GetWidth(), Y + Graphic.GetHeight()});
}

void TGraphic::LoadFromFile(const std::u16string& FileName)
{
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(Stream);
}

void TGraphic::LoadFromStream(TStream&)
{
    throw EInvalidGraphic(std::string("A ") + typeid(*this).name() + " cannot be read from a stream");
}

void TPicture::LoadFromFile(const std::u16string& FileName)
{
    const size_t Dot = FileName.find_last_of(u'.');
    const size_t Slash = FileName.find_last_of(u"/\\");
    // A dot counts only after the last slash: "dir.v2/readme" has no extension, while
    // "dir/a.b.png" gives "png".
    const std::u16string Extension =
        Dot == std::u16string::npos || (Slash != std::u16string::npos && Slash > Dot) ? u"" : FileName.substr(Dot + 1);
    const TGraphicClass* Class = FileFormatClass(Extension);
    if (!Class)
        throw EInvalidGraphic("Unknown picture file extension (." + Utf16ToUtf8(Extension) + ")");
    // The file is read into a separate graphic, so an exception from the load leaves FGraphic as
    // it was.
    std::unique_ptr<TGraphic> Loaded = Class->Create();
    Loaded->LoadFromFile(FileName);
    FGraphic = std::move(Loaded);
}

void TPicture::RegisterFileFormat(const std::u16string& Extension, const std::u16string& Description,
                                  const TGraphicClass& Class)
{
    // Inserting at the front is what makes a later registration win, since the lookup returns its
    // first match.
    FileFormats().insert(FileFormats().begin(), TFileFormat{UpperCase(Extension), Description, &Class});
}

void TPicture::RegisterClipboardFormat(uint32_t Format, const TGraphicClass& Class)
{
    ClipboardFormats().insert(ClipboardFormats().begin(), TClipboardFormat{Format, &Class});
}

void TPicture::UnregisterGraphicClass(const TGraphicClass& Class)
{
    // Classes are matched by address, so the caller must pass the same object it registered.
    std::erase_if(FileFormats(), [&](const TFileFormat& F) { return F.Class == &Class; });
    std::erase_if(ClipboardFormats(), [&](const TClipboardFormat& F) { return F.Class == &Class; });
}

const TGraphicClass* TPicture::FileFormatClass(const std::u16string& Extension)
{
    const std::u16string Key = UpperCase(Extension);
    for (const TFileFormat& F : FileFormats())
        if (F.Extension == Key)
            return F.Class;
    return nullptr;
}

const TGraphicClass* TPicture::ClipboardFormatClass(uint32_t Format)
{
    for (const TClipboardFormat& F : ClipboardFormats())
        if (F.Format == Format)
            return F.Class;
    return nullptr;
}
