#pragma once
// Test builds only: while an AudioThreadScope is alive on a thread, any heap allocation or
// mutex lock made on that thread aborts the process with a backtrace: by our code, by
// libvnplatform.so or by an outside library it calls.

namespace vntest {

class AudioThreadScope {
public:
    AudioThreadScope();
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;
private:
    bool FWasOn;
};

bool OnAudioThread();

} // namespace vntest
