// The trust store is found where each common Linux distribution keeps it, in
// the order the bundles and folders are searched, and nothing that only looks
// like one (an empty file, a folder, a FIFO, a web page, a folder without
// hashed certificates) is taken.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "navdata/TempFolder.h"
#include "online/TrustStore.h"

namespace fs = std::filesystem;

namespace {

// One certificate in PEM framing. Kind::bundle writes it twice and commentedBundle puts a comment
// line before it, so both are accepted, unlike the empty file and the web page.
const std::string kPem =
    "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUW3Jvb3QgY2Egb2YgYSB0ZXN0\n-----END CERTIFICATE-----\n";

// What lies at a path of the fake machine.
enum class Kind { bundle, commentedBundle, emptyFile, webPage, folder, fifo };
struct Entry {
    std::string path;
    Kind kind;
    // When set, the entry's kind is ignored and only the link is made. A target that does not
    // exist, such as "nowhere.pem", leaves a dangling link.
    std::string linkTo;  // non-empty: a symbolic link to this (relative) target instead
};

class TrustStoreSearch : public ::testing::Test {
protected:
    void lay(const std::vector<Entry>& entries) {
        // The cases of a test share one fixture, so each layout first clears everything the
        // previous one left under root.
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
        for (const Entry& e : entries) {
            // relative_path drops the leading "/", so "/etc/ssl/cert.pem" lands at
            // root/etc/ssl/cert.pem and the fake machine stays inside the temporary folder.
            const fs::path at = root / fs::path(e.path).relative_path();
            fs::create_directories(at.parent_path());
            if (!e.linkTo.empty()) {
                // A relative target resolves from the link's own folder. For example,
                // "../../ca-trust/extracted/pem/tls-ca-bundle.pem" from root/etc/pki/tls/certs
                // reaches root/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem.
                fs::create_symlink(e.linkTo, at);
                continue;
            }
            switch (e.kind) {
                case Kind::bundle: writeFile(at, kPem + kPem); break;
                case Kind::commentedBundle: writeFile(at, "# ACCVRAIZ1\n" + kPem); break;
                case Kind::emptyFile: writeFile(at, ""); break;
                case Kind::webPage: writeFile(at, "<html><body>404: Not Found</body></html>\n"); break;
                case Kind::folder: fs::create_directories(at); break;
                case Kind::fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at; break;
            }
        }
    }

    // Builds the expected paths in the same rooted form that findTrustStore reports.
    std::string onRoot(const std::string& path) const { return (root / fs::path(path).relative_path()).string(); }

    // The TLS library's own overrides would steer the search.
    WithoutEnvironment overrides{{"SSL_CERT_FILE", "SSL_CERT_DIR"}};
    TempFolder machine;
    // A reference into machine, so machine must stay declared before it or root would bind to an
    // unbuilt member.
    const fs::path& root = machine.path();
};

}  // namespace

