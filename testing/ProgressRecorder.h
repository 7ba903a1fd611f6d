#pragma once
// Records every progress report made on this thread while the object lives, with the progress
// text the report carried.
#include <cstdint>
#include <string>
#include <vector>

#include "Units/base/AllTools_Progress.h"

namespace vntest {

struct TProgressCall {
    void* Obj;
    int64_t Pos;
    int64_t Total;
    std::string Text;
};

class TProgressRecorder {
public:
    // ClearText: the text is taken by the report that carries it, so a later report without a
    // new text records an empty one.
    enum TTextMode { KeepText, ClearText };
    explicit TProgressRecorder(TTextMode Mode = KeepText)
    {
        ThreadProgressText.clear(); // another test's text
        ThreadProgressCallback = [this, Mode](void* Obj, int64_t Pos, int64_t Total) {
            Calls.push_back({Obj, Pos, Total, ThreadProgressText});
            if (Mode == ClearText)
                ThreadProgressText.clear();
        };
    }
    ~TProgressRecorder()
    {
        ThreadProgressCallback = nullptr;
        ThreadProgressText.clear();
    }
    TProgressRecorder(const TProgressRecorder&) = delete;
    TProgressRecorder& operator=(const TProgressRecorder&) = delete;

    // One text per report, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> Result;
        for (const TProgressCall& C : Calls)
            Result.push_back(C.Text);
        return Result;
    }

    std::vector<TProgressCall> Calls;
};

} // namespace vntest
