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
