/*
 * Fetches a URL with a blocking GET into a string of limited size. HttpGet obtains the curl table,
 * sets up a handle for this one call, and lets AppendBody collect the body while EasyPerform runs.
 * Failures return false with a text in Response.Error.
 */
#include "platform/http/HttpClient.h"

#include "platform/http/CurlLibrary.h"

#include <stdexcept>

namespace {

// Shared between HttpGet and AppendBody. TooLarge records why the transfer was stopped, which
// curl's own code would not tell.
struct TBodyTarget {
    std::string* Body;
    size_t MaxBytes;
    bool TooLarge = false;
};

// Taking less than offered makes the transfer fail: a body past the limit stops there.
size_t AppendBody(char* Data, size_t Size, size_t Count, void* Target)
{
    auto& T = *static_cast<TBodyTarget*>(Target);
    // The subtraction can't wrap, as the body starts empty and never grows past MaxBytes. With a
    // limit of 100 and 60 held, a piece of 50 exceeds the 40 left.
    if (Size * Count > T.MaxBytes - T.Body->size()) {
        T.TooLarge = true;
        return 0;
    }
    T.Body->append(Data, Size * Count);
    return Size * Count;
}

} // namespace

bool HttpGet(const std::string& Url, const std::string& UserAgent, THttpResponse& Response,
             long TimeoutMs, size_t MaxBodyBytes)
{
    Response = THttpResponse();
    const TCurlLibrary* Lib;
    try {
        Lib = &::Curl();
    } catch (const std::runtime_error& E) {
        Response.Error = E.what();
        return false;
    }
    CURL* Curl = Lib->EasyInit();
    if (!Curl) {
        Response.Error = "No internet session could be opened";
        return false;
    }
    // Starts zeroed, so an empty first byte later means that curl wrote no message.
    char ErrorText[CURL_ERROR_SIZE] = {};
    curl_slist* Headers = Lib->SlistAppend(nullptr, "Cache-Control: no-cache");
    Headers = Lib->SlistAppend(Headers, "Pragma: no-cache");
    Lib->EasySetopt(Curl, CURLOPT_URL, Url.c_str());
    Lib->EasySetopt(Curl, CURLOPT_USERAGENT, UserAgent.c_str());
    Lib->EasySetopt(Curl, CURLOPT_HTTPHEADER, Headers);
    Lib->EasySetopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have a list of their own, which keeps an answer from leading to a file or another
    // scheme.
    Lib->EasySetopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Lib->EasySetopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
    Lib->EasySetopt(Curl, CURLOPT_MAXREDIRS, 10L);
    Lib->EasySetopt(Curl, CURLOPT_TIMEOUT_MS, TimeoutMs);
    // Keeps curl from using signals for its timeouts, which would disturb other threads.
    Lib->EasySetopt(Curl, CURLOPT_NOSIGNAL, 1L);
    Lib->EasySetopt(Curl, CURLOPT_ERRORBUFFER, ErrorText);
    Lib->EasySetopt(Curl, CURLOPT_WRITEFUNCTION, AppendBody);
    TBodyTarget Target{&Response.Body, MaxBodyBytes};
    Lib->EasySetopt(Curl, CURLOPT_WRITEDATA, &Target);
    // Refuses early when the server announces the size; AppendBody covers answers that don't.
    Lib->EasySetopt(Curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxBodyBytes));
    const CURLcode Code = Lib->EasyPerform(Curl);
    Lib->EasyGetinfo(Curl, CURLINFO_RESPONSE_CODE, &Response.Status);
    // Curl uses the list without copying it, so it must live until the transfer is over.
    Lib->SlistFreeAll(Headers);
    Lib->EasyCleanup(Curl);
    // Comes before the general check, because a stop by AppendBody would otherwise be reported as
    // a write error.
    if (Target.TooLarge || Code == CURLE_FILESIZE_EXCEEDED) {
        Response.Body.clear();
        Response.Error = "The answer is larger than " + std::to_string(MaxBodyBytes) + " bytes";
        return false;
    }
    if (Code != CURLE_OK) {
        Response.Error = ErrorText[0] ? ErrorText : Lib->EasyStrerror(Code);
        return false;
    }
    // Curl counts such answers as successful transfers. The body stays in Response for the caller.
    if (Response.Status >= 400) {
        Response.Error = "HTTP status " + std::to_string(Response.Status);
        return false;
    }
    return true;
}
