#include "platform/vcl/SysUtils.h"

#include "platform/win/CodePage.h"

Exception::Exception(std::u16string AMessage) : Message(std::move(AMessage)), FUtf8(Utf16ToUtf8(Message)) {}
Exception::Exception(const std::string& Utf8Message) : Message(Utf8ToUtf16(Utf8Message)), FUtf8(Utf8Message) {}

std::u16string UpperCase(std::u16string_view S)
{
    std::u16string R(S);
    for (char16_t& C : R)
        if (C >= u'a' && C <= u'z')
            C = char16_t(C - 32);
    return R;
}

std::u16string LowerCase(std::u16string_view S)
{
    std::u16string R(S);
    for (char16_t& C : R)
        if (C >= u'A' && C <= u'Z')
            C = char16_t(C + 32);
    return R;
}
