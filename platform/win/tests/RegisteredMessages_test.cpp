/*
 * Checks that a message name gets one number whatever its case, that an empty name gets 0, and
 * that a lookup does not register.
 */
#include "platform/win/RegisteredMessages.h"

#include <gtest/gtest.h>

TEST(RegisteredMessages, OneNumberPerNameWhateverTheCase)
{
    UINT Transport = RegisterWindowMessage(u"Velvona transport");
    UINT Automation = RegisterWindowMessage(u"Velvona automation");
    EXPECT_GE(Transport, FirstRegisteredMessage);
    EXPECT_GE(Automation, FirstRegisteredMessage);
    EXPECT_NE(Transport, Automation);
    EXPECT_EQ(RegisterWindowMessage(u"VELVONA Transport"), Transport);
    EXPECT_EQ(RegisterWindowMessage(u"Velvona transport"), Transport);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST(RegisteredMessages, LookingUpNeverRegisters)
{
    EXPECT_EQ(FindWindowMessage(u"never registered here"), 0u);
    const UINT Number = RegisterWindowMessage(u"Named Both Ways");
    EXPECT_EQ(FindWindowMessage(u"named both WAYS"), Number);
    // The lookup ignores case, but the name comes back in the spelling it was registered with.
    EXPECT_EQ(GetWindowMessageName(Number), u"Named Both Ways");
    // A number that was not handed out for a name has an empty one.
    EXPECT_EQ(GetWindowMessageName(0x0400), u"");
}
