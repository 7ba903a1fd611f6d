#pragma once
// What the engine posts to the GUI thread: deferred refreshes, keyboard and control messages,
// hints, the project-changed mark and debug-log lines. The main window installs its own; the
// recording default keeps what was posted. The first two are called from the audio thread and
// must neither block nor allocate.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// PushMsg's id of a control refresh.
constexpr int32_t ControlRefreshMsg = 6;

class TEngineGUIPosts {
public:
    virtual ~TEngineGUIPosts() = default;
    virtual void PostVisualUpdate(int32_t Kind) = 0;
    // Id 1 a channel keyboard key, 6 a control refresh for an event ID.
    virtual void PushMsg(int32_t Id, int32_t Index, int32_t Value) = 0;
    // GUI and editing threads only.
    virtual void ShowHintMsg(const std::u16string& Text) = 0;
    virtual void SetProjectChanged() = 0;
    virtual void AppendDebugLogLine(const std::string& Text) = 0;
};

class TRecordingGUIPosts : public TEngineGUIPosts {
public:
    struct TPosted {
        int32_t Id, Index, Value;  // a visual update has Id -1 and its kind as Value
    };
    static constexpr int32_t MaxPosted = 1024;
    // Texts kept: past twice as many the older ones go, so a long session does not grow them.
    static constexpr size_t MaxKeptTexts = 1024;

    void PostVisualUpdate(int32_t Kind) override { Keep({-1, 0, Kind}); }
    void PushMsg(int32_t Id, int32_t Index, int32_t Value) override { Keep({Id, Index, Value}); }
    void ShowHintMsg(const std::u16string& Text) override
    {
        std::lock_guard<std::mutex> Lock(FTextLock);
        KeepText(Hints, Text);
    }
    void SetProjectChanged() override { ProjectChangedCount.fetch_add(1); }
    void AppendDebugLogLine(const std::string& Text) override
    {
        std::lock_guard<std::mutex> Lock(FTextLock);
        KeepText(DebugLog, Text);
    }

    int32_t PostedCount() const { return std::min(FPostedCount.load(), MaxPosted); }
    const TPosted& Posted(int32_t I) const { return FPosted[I]; }

    std::vector<std::u16string> Hints;
    std::vector<std::string> DebugLog;
    std::atomic<int32_t> ProjectChangedCount{0};

private:
    template <typename TText> static void KeepText(std::vector<TText>& Texts, const TText& Text)
    {
        if (Texts.size() >= 2 * MaxKeptTexts)
            Texts.erase(Texts.begin(), Texts.end() - (MaxKeptTexts - 1));
        Texts.push_back(Text);
    }
    // Lock-free: the audio thread may post. Posts beyond MaxPosted are only counted.
    void Keep(TPosted P)
    {
        const int32_t I = FPostedCount.fetch_add(1);
        if (I < MaxPosted)
            FPosted[I] = P;
    }
    TPosted FPosted[MaxPosted] = {};
    std::atomic<int32_t> FPostedCount{0};
    std::mutex FTextLock;
};
