#pragma once
// A glyph set that draws nothing and records every text call, installed in place of the font
// cache for one test. Fonts that use it must go before the scope does.
#include <algorithm>
#include <string>
#include <vector>

#include "Units/gui/FontCacheLibrary.h"

// The fields of one call, unpacked so that tests can compare them in place.
struct TRecordedTextCall {
    uint8_t* Buffer;
    int32_t Stride, Width, Height;
    double Left, Top, Right, Bottom;
    uint32_t Color;
    int32_t Alpha;
    uint32_t Format;
    double XSpacing, YSpacing, MaxXSpacing;
    TQFCharPos* CharPos;
};

class TRecordingCachedFont final : public TQuickCachedFont {
public:
    void Release() override { ++Releases; }
    void DestroyObject() override {}
    void CacheCommonChars() override {}
    void DrawText(TQFTextParams& P) override
    {
        Calls.push_back({P.Buffer, P.Stride, P.Width, P.Height, P.Left, P.Top, P.Right, P.Bottom, P.Color, P.Alpha,
                         P.Format, P.XSpacing, P.YSpacing, P.MaxXSpacing, P.CharPos});
        Texts.emplace_back(P.s);
        // Measuring: the text takes MeasuredW (or WidthPerChar a character) x MeasuredH from
        // the rectangle's corner.
        if (P.CharPos && WidthPerChar > 0) {
            LayOutFixedCells(P);
            return;
        }
        if ((P.Format & 0x300000) && (MeasuredW >= 0 || WidthPerChar > 0)) {
            P.Right = P.Left + (WidthPerChar > 0 ? WidthPerChar * double(Texts.back().size()) : MeasuredW);
            P.Bottom = P.Top + MeasuredH;
        }
    }
    void GetMetrics(TQuickFontMetrics& M) override { M = Metrics; }
    void RemoveFromCache() override {}

    // Cells of WidthPerChar on lines of Metrics.AdvanceY from the rectangle's corner: a CR ends
    // its line, and with a wrapping format (0x400, 0x800) a cell past the right edge starts the
    // next; the closing entry's y is the bottom of the last line.
    void LayOutFixedCells(TQFTextParams& P)
    {
        const std::u16string& S = Texts.back();
        const bool Wrap = P.Format & 0xC00;
        const double W = WidthPerChar, H = Metrics.AdvanceY;
        double x = P.Left, y = P.Top, Right = P.Left;
        bool LineOpen = false;
        for (size_t i = 0; i < S.size(); ++i) {
            if (S[i] == u'\r') {
                P.CharPos[i] = {float(x), float(x), float(y)};
                x = P.Left, y += H, LineOpen = false;
                continue;
            }
            if (Wrap && x + W > P.Right && x > P.Left)
                x = P.Left, y += H;
            P.CharPos[i] = {float(x), float(x + W), float(y)};
            x += W, Right = std::max(Right, x), LineOpen = true;
        }
        const double Bottom = LineOpen || S.empty() ? y + H : y;
        P.CharPos[S.size()] = {float(P.Left), float(P.Left), float(Bottom)};
        P.Right = Right;
        P.Bottom = Bottom;
    }

    std::vector<TRecordedTextCall> Calls;
    std::vector<std::u16string> Texts;
    double MeasuredW = -1, MeasuredH = 0; // negative: measuring leaves the rectangle as given
    double WidthPerChar = 0;
    TQuickFontMetrics Metrics{};
    int32_t Releases = 0;
};

class TRecordingFontScope {
public:
    TRecordingFontScope() : FSaved(FontCacheEntries())
    {
        Current = &Font;
        Acquired.clear();
        FontCacheEntries().AcquireFont = [](const char* FileName, const TQuickFontProperties&) -> TQuickCachedFont* {
            Acquired.emplace_back(FileName);
            return Current;
        };
    }
    ~TRecordingFontScope()
    {
        FontCacheEntries() = FSaved;
        Current = nullptr;
    }
    TRecordingFontScope(const TRecordingFontScope&) = delete;
    TRecordingFontScope& operator=(const TRecordingFontScope&) = delete;

    TRecordingCachedFont Font;
    static inline std::vector<std::string> Acquired; // file names, one per acquisition

private:
    static inline TRecordingCachedFont* Current = nullptr;
    TFontCacheEntries FSaved;
};
