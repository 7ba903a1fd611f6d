/*
 * Binds the libcurl functions this program calls into a table of pointers, on the first call of
 * Curl. Later calls return the same table.
 */
#include "platform/http/CurlLibrary.h"

#include "platform/dynlib/OnDemandLibrary.h"

namespace {

TCurlLibrary LoadCurl()
{
    const TOnDemandLibrary Lib("libcurl.so.4", "The internet library");
    TCurlLibrary L;
    Lib.Bind(L.EasyInit, "curl_easy_init");
    Lib.Bind(L.EasySetopt, "curl_easy_setopt");
    Lib.Bind(L.EasyPerform, "curl_easy_perform");
    Lib.Bind(L.EasyGetinfo, "curl_easy_getinfo");
    Lib.Bind(L.EasyCleanup, "curl_easy_cleanup");
    Lib.Bind(L.EasyStrerror, "curl_easy_strerror");
    Lib.Bind(L.SlistAppend, "curl_slist_append");
    Lib.Bind(L.SlistFreeAll, "curl_slist_free_all");
    // Kept out of the table because it is needed just once, here, before the first easy handle is
    // made.
    decltype(&curl_global_init) GlobalInit;
    Lib.Bind(GlobalInit, "curl_global_init");
    GlobalInit(CURL_GLOBAL_DEFAULT);
    return L;
}

} // namespace

const TCurlLibrary& Curl()
{
    // A failed load raises each time it is asked for, so every caller hears why.
    static const TCurlLibrary Library = LoadCurl();
    return Library;
}
