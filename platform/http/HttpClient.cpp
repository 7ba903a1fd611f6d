#include "platform/http/HttpClient.h"

#include <curl/curl.h>
#include <mutex>

namespace {

void InitCurlOnce()
{
    static std::once_flag Done;
    std::call_once(Done, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TBodyTarget {
    std::string* Body;
    size_t MaxBytes;
    bool TooLarge = false;
};

// Taking less than offered makes the transfer fail: a body past the limit stops there.
size_t AppendBody(char* Data, size_t Size, size_t Count, void* Target)
{
    auto& T = *static_cast<TBodyTarget*>(Target);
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
    InitCurlOnce();
    CURL* Curl = curl_easy_init();
    if (!Curl) {
        Response.Error = "No internet session could be opened";
        return false;
    }
    char ErrorText[CURL_ERROR_SIZE] = {};
    curl_slist* Headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    Headers = curl_slist_append(Headers, "Pragma: no-cache");
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, UserAgent.c_str());
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, TimeoutMs);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorText);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, AppendBody);
    TBodyTarget Target{&Response.Body, MaxBodyBytes};
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Target);
    curl_easy_setopt(Curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxBodyBytes));
    const CURLcode Code = curl_easy_perform(Curl);
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Response.Status);
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Curl);
    if (Target.TooLarge || Code == CURLE_FILESIZE_EXCEEDED) {
        Response.Body.clear();
        Response.Error = "The answer is larger than " + std::to_string(MaxBodyBytes) + " bytes";
        return false;
    }
    if (Code != CURLE_OK) {
        Response.Error = ErrorText[0] ? ErrorText : curl_easy_strerror(Code);
        return false;
    }
    if (Response.Status >= 400) {
        Response.Error = "HTTP status " + std::to_string(Response.Status);
        return false;
    }
    return true;
}
