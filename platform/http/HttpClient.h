#pragma once
// Blocking HTTP(S) GET of a whole body. Redirects are followed (HTTP and HTTPS only), no
// cached copy is taken, and the proxy comes from the usual environment variables.
#include <cstddef>
#include <string>

struct THttpResponse {
    long Status = 0;     // the final HTTP status; 0 when no answer came
    std::string Body;    // the bytes as received
    std::string Error;   // why the transfer failed, empty after a complete transfer
};

// Enough for the news feed and update texts the program fetches.
constexpr size_t DefaultMaxBodyBytes = size_t(4) << 20;

// True for a complete transfer with a status below 400. TimeoutMs bounds the whole transfer; a
// body longer than MaxBodyBytes fails the transfer and is dropped.
bool HttpGet(const std::string& Url, const std::string& UserAgent, THttpResponse& Response,
             long TimeoutMs = 60000, size_t MaxBodyBytes = DefaultMaxBodyBytes);
