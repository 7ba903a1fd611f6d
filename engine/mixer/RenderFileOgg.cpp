/*
 * Opens an Ogg Vorbis or FLAC file by translating the render's settings and the project's texts
 * into the codec library's parameters.
 */
#include "engine/mixer/RenderFileOgg.h"

#include "Units/audio/OggFiles.h"
#include "engine/mixer/RenderFileChunks.h"

TOggioHandle OpenRenderOggFile(const std::u16string& FileName, int32_t Container, int32_t SampleRate,
                               float Quality, int32_t Bits, const TRenderProjectInfo& Info)
{
    if (!LoadOggioLibrary())
        return nullptr;
    TOggioSaveParams P{};
    P.SampleRate = SampleRate;
    P.NumChannels = 2;
    P.Quality = Quality;
    P.Software = "Velvona";
    // These pointers refer into Info, whose strings must stay unchanged until OggSaveInit returns.
    P.Title = Info.Title.c_str();
    P.Comment = Info.Comment.c_str();
    P.Genre = Info.Genre.c_str();
    P.Artist = Info.Author.c_str();
    P.URL = Info.URL.c_str();
    P.Flags = 1;
    P.Container = Container;
    // Vorbis, and any depth other than 16 or 24, passes 0.
    P.FLACBits = Container == RenderOggFLAC && (Bits == 16 || Bits == 24) ? Bits : 0;
    TOggioHandle Handle = nullptr;
    return OggSaveInit(FileName, P, Handle) ? Handle : nullptr;
}