// A found bundle means no folder is reported: the Debian case also holds a hashed file. A link's
// own path is reported, not its target, and the Arch case shows the Debian path comes before the
// Arch and /etc/ssl/cert.pem ones. Folders count only when no bundle is found, and only with a
// resolvable file named like "5ad8a5d6.0". Names ending ".pem" or ".x" do not count, and neither
// does a dangling link.
TEST_F(TrustStoreSearch, FindsEachDistributionsStoreInTheSearchOrder) {
    const std::string debian = "/etc/ssl/certs/ca-certificates.crt";
    const std::string fedoraExtracted = "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem";
    const std::string suseBundle = "/var/lib/ca-certificates/ca-bundle.pem";
    const std::string arch = "/etc/ca-certificates/extracted/tls-ca-bundle.pem";
    struct Case {
        const char* machine;
        std::vector<Entry> entries;
        std::string bundle;  // expected, on the fake root; empty: none
        std::string folder;
    };
    const Case cases[] = {
        {"Debian or Ubuntu",
         {{debian, Kind::bundle, ""}, {"/etc/ssl/certs/5ad8a5d6.0", Kind::bundle, ""}},
         debian, ""},
        {"Fedora or RHEL: the link to the extracted bundle",
         {{fedoraExtracted, Kind::commentedBundle, ""},
          {"/etc/pki/tls/certs/ca-bundle.crt", Kind::bundle, "../../ca-trust/extracted/pem/tls-ca-bundle.pem"}},
         "/etc/pki/tls/certs/ca-bundle.crt", ""},
        {"RHEL without the link", {{fedoraExtracted, Kind::commentedBundle, ""}}, fedoraExtracted, ""},
        {"openSUSE",
         {{suseBundle, Kind::bundle, ""},
          {"/etc/ssl/ca-bundle.pem", Kind::bundle, "../../var/lib/ca-certificates/ca-bundle.pem"},
          {"/var/lib/ca-certificates/openssl/4042bcee.0", Kind::bundle, ""}},
         "/etc/ssl/ca-bundle.pem", ""},
        {"Arch with the Debian-style link",
         {{arch, Kind::bundle, ""},
          {debian, Kind::bundle, "../../ca-certificates/extracted/tls-ca-bundle.pem"},
          {"/etc/ssl/cert.pem", Kind::bundle, "../ca-certificates/extracted/tls-ca-bundle.pem"}},
         debian, ""},
        {"Arch without the links", {{arch, Kind::bundle, ""}}, arch, ""},
        {"Alpine", {{"/etc/ssl/cert.pem", Kind::bundle, ""}}, "/etc/ssl/cert.pem", ""},
        {"a hashed folder only", {{"/etc/ssl/certs/5ad8a5d6.0", Kind::bundle, ""}}, "", "/etc/ssl/certs"},
        {"openSUSE's hashed folder after a folder without hashes",
         {{"/etc/pki/tls/certs/README", Kind::bundle, ""},
          {"/etc/pki/tls/certs/5ad8a5d6.pem", Kind::bundle, ""},
          {"/var/lib/ca-certificates/openssl/4042bcee.0", Kind::bundle, ""}},
         "", "/var/lib/ca-certificates/openssl"},
        {"a hash name that is a dangling link does not make a folder usable",
         {{"/etc/ssl/certs/5ad8a5d6.0", Kind::bundle, "gone.pem"}}, "", ""},
        {"only things that look like stores",
         {{debian, Kind::emptyFile, ""},
          {"/etc/pki/tls/certs/ca-bundle.crt", Kind::bundle, "nowhere.pem"},
          {fedoraExtracted, Kind::webPage, ""},
          {"/etc/ssl/ca-bundle.pem", Kind::fifo, ""},
          {suseBundle, Kind::folder, ""},
          {"/etc/ssl/cert.pem", Kind::folder, ""},
          {"/etc/ca-certificates/extracted/cadir/5ad8a5d6.x", Kind::bundle, ""}},
         "", ""},
        {"a machine without any", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        lay(c.entries);
        const TrustStore store = findTrustStore(root.string());
        EXPECT_EQ(store.bundle, c.bundle.empty() ? "" : onRoot(c.bundle));
        EXPECT_EQ(store.folder, c.folder.empty() ? "" : onRoot(c.folder));
        // found() must hold exactly when either a bundle or a folder was reported.
        EXPECT_EQ(store.found(), !c.bundle.empty() || !c.folder.empty());
    }
}

TEST_F(TrustStoreSearch, TheTlsLibrarysOverridesComeFirstWhenUsable) {
    lay({{"/etc/ssl/certs/ca-certificates.crt", Kind::bundle, ""},
         {"/elsewhere/mine.pem", Kind::bundle, ""},
         {"/elsewhere/hashed/5ad8a5d6.0", Kind::bundle, ""},
         {"/elsewhere/empty.pem", Kind::emptyFile, ""}});
    const std::string debian = onRoot("/etc/ssl/certs/ca-certificates.crt");

    ::setenv("SSL_CERT_FILE", onRoot("/elsewhere/mine.pem").c_str(), 1);
    // A usable SSL_CERT_FILE wins over the Debian bundle that is also present.
    EXPECT_EQ(findTrustStore(root.string()).bundle, onRoot("/elsewhere/mine.pem"));
    ::setenv("SSL_CERT_FILE", onRoot("/elsewhere/empty.pem").c_str(), 1);
    // An unusable override, here an empty file, falls back to the normal search rather than to no
    // store.
    EXPECT_EQ(findTrustStore(root.string()).bundle, debian);
    ::unsetenv("SSL_CERT_FILE");

    ::setenv("SSL_CERT_DIR", onRoot("/elsewhere/hashed").c_str(), 1);
    const TrustStore byFolder = findTrustStore(root.string());
    // A usable SSL_CERT_DIR is taken even though a bundle exists on the fake machine, and then no
    // bundle is reported.
    EXPECT_EQ(byFolder.folder, onRoot("/elsewhere/hashed"));
    EXPECT_EQ(byFolder.bundle, "");
    ::setenv("SSL_CERT_DIR", onRoot("/elsewhere").c_str(), 1);  // no hashed certificates
    // A folder without hashed certificates is passed over, and the Debian bundle is found again.
    EXPECT_EQ(findTrustStore(root.string()).bundle, debian);
}

TEST(TrustStoreMessage, NamesEveryPlaceSearched) {
    const std::string message = noTrustStoreMessage();
    // Every bundle path and every folder path the search tries must appear in the message shown
    // when none is found.
    for (const auto* paths : {&trustBundlePaths(), &trustFolderPaths()})
        for (const std::string& path : *paths) EXPECT_NE(message.find(path), std::string::npos) << path;
    EXPECT_NE(message.find("no secure connection is made"), std::string::npos);
}
