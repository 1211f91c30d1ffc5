// The release description as the release tool and the skin checker read it:
// a whole one with its defaults, and each bad value stopped with its field;
// the 32-bit release's update address derived from the description's.

#include "ReleaseDescription.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// An icon of one 4-byte image right after its directory.
const std::string kIcon =
    std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0", 22) + "abcd";

const std::string kUpdateKey =
    "-----BEGIN PUBLIC KEY-----\r\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEoDq2Rgouz+ZEhT4HROrmoCYw93Cn\r\n"
    "9fd+tNDiHOY10XHDrB7kl/EdPPc0qz9lUZjgwtCD4cFqyCEGzVmNkr6PoA==\r\n"
    "-----END PUBLIC KEY-----\r\n";

const std::map<std::string, std::string> kFiles = {
    {"update.pem", kUpdateKey},
    // An RSA key and a P-384 key: not the kind the client verifies with.
    {"rsa.pem", "-----BEGIN PUBLIC KEY-----\n"
                "MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBALj2LhfUiT2VdfYHemG/4YL29ea01jMa\n"
                "Vm5UcZgQ4qDQ89Q6C7POUTiIx8u9wUKWlK1dpV5izycDAEazdB24bXUCAwEAAQ==\n"
                "-----END PUBLIC KEY-----\n"},
    {"p384.pem", "-----BEGIN PUBLIC KEY-----\n"
                 "MHYwEAYHKoZIzj0CAQYFK4EEACIDYgAEA0lIxGxug8bMRlTPuqNssphxwDnEi8+O\n"
                 "6wdThwvukVNGVbKqjy+WGSPMHg1qSAXGkpF0PumZ2iTvKIftf1wun4ZJjmigrM29\n"
                 "gv56GXRcF9PqACVSRtdrc2TMjzn2/wud\n"
                 "-----END PUBLIC KEY-----\n"},
    {"cut.pem", kUpdateKey.substr(0, 90) + "\n-----END PUBLIC KEY-----\n"},
    {"garbled.pem", "-----BEGIN PUBLIC KEY-----\nMFkw*wYH\n-----END PUBLIC KEY-----\n"},
    {"private.pem", "-----BEGIN PRIVATE KEY-----\nMIGHAgEA\n-----END PRIVATE KEY-----\n"},
    {"data\\main.ico", kIcon},
    {"art\\game.ico", kIcon},
    {"icon.png", "\x89PNG\r\n\x1a\n"},
    {"cut.ico", kIcon.substr(0, 24)},
    {"licence.txt", "\xEF\xBB\xBF许可协议"},
    {"gbk.txt", "\xD0\xED\xBF\xC9"},
};

std::variant<ReleaseDescription, ReleaseProblem> Read(const std::string& text) {
    return ReadReleaseDescription(text, [](const std::string& path) -> std::optional<std::string> {
        const auto found = kFiles.find(path);
        if (found == kFiles.end())
            return std::nullopt;
        return found->second;
    });
}

const std::string kRequired =
    "name=示例游戏\npublisher=示例网络\nid=Sample.Game-2\nversion=1.2.3\n";

