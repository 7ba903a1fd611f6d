/*
 * Checks HttpGet against a local server whose paths are given fixed answers, so no outside network
 * is needed. Each test registers its answers first, then runs several requests into one response
 * record, which also shows that a later call replaces what an earlier one left there. The cases
 * cover redirects and request headers, failures by status, port, scheme and time, and the limit on
 * the body size.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include "testing/LocalHttpServer.h"

TEST(HttpClient, ReportsStatusFollowsRedirectsAndSendsNoCacheRequests)
{
    vntest::TLocalHttpServer Server;
    Server.Answer("/feed", {200, "", "<rss/>", 0});
    Server.Answer("/moved", {302, "Location: /feed\r\n", "", 0});
    Server.Answer("/broken", {500, "", "oops", 0});

    THttpResponse R;
    ASSERT_TRUE(HttpGet(Server.Url("/moved"), "Velvona", R)) << R.Error;
    EXPECT_EQ(R.Status, 200);
    EXPECT_EQ(R.Body, "<rss/>");
    // The last request is the one made after the redirect, so the headers checked below are known
    // to survive it.
    const std::string Request = Server.LastRequest();
    EXPECT_NE(Request.find("GET /feed "), std::string::npos);
    EXPECT_NE(Request.find("User-Agent: Velvona\r\n"), std::string::npos);
    EXPECT_NE(Request.find("Cache-Control: no-cache"), std::string::npos);

    EXPECT_FALSE(HttpGet(Server.Url("/nothing"), "Velvona", R));
    EXPECT_EQ(R.Status, 404);
    EXPECT_FALSE(HttpGet(Server.Url("/broken"), "Velvona", R));
    EXPECT_EQ(R.Status, 500);
    EXPECT_FALSE(R.Error.empty());
}

TEST(HttpClient, FailsOnADeadPortASlowServerAndOtherSchemes)
{
    THttpResponse R;
    EXPECT_FALSE(HttpGet("http://127.0.0.1:" + std::to_string(vntest::TLocalHttpServer::DeadPort()) + "/",
                         "Velvona", R));
    EXPECT_EQ(R.Status, 0);
    EXPECT_FALSE(R.Error.empty());

    vntest::TLocalHttpServer Server;
    // A redirect must not lead from HTTP to a local file; the next request asks for a file
    // directly.
    Server.Answer("/to-file", {302, "Location: file:///etc/passwd\r\n", "", 0});
    EXPECT_FALSE(HttpGet(Server.Url("/to-file"), "Velvona", R));
    EXPECT_FALSE(HttpGet("file:///etc/hostname", "Velvona", R));

    Server.Answer("/slow", {200, "", "late", 3000});
    EXPECT_FALSE(HttpGet(Server.Url("/slow"), "Velvona", R, 300));
    EXPECT_TRUE(R.Body.empty());
}

TEST(HttpClient, BodiesPastTheLimitFailAndAreDropped)
{
    vntest::TLocalHttpServer Server;
    Server.Answer("/endless", {200, "", std::string(65536, 'x'), 0, true});
    Server.Answer("/long", {200, "", std::string(300000, 'y'), 0});
    // Exactly as long as the limit passed below: 100000 bytes still pass, as only a longer body
    // fails.
    Server.Answer("/fits", {200, "", std::string(100000, 'z'), 0});
    THttpResponse R;
    EXPECT_FALSE(HttpGet(Server.Url("/endless"), "Velvona", R));
    EXPECT_EQ(R.Error, "The answer is larger than " + std::to_string(DefaultMaxBodyBytes) + " bytes");
    EXPECT_TRUE(R.Body.empty());
    // A length said in advance fails before the body comes.
    EXPECT_FALSE(HttpGet(Server.Url("/long"), "Velvona", R, 60000, 200000));
    EXPECT_EQ(R.Error, "The answer is larger than 200000 bytes");
    EXPECT_TRUE(R.Body.empty());
    ASSERT_TRUE(HttpGet(Server.Url("/fits"), "Velvona", R, 60000, 100000)) << R.Error;
    EXPECT_EQ(R.Body.size(), 100000u);
}
