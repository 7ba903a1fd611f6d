#pragma once
// Score export: a background thread hands a MIDI file (or score text) to the outside engraver,
// midi2ly and then lilypond from the tools folder, and delivers the typeset PDF. Each conversion
// works in a private folder of its own, where the tools leave their "-midi.ly", ".pdf" and
// "-midi.log" files.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

constexpr size_t LyMaxTextLength = 511;

struct TLyConversionOptions {
    bool Preview = false;      // only the first four bars
    int32_t TimeSig_Beats = 0;
    int32_t TimeSig_Bars = 0;  // denominator 2, 4, 8 or 16; below 1: not set yet
    int32_t Key = 0;           // accidentals, -7..+7; 0: no key option
    int32_t Scale = 0;         // 0 major, 1 minor
    std::string SongTitle, Composer, Instrument; // 8-bit texts of at most 511 characters
};

// The one record the dialog fills and the exports copy; GUI thread.
TLyConversionOptions& LyConversionOptions();

// The tools folder (ends in "/"): by default the folder where PATH finds midi2ly.
std::string LilypondToolsFolder();
void SetLilypondToolsFolder(const std::string& Folder);
// Where the conversions make their private folders: the caller's folder for temporary files
// (the system's when it does not exist).
std::string ScoreWorkFolder();
void SetScoreWorkFolder(const std::string& Folder);

enum class TConversionDest { lydLY, lydPDF };

// A text for a quoted LilyPond string: "\" and quotes escaped, line breaks dropped.
std::string LilypondQuotedText(const std::string& Text);

class TLilypondThread;
using TMidi2PdfCallback = std::function<void(TLilypondThread& Sender)>;

class TLilypondThread {
public:
    // Starts at once; Options given means UseOptions. A thread that frees itself (a callback or
    // DestroyWhenFinished) belongs to the running conversions, not to the creator.
    static TLilypondThread* Create(const std::string& Source, const std::string& Dest, TMidi2PdfCallback Callback,
                                   void* CallbackID, TConversionDest Conversion, bool DestroyWhenFinished,
                                   bool DeleteSource, const TLyConversionOptions* Options);
    ~TLilypondThread();
    TLilypondThread(const TLilypondThread&) = delete;
    TLilypondThread& operator=(const TLilypondThread&) = delete;

    void WaitFor();

    // midi2ly's arguments before the MIDI file: its path, then the options.
    std::vector<std::string> BuildCommandLine();
    // True when the header file exists afterwards.
    bool WriteHeaderFile();
    // Runs T + Name with Params and File from the private folder and waits for it; true when it
    // started and ended with status 0.
    bool RunToolAndWait(const std::string& Name, std::vector<std::string> Params, const std::string& File);

    std::atomic<pid_t> CurrentProcessHandle{0};
    bool UseOptions = false;
    std::string OptionalHeaderFilename;
    std::string SourceFilename, DestFilename;
    TMidi2PdfCallback Callback;
    void* CallbackID = nullptr;
    TConversionDest Conversion = TConversionDest::lydPDF;
    std::atomic<bool> Success{false};
    bool DeleteSourceFile = false;
    TLyConversionOptions Options;

private:
    TLilypondThread() = default;
    friend struct TRunningConversions;
    void Execute();
    bool Convert();
    void Finish();
    void ClearPrivateFolder();
    std::string LogFilename() const;

    std::string ToolsFolder, PrivateFolder;
    std::atomic<bool> Ending{false};
    std::atomic<bool> Finished{false};
    std::thread Thread;
};

// A self-freeing PDF conversion with no callback, with a copy of the saved options when asked.
// Without SelfFree the caller owns the returned thread.
std::unique_ptr<TLilypondThread> StartScoreConversion(const std::string& Source, const std::string& Dest,
                                                      bool SelfFree, bool DeleteSource, bool UseOptions);
// Waits for the self-freeing conversions to end.
void WaitForScoreConversions();
