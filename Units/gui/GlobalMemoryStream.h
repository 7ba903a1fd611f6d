#pragma once
// A stream over a locked global memory block (a clipboard block), of the block's full size.
#include "platform/vcl/Classes.h"
#include "platform/win/Clipboard.h"

class TGlobalMemoryStream : public TCustomMemoryStream {
public:
    explicit TGlobalMemoryStream(HGLOBAL AHandle);
    // Unlocks the block and lets go of its memory; the block itself stays with its owner.
    ~TGlobalMemoryStream() override;
    TGlobalMemoryStream(const TGlobalMemoryStream&) = delete;
    TGlobalMemoryStream& operator=(const TGlobalMemoryStream&) = delete;

private:
    HGLOBAL FHandle;
};
