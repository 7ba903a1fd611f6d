#pragma once
// The name-editing dialog as the layers below the dialogs call it: the dialogs install the
// hook; until they do, every call answers "cancelled".
#include <cstdint>
#include <functional>
#include <string>

// X = Y = -1 places the dialog at the mouse cursor; FontSize 0 is the default size. True with the
// edited text in Name when the user accepts; false with Name unchanged when cancelled.
using TEditNameHook = std::function<bool(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name,
                                         int32_t FontSize, uint32_t Flags)>;
inline TEditNameHook EditNameHook;

inline bool EditName(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t FontSize = 0,
                     uint32_t Flags = 0)
{
    return EditNameHook && EditNameHook(X, Y, Caption, Name, FontSize, Flags);
}