TEST(ReleaseDescription, AWholeDescriptionReadsWithItsDefaults) {
    auto minimal = Read("\xEF\xBB\xBF; a comment\r\n[release]\r\n" + kRequired);
    // What the installer's compiler or CMake would read as their own is
    // carried, apart from "${" and "$\"; a device name only names a device alone.
    auto special = Read("name=CONIN $(x)$$;#'`@a@[[b]]{c}\npublisher=p \"q\" ;$ end\\\n"
                        "id=a.b-c_1\nversion=1.0.0\n");
    ASSERT_TRUE(std::holds_alternative<ReleaseDescription>(special));
    EXPECT_EQ(std::get<ReleaseDescription>(special).publisher, "p \"q\" ;$ end\\");
    ASSERT_TRUE(std::holds_alternative<ReleaseDescription>(minimal));
    const auto& d = std::get<ReleaseDescription>(minimal);
    EXPECT_EQ(d.name, "示例游戏");
    EXPECT_EQ(d.id, "Sample.Game-2");
    EXPECT_EQ(d.version.Text(), "1.2.3");
    EXPECT_EQ(d.icon, "data\\main.ico");
    EXPECT_TRUE(d.desktopShortcut);
    EXPECT_TRUE(d.licence.empty() && d.website.empty() && d.englishName.empty());

    auto full = Read(kRequired + "NAME_EN = Sample Game\nwebsite=https://example.com/\n"
                                 "icon=art/game.ico\nlicence=licence.txt\n"
                                 "desktop_shortcut=No\ncopyright=© 2026 示例网络\n");
    ASSERT_TRUE(std::holds_alternative<ReleaseDescription>(full));
    const auto& f = std::get<ReleaseDescription>(full);
    EXPECT_EQ(f.englishName, "Sample Game");
    EXPECT_EQ(f.icon, "art\\game.ico");
    EXPECT_EQ(f.licence, "licence.txt");
    EXPECT_FALSE(f.desktopShortcut);
    EXPECT_EQ(f.copyright, "© 2026 示例网络");
    EXPECT_TRUE(f.updateUrl.empty() && f.updateKey.empty() && f.updateKeyDer.empty());

    auto updated = Read(kRequired + "update_url=https://example.com/a/game-update.json\n"
                                    "update_key=update.pem\n");
    ASSERT_TRUE(std::holds_alternative<ReleaseDescription>(updated));
    const auto& u = std::get<ReleaseDescription>(updated);
    EXPECT_EQ(u.updateUrl, "https://example.com/a/game-update.json");
    EXPECT_EQ(u.updateKey, "update.pem");
    // The DER key: its fixed head, then the point as the file's base64 has it.
    ASSERT_EQ(u.updateKeyDer.size(), 91u);
    EXPECT_EQ(u.updateKeyDer.substr(0, 4), "\x30\x59\x30\x13");
    EXPECT_EQ(u.updateKeyDer.substr(87), "\x92\xBE\x8F\xA0");
}

