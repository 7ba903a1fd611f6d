#pragma once
// Our audio compression manager: conversion streams between two wave formats through codec
// drivers (PCM, the ADPCM/GSM/G.711 codecs on libsndfile, MPEG Layer-3 decoding on mpg123),
// the drivers' list and details, format metrics, suggestions, and a format chooser that asks
// its caller's function instead of showing a window.
// A wave format is the record as a file holds it: the 18-byte base (16 bytes when it has no
// extension), then cbSize bytes; it is read only as far as the span reaches.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/acm/ACMHandles.h"

using MMRESULT = uint32_t;
constexpr MMRESULT MMSYSERR_NOERROR = 0, MMSYSERR_ERROR = 1, MMSYSERR_INVALHANDLE = 5,
                   MMSYSERR_NOMEM = 7, MMSYSERR_NOTSUPPORTED = 8, MMSYSERR_INVALPARAM = 11,
                   ACMERR_NOTPOSSIBLE = 512, ACMERR_UNPREPARED = 514, ACMERR_CANCELED = 515;

using TACMFormat = std::span<const uint8_t>;
using TACMFormatBytes = std::vector<uint8_t>;


// Drivers.
constexpr uint32_t ACM_DRIVERENUMF_NOLOCAL = 0x40000000;
constexpr uint32_t ACMDRIVERDETAILS_SUPPORTF_CODEC = 1, ACMDRIVERDETAILS_SUPPORTF_CONVERTER = 2;
struct ACMDRIVERDETAILS {
    uint32_t fdwSupport = 0;
    std::string szShortName, szLongName;
};
// Calls Callback for each installed driver until it answers false.
MMRESULT acmDriverEnum(const std::function<bool(HACMDRIVERID, uint32_t Support)>& Callback, uint32_t Flags);
MMRESULT acmDriverDetails(HACMDRIVERID Driver, ACMDRIVERDETAILS& Details, uint32_t Flags);
MMRESULT acmDriverOpen(HACMDRIVER* Handle, HACMDRIVERID Driver, uint32_t Flags);
MMRESULT acmDriverClose(HACMDRIVER Handle, uint32_t Flags);

// Streams.
constexpr uint32_t ACM_STREAMOPENF_NONREALTIME = 4;
constexpr uint32_t ACM_STREAMSIZEF_SOURCE = 0;
constexpr uint32_t ACM_STREAMCONVERTF_BLOCKALIGN = 4, ACM_STREAMCONVERTF_START = 0x10,
                   ACM_STREAMCONVERTF_END = 0x20;
constexpr uint32_t ACMSTREAMHEADER_STATUSF_DONE = 0x10000, ACMSTREAMHEADER_STATUSF_PREPARED = 0x20000;
constexpr uint32_t ACMDM_USER = 0x4000;
struct ACMSTREAMHEADER {
    uint32_t fdwStatus = 0;
    uint8_t* pbSrc = nullptr;
    uint32_t cbSrcLength = 0, cbSrcLengthUsed = 0;
    uint8_t* pbDst = nullptr;
    uint32_t cbDstLength = 0, cbDstLengthUsed = 0;
};
// Driver null: any driver that converts Source to Dest.
MMRESULT acmStreamOpen(HACMSTREAM* Stream, HACMDRIVER Driver, TACMFormat Source, TACMFormat Dest,
                       uint32_t Flags);
// The destination bytes one conversion of Input source bytes may produce.
MMRESULT acmStreamSize(HACMSTREAM Stream, uint32_t Input, uint32_t& Output, uint32_t Flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM Stream, ACMSTREAMHEADER& Header, uint32_t Flags);
// Converts the header's source bytes (whole blocks with BLOCKALIGN; all with END) into its
// destination buffer. Output that does not fit is kept and given by the next calls.
MMRESULT acmStreamConvert(HACMSTREAM Stream, ACMSTREAMHEADER& Header, uint32_t Flags);
// Driver messages; our codecs answer MMSYSERR_NOTSUPPORTED to all of them.
MMRESULT acmStreamMessage(HACMSTREAM Stream, uint32_t Message, intptr_t Param1, intptr_t Param2);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM Stream, ACMSTREAMHEADER& Header, uint32_t Flags);
MMRESULT acmStreamClose(HACMSTREAM Stream, uint32_t Flags);

// Metrics and formats.
constexpr uint32_t ACM_METRIC_MAX_SIZE_FORMAT = 50;
MMRESULT acmMetrics(void* Object, uint32_t Metric, uint32_t& Value);
constexpr uint32_t ACM_FORMATSUGGESTF_WFORMATTAG = 0x10000;
// A format Source converts to; with ACM_FORMATSUGGESTF_WFORMATTAG and tag 1 in Dest[0..1]: 16-bit
// PCM of Source's rate and channels.
MMRESULT acmFormatSuggest(HACMDRIVER Driver, TACMFormat Source, TACMFormatBytes& Dest, uint32_t Flags);

constexpr uint32_t ACM_FORMATENUMF_CONVERT = 0x100000;
struct ACMFORMATCHOOSE {
    std::string pszTitle;
    TACMFormatBytes* pwfx = nullptr;        // in: the initial choice; out: the chosen format
    const TACMFormatBytes* pwfxEnum = nullptr; // with ACM_FORMATENUMF_CONVERT: formats it converts to
    uint32_t fdwEnum = 0;
    // Stands in for the dialog: the title, the formats offered and the index of the initial
    // choice (-1 none); answers the index chosen, or -1 to cancel.
    std::function<int32_t(const std::string& Title, const std::vector<TACMFormatBytes>& Formats,
                          int32_t Initial)>
        Choose;
};
MMRESULT acmFormatChoose(ACMFORMATCHOOSE& Choose);
// A short description of a format, as a chooser lists it ("IMA ADPCM, 22050 Hz, stereo").
std::string acmFormatDescription(TACMFormat Format);
