// The origin rules: an address's origin, the trusted_origins entries and
// which documents they trust.

#include "TrustedOrigins.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Shown(const std::optional<WebOrigin>& origin) {
    if (!origin)
        return "none";
    return origin->scheme + " " + origin->host + " " + std::to_string(origin->port);
}

TEST(TrustedOrigins, AnAddressesOriginIsItsSchemeHostAndPort) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://example.com/", "http example.com 80"},
        {"http://Example.COM:80/a/b?c#d", "http example.com 80"},
        {"HTTPS://example.com", "https example.com 443"},
        {"https://example.com:8443?x", "https example.com 8443"},
        {"http://example.com:/", "http example.com 80"},
        {"http://example.com:0080/", "http example.com 80"},
        {"http://127.0.0.1:8080/login.html", "http 127.0.0.1 8080"},
        {"http://[::1]:9/", "http [::1] 9"},
        {"http://xn--fiqs8s.example/", "http xn--fiqs8s.example 80"},
        // Userinfo is no part of the origin.
        {"http://example.com@evil.net/", "http evil.net 80"},
        {"http://user:pass@example.com:81/", "http example.com 81"},
        {"http://example.com#@evil.net/", "http example.com 80"},
        {"http://example.com?@evil.net/", "http example.com 80"},
        // Nothing the rules cannot read safely.
        {"http://a@b@evil.net/", "none"},
        {"http://exa[mple.com@evil.net/", "none"},
        {"http://evil.net\\@example.com/", "none"},
        {"http://exa mple.com/", "none"},
        {"http://\xD6\xD0\xCE\xC4.example/", "none"},
        {"http://example.com:65536/", "none"},
        {"http://example.com:8o/", "none"},
        {"http://example.com:80:81/", "none"},
        {"http://%zz.example.com/", "none"},
        {"http://[::1/", "none"},
        {"http://a[b]/", "none"},
        {"http:///path", "none"},
        {"http://", "none"},
        {"http:example.com", "none"},
        {"//example.com/", "none"},
        {"ftp://example.com/", "none"},
        {"file:///C:/game/offline.html", "none"},
        {"res://client.exe/offline.html", "none"},
        {"about:blank", "none"},
        {"javascript:alert(1)", "none"},
        {"", "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(OriginOf(c.url)), c.origin) << c.url;
}

TEST(TrustedOrigins, EntriesAreOriginsOrOneWildcardBelowAName) {
    const struct {
        const char* entry;
        bool wellFormed;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/", true},
        {"https://Games.Example.com:8443", true},
        {"https://*.example.com", true},
        {"http://*.cdn.example.com:8080/", true},
        {"http://127.0.0.1:8080", true},
        {"http://[::1]:8080", true},
        {"example.com", false},
        {"ftp://example.com", false},
        {"https://example.com/path", false},
        {"https://example.com/?", false},
        {"https://user@example.com", false},
        {"https://*", false},
        {"https://*.com", false},
        {"https://*.*.example.com", false},
        {"https://a.*.example.com", false},
        {"https://*example.com", false},
        {"https://*.127.0.0.1", false},
        {"https://exa_mple.com", false},
        {"https://-example.com", false},
        {"https://example..com", false},
        {"https://example.com.", false},
        {"https://example.com:99999", false},
        {"https://%65xample.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseOriginPattern(c.entry).has_value(), c.wellFormed) << c.entry;
    EXPECT_EQ(MalformedOriginEntries("  http://a.example\thttps://*.com\n"
                                     "https://*.example.com ftp://x "),
              (std::vector<std::string>{"https://*.com", "ftp://x"}));
}

TEST(TrustedOrigins, OnlyTrustedOriginsAndMarkedAddressesAreTrusted) {
    CTrustedOrigins trust;
    trust.TrustOriginOf("http://Login.Example.com/login.html?x=1");
    trust.TrustOriginOf("file:///C:/nothing.html"); // no origin: trusts nothing
    trust.TrustListed("https://*.games.example.net not-an-origin http://127.0.0.1:8080");
    trust.TrustAddress("about:blank");
    trust.TrustPage("file:///C:/skin/data/offline.html");
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {
        {"http://login.example.com/other.html", true},
        {"http://login.example.com:80/", true},
        {"https://login.example.com/", false},
        {"http://login.example.com:8080/", false},
        {"http://example.com/", false},
        {"http://login.example.com.evil.net/", false},
        {"http://login.example.com@evil.net/", false},
        {"http://evil.net@login.example.com/", true},
        {"https://s1.games.example.net/play.html", true},
        {"https://a.b.games.example.net/", true},
        {"https://games.example.net/", false},
        {"https://games.example.net.evil.net/", false},
        {"https://evilgames.example.net/", false},
        {"https://.games.example.net/", false},
        {"http://s1.games.example.net/", false},
        {"https://s1.games.example.net:444/", false},
        {"http://127.0.0.1:8080/game.html", true},
        {"http://127.0.0.1/", false},
        {"about:blank", true},
        {"about:blank#x", false},
        {"ABOUT:BLANK", false},
        {"file:///C:/nothing.html", false},
        {"file:///C:/skin/data/offline.html", true},
        {"file:///C:/skin/data/offline.html?url=http%3A%2F%2Fx%2F&reason=refused", true},
        {"file:///C:/skin/data/offline.html.evil.html", false},
        {"file:///C:/skin/data/offline.htm", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trust.Trusts(c.url), c.trusted) << c.url;
}

TEST(TrustedOrigins, AWildcardMatchesNoLookAlikeOfItsName) {
    std::optional<OriginPattern> pattern = ParseOriginPattern("https://*.example.com");
    ASSERT_TRUE(pattern);
    for (const char* host : {"example.com", "example.com.evil.net", "evilexample.com",
                             "example.comm", "xexample.com", "example.co", ".example.com"})
        EXPECT_FALSE(PatternMatches(*pattern, WebOrigin{"https", host, 443})) << host;
    EXPECT_TRUE(PatternMatches(*pattern, WebOrigin{"https", "a.example.com", 443}));
}

} // namespace
