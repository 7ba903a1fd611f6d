#pragma once
// libcurl is opened on first use rather than linked: it and its TLS, LDAP and SSH dependencies
// would otherwise load into every process of ours, fetching anything or not.
#include <curl/curl.h>

struct TCurlLibrary {
    decltype(&curl_easy_init) EasyInit;
    decltype(&curl_easy_setopt) EasySetopt;
    decltype(&curl_easy_perform) EasyPerform;
    decltype(&curl_easy_getinfo) EasyGetinfo;
    decltype(&curl_easy_cleanup) EasyCleanup;
    decltype(&curl_easy_strerror) EasyStrerror;
    decltype(&curl_slist_append) SlistAppend;
    decltype(&curl_slist_free_all) SlistFreeAll;
};

// The library, loaded and globally initialised once; raises std::runtime_error naming what is
// missing.
const TCurlLibrary& Curl();
