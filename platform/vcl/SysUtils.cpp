#include "platform/vcl/SysUtils.h"

#include "platform/win/CodePage.h"

Exception::Exception(std::u16string AMessage) : Message(std::move(AMessage)), FUtf8(Utf16ToUtf8(Message)) {}
Exception::Exception(const std::string& Utf8Message) : Message(Utf8ToUtf16(Utf8Message)), FUtf8(Utf8Message) {}
