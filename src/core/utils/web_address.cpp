#include "core/utils/web_address.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <optional>

#include <curl/curl.h>

namespace pv {

namespace {

// libcurl's address parser, loaded when an address is first checked: a program that only reads
// (the command line's page, dict, lookup) then starts without libcurl and the dozens of libraries
// it brings. A program linked with libcurl gets the copy it already has.
struct CurlUrlParser {
    decltype(&curl_url) make = nullptr;
    decltype(&curl_url_cleanup) cleanup = nullptr;
    decltype(&curl_url_set) set = nullptr;
    decltype(&curl_url_get) get = nullptr;
    decltype(&curl_free) free = nullptr;

    static const CurlUrlParser* Get() {
        static const CurlUrlParser PARSER = [] {
            CurlUrlParser p;
            void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
            if (!library) return p;
            p.make = reinterpret_cast<decltype(&curl_url)>(dlsym(library, "curl_url"));
            p.cleanup = reinterpret_cast<decltype(&curl_url_cleanup)>(dlsym(library, "curl_url_cleanup"));
            p.set = reinterpret_cast<decltype(&curl_url_set)>(dlsym(library, "curl_url_set"));
            p.get = reinterpret_cast<decltype(&curl_url_get)>(dlsym(library, "curl_url_get"));
            p.free = reinterpret_cast<decltype(&curl_free)>(dlsym(library, "curl_free"));
            return p;
        }();
        // Without the parser no address passes: the build's own addresses stay in use.
        bool complete = PARSER.make && PARSER.cleanup && PARSER.set && PARSER.get && PARSER.free;
        return complete ? &PARSER : nullptr;
    }
};

}  // namespace

bool IsHttpsOrLocalHttp(const std::string& url) {
    if (url.empty()) return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return false;
    // libcurl's own parser: the host is the one a request would go to, whatever the address hides.
    const CurlUrlParser* curl = CurlUrlParser::Get();
    if (!curl) return false;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl->make(), curl->cleanup);
    if (!parsed || curl->set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl->get(parsed.get(), which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
        std::string out = text;
        curl->free(text);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return out;
    };
    if (part(CURLUPART_USER) || part(CURLUPART_PASSWORD)) return false;
    auto scheme = part(CURLUPART_SCHEME), host = part(CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return false;
    if (*scheme == "https") return true;
    return *scheme == "http" && (*host == "127.0.0.1" || *host == "localhost" || *host == "[::1]");
}

}  // namespace pv
