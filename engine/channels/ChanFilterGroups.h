#pragma once
// The rack's filter groups as the model keeps them: a list of names, a group's number being its
// index. The rack window's group selector and menus show them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char16_t UnsortedFilterGroup[] = u"Unsorted";
inline constexpr char16_t AutomationFilterGroup[] = u"Automation";

class TChanFilterGroups {
public:
    int32_t Count() const { return int32_t(Names.size()); }
    // -1 when no group has that name.
    int32_t IndexOf(std::u16string_view Name) const;
    // The group of that name, made at the end when missing.
    int32_t FindOrAdd(std::u16string_view Name);

    std::vector<std::u16string> Names;
};
