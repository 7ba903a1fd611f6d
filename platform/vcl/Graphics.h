#pragma once
// Pictures: the persistent base whose Assign copies content, and the graphic base of every
// picture kind, which tells its owner about changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SystemColors.h"
#include "platform/vcl/System.h"
#include "platform/win/DeviceContext.h"

class EConvertError : public Exception { using Exception::Exception; };
// Picture data that a graphic kind cannot read.
class EInvalidGraphic : public Exception { using Exception::Exception; };

class TPersistent : public TObject {
public:
    // A kind that cannot take Source's content raises EConvertError.
    virtual void Assign(const TPersistent& Source);
};

class TCanvas;

class TGraphic : public TPersistent {
public:
    // Paints the picture into Rect of the canvas.
    virtual void Draw(TCanvas& ACanvas, const TRect& Rect) = 0;
    virtual bool GetEmpty() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetWidth(int32_t Value) = 0;
    virtual void SetHeight(int32_t Value) = 0;
    // The file's bytes through LoadFromStream (EFOpenError when it cannot be opened).
    virtual void LoadFromFile(const std::u16string& FileName);
    // Kinds that read no streams raise EInvalidGraphic.
    virtual void LoadFromStream(TStream& Stream);

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool PaletteModified = false;
    std::function<void(TGraphic& Sender)> OnChange;

protected:
    // Marks the picture modified and tells OnChange.
    virtual void Changed();

private:
    bool FModified = false;
};

class TFont;

// Drawing onto a device context; OnChanging runs before anything is drawn. Colours are
// 0x00BBGGRR or system colours.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    HDC Handle = nullptr;
    DWORD CopyMode = SRCCOPY;
    std::function<void()> OnChanging;
    struct TBrushSettings {
        TColor Color = clWhite;
    } Brush;
    struct TPenSettings {
        TColor Color = clBlack;
        int32_t Width = 1;
    } Pen;
    TFont& Font() { return *FFont; }

    // Graphic at (X, Y) in its own size.
    void Draw(int32_t X, int32_t Y, TGraphic& Graphic);
    // R filled with the brush colour; FrameRect a one-pixel border inside R in it.
    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    // One-pixel lines in the pen colour from the pen position to (X, Y), the end point left
    // out; the pen position moves there.
    void MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }
    void LineTo(int32_t X, int32_t Y);
    TPoint PenPos() const { return FPenPos; }
    // What drawing may touch, in logical coordinates; empty without a handle.
    TRect ClipRect() const;

private:
    std::unique_ptr<TFont> FFont;
    TPoint FPenPos;
};

// A graphic kind that the picture can make by file extension or clipboard format.
struct TGraphicClass {
    std::unique_ptr<TGraphic> (*Create)();
};

// Holds one graphic of any kind, or none.
class TPicture : public TPersistent {
public:
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> Value) { FGraphic = std::move(Value); }
    // A graphic of the kind registered for the file's extension (any letter case) loads it;
    // an unregistered extension raises EInvalidGraphic naming it. The old graphic stays
    // when loading fails.
    void LoadFromFile(const std::u16string& FileName);

    // Registrations (GUI thread): extensions without the dot; a later one for the same key wins.
    static void RegisterFileFormat(const std::u16string& Extension, const std::u16string& Description,
                                   const TGraphicClass& Class);
    static void RegisterClipboardFormat(uint32_t Format, const TGraphicClass& Class);
    // Removes every registration of the class.
    static void UnregisterGraphicClass(const TGraphicClass& Class);
    static const TGraphicClass* FileFormatClass(const std::u16string& Extension);
    static const TGraphicClass* ClipboardFormatClass(uint32_t Format);

private:
    std::unique_ptr<TGraphic> FGraphic;
};