TEST(ReleaseDescription, EachBadValueStopsWithItsField) {
    const struct {
        std::string text;
        const char* field;
        const char* message;
    } cases[] = {
        {"publisher=p\nid=a\nversion=1.0.0\n", "name", "is missing"},
        {"name=\n" + kRequired, "name", "is given twice"},
        {"name_en=A/B\n" + kRequired, "name_en", "which Windows does not allow"},
        {"name=CON\npublisher=p\nid=a\nversion=1.0.0\n", "name", "keeps for a device"},
        {"name=游戏.\npublisher=p\nid=a\nversion=1.0.0\n", "name", "ends with a dot"},
        {"name=n\npublisher=p\nid=my game\nversion=1.0.0\n", "id", "must be ASCII letters"},
        {"name=n\npublisher=p\nid=游戏\nversion=1.0.0\n", "id", "must be ASCII letters"},
        {"name=n\npublisher=p\nid=game.\nversion=1.0.0\n", "id", "must be ASCII letters"},
        {"name=n\npublisher=p\nid=-game\nversion=1.0.0\n", "id", "must be ASCII letters"},
        {"name=n\npublisher=p\nid=a._b\nversion=1.0.0\n", "id", "must be ASCII letters"},
        {"name=n\npublisher=p\nid=COM0\nversion=1.0.0\n", "id", "keeps for a device"},
        {"name=CONIN$\npublisher=p\nid=a\nversion=1.0.0\n", "name", "keeps for a device"},
        {"name=conout$ .txt\npublisher=p\nid=a\nversion=1.0.0\n", "name", "keeps for a device"},
        {"name=LPT\xC2\xB2\npublisher=p\nid=a\nversion=1.0.0\n", "name", "keeps for a device"},
        {"name=a${b}\npublisher=p\nid=a\nversion=1.0.0\n", "name", "holds \"${\", which"},
        {"name=n\npublisher=p$\\q\nid=a\nversion=1.0.0\n", "publisher", "holds \"$\\\""},
        {kRequired + "copyright=${PUBLISHER}\n", "copyright", "cannot carry"},
        {kRequired + "website=https://a/${x}\n", "website", "cannot carry"},
        {"name=n\npublisher=p\nid=a\nversion=1.x\n", "version", "\"1.x\" is not a version"},
        {"name=n\npublisher=p\nid=a\nversion=1.2.65536\n", "version", "is not a version"},
        {kRequired + "website=www.example.com\n", "website", "is not an http://"},
        {kRequired + "icon=icon.png\n", "icon", "is a PNG image, not an icon"},
        {kRequired + "icon=none.ico\n", "icon", "does not exist or cannot be read"},
        {kRequired + "icon=cut.ico\n", "icon", "cut short"},
        {kRequired + "icon=..\\main.ico\n", "icon", "must be a file in the skin folder"},
        {kRequired + "licence=gbk.txt\n", "licence", "is not UTF-8"},
        {kRequired + "licence=C:\\licence.txt\n", "licence", "must be a file in the skin"},
        {kRequired + "desktop_shortcut=maybe\n", "desktop_shortcut", "neither yes nor no"},
        {kRequired + "colour=red\n", "colour", "is not a field"},
        {kRequired + "update_url=https://a/u.json\n", "update_key", "given together"},
        {kRequired + "update_key=update.pem\n", "update_url", "given together"},
        {kRequired + "update_url=ftp://a/u.json\nupdate_key=update.pem\n", "update_url",
         "is not an http://"},
        {kRequired + "update_url=https://a/更新.json\nupdate_key=update.pem\n", "update_url",
         "outside printable ASCII"},
        {kRequired + "update_url=http://a/u\nupdate_key=none.pem\n", "update_key",
         "does not exist"},
        {kRequired + "update_url=http://a/u\nupdate_key=..\\update.pem\n", "update_key",
         "must be a file in the skin folder"},
        {kRequired + "update_url=http://a/u\nupdate_key=licence.txt\n", "update_key",
         "is not a public key file"},
        {kRequired + "update_url=http://a/u\nupdate_key=private.pem\n", "update_key",
         "is not a public key file"},
        {kRequired + "update_url=http://a/u\nupdate_key=rsa.pem\n", "update_key",
         "is not an ECDSA P-256 public key"},
        {kRequired + "update_url=http://a/u\nupdate_key=p384.pem\n", "update_key",
         "is not an ECDSA P-256 public key"},
        {kRequired + "update_url=http://a/u\nupdate_key=cut.pem\n", "update_key",
         "not valid base64"},
        {kRequired + "update_url=http://a/u\nupdate_key=garbled.pem\n", "update_key",
         "not valid base64"},
        {kRequired + "[other]\n", "line 5", "is not a section"},
        {kRequired + "just words\n", "line 5", "is not of the form field=value"},
        {"name=\xC4\xE3\n", "line 1", "is not UTF-8"},
    };
    for (const auto& c : cases) {
        auto result = Read(c.text);
        ASSERT_TRUE(std::holds_alternative<ReleaseProblem>(result)) << c.text;
        const auto& problem = std::get<ReleaseProblem>(result);
        EXPECT_EQ(problem.field, c.field) << c.text;
        EXPECT_NE(problem.message.find(c.message), std::string::npos)
            << c.text << " -> " << problem.message;
    }
    EXPECT_EQ(FormatReleaseProblem({"id", "is empty"}), "release.ini: id: is empty");
}

TEST(ReleaseDescription, The32BitAddressInsertsX86IntoThePathAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.example/u/Game-update.json", "https://a.example/u/Game-update-x86.json"},
        {"https://a.example/u/LATEST.JSON", "https://a.example/u/LATEST-x86.JSON"},
        {"https://a.example/u/.json", "https://a.example/u/-x86.json"},
        {"http://a.example/u/update", "http://a.example/u/update-x86"},
        {"http://a.example/json.d/", "http://a.example/json.d/-x86"},
        {"http://a.example/u.json/check", "http://a.example/u.json/check-x86"},
        {"https://a.example/u/x.json?v=1.json#x.json",
         "https://a.example/u/x-x86.json?v=1.json#x.json"},
        {"https://a.example/check?file=x.json", "https://a.example/check-x86?file=x.json"},
        {"https://a.example/u/x.json#top", "https://a.example/u/x-x86.json#top"},
        {"https://updates.json", "https://updates.json/-x86"},
        {"https://a.example:8443?f=u.json", "https://a.example:8443/-x86?f=u.json"},
        {"https://a.example#u.json", "https://a.example/-x86#u.json"},
    };
    for (const auto& [given, derived] : cases)
        EXPECT_EQ(X86UpdateUrl(given), derived) << given;
}

} // namespace
