#pragma once
// How many of the window core's objects live now, the figures a process's diagnostics show:
// device contexts and bitmaps count as GDI objects, windows as USER objects.
#include <cstdint>

struct TGuiObjectCounts {
    int32_t GDI = 0;
    int32_t USER = 0;
};
TGuiObjectCounts GetGuiObjectCounts();

namespace wincore {

// A member that counts its owner among the live GDI objects for the owner's life.
class TLiveGdiObject {
public:
    TLiveGdiObject();
    TLiveGdiObject(const TLiveGdiObject&);
    TLiveGdiObject& operator=(const TLiveGdiObject&) = default;
    ~TLiveGdiObject();
};

} // namespace wincore
