/*
 * Loads and saves bitmaps by file extension and keeps the bitmap class registered while the
 * program runs. A PNG is decoded into a separate bitmap whose image this one takes over at the
 * end. Saving a PNG writes 24 and 32 bit pixels directly and draws other kinds into a 24 bit
 * bitmap first.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "platform/pictures/PNG.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

// Used both ways for the PNG resolution: 96 per inch is saved as 3780 per metre, and 3780 loads as
// 96 again.
constexpr double InchesPerMetre = 39.37007874015748;

// Returns the extension with its dot, or an empty string. A dot in a folder name does not count,
// so "a.b/c" has no extension.
std::u16string UpperExtension(const std::u16string& Filename)
{
    const size_t Dot = Filename.find_last_of(u'.');
    const size_t Slash = Filename.find_last_of(u"/\\");
    if (Dot == std::u16string::npos || (Slash != std::u16string::npos && Slash > Dot))
        return u"";
    return UpperCase(Filename.substr(Dot));
}

// The bitmap unit's registrations, made once and removed when the program ends.
struct TDIBmpRegistration {
    TDIBmpRegistration()
    {
        TPicture::RegisterClipboardFormat(CF_DIB, DIBmpGraphicClass);
        TPicture::RegisterFileFormat(u"dib", u"Device Independent Bitmap", DIBmpGraphicClass);
    }
    ~TDIBmpRegistration() { TPicture::UnregisterGraphicClass(DIBmpGraphicClass); }
} const DIBmpRegistration;

} // namespace

const TGraphicClass DIBmpGraphicClass{[]() -> std::unique_ptr<TGraphic> { return std::make_unique<TDIBmp>(); }};

void TDIB::LoadFromFile(const std::u16string& Filename)
{
    const std::u16string Extension = UpperExtension(Filename);
    // A ".dib" file is a BMP file: through the picture registry it would come back here.
    if (Extension == u".BMP" || Extension == u".DIB")
        TGraphic::LoadFromFile(Filename);
    else if (Extension == u".PNG")
        LoadFromPNGFile(Filename);
    else if (Extension == u".TGA")
        LoadFromTGAFile(Filename);
    else
        LoadFromPictureFile(Filename);
}

void TDIB::SaveToFile(const std::u16string& Filename)
{
    if (UpperExtension(Filename) == u".PNG")
        SaveToPNGFile(Filename, 0);
    else
        SaveBMPFile(Filename);
}

void TDIB::LoadFromPNGFile(const std::u16string& Filename)
{
    TMemoryStream File;
    File.LoadFromFile(Filename);
    TDIB Loaded;
    TPNGInfo Info;
    // The decoder calls back with the header, and only then is the size known. SetSize has to come
    // before ImagePBits, which gives the address the rows are written to.
    DecodePNG(static_cast<const uint8_t*>(File.Memory()), size_t(File.GetSize()), [&](const TPNGInfo& Header) {
        Info = Header;
        Loaded.SetSize(Header.Width, Header.Height, Header.RGBA ? 32 : 24);
        return TPNGRows{Loaded.ImagePBits(), Loaded.Stride()};
    });
    if (Info.RGBA && PremulAlpha)
        Loaded.AlphaPreMul(Loaded.GetRect());
    SetImage(&Loaded.Image());
    // Resolutions below 96 are raised to 96: 2835 per metre is 72 per inch and becomes 96, while
    // 11811 gives 300.
    PPI = Info.HasPhys ? int32_t(std::max<int64_t>(96, Round(Info.XPixelsPerMetre / InchesPerMetre))) : 96;
    FreeHandle();
    Changed();
}

void TDIB::SaveToPNGFile(const std::u16string& FileName, int32_t Flags)
{
    if (GetEmpty())
        throw EInvalidGraphic("An empty bitmap cannot be saved as PNG");
    // Colour pixels as they would reach a 24-bit bitmap; 24 and 32 bits are written from the store.
    TDIB Source;
    Source.SetImage(FImage);
    if (Source.BitCount() < 24 || Image().FCompressed) {
        // Plain shares the store with this bitmap. Decompress gives Plain a new image, so the
        // bitmap being saved stays compressed.
        TDIB Plain;
        Plain.SetImage(FImage);
        Plain.Decompress();
        Source.SetSize(FWidth, FHeight, 24);
        Plain.DrawPart(Source, 0, 0, Plain.GetRect());
    }
    const uint32_t PixelsPerMetre = uint32_t(Round(std::max(PPI, 96) * InchesPerMetre));
    const int Level = Flags & 1 ? 0 : -1;
    const bool Saved = SaveFileThroughTemp(Utf16ToUtf8(FileName), [&](int Fd) {
        return EncodePNG(Fd, Source.ImagePBits(), Source.Stride(), Source.Width(), Source.Height(), Source.ByteCount(),
                         PixelsPerMetre, Level);
    });
    if (!Saved)
        throw EFCreateError("Cannot create file \"" + Utf16ToUtf8(FileName) + "\". " + std::strerror(errno));
}

// Assign shares the image of a TDIB and draws other graphics through a canvas, which needs an
// image with a handle. FreeHandle turns the result back into a memory image.
void TDIB::LoadFromPictureFile(const std::u16string& Filename)
{
    TPicture Picture;
    Picture.LoadFromFile(Filename);
    Assign(Picture);
    FreeHandle();
}
