#include "online/TrustStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

const std::vector<std::string>& trustBundlePaths() {
    static const std::vector<std::string> paths = {
        "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu, Gentoo
        "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL
        "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // Fedora, RHEL
        "/etc/ssl/ca-bundle.pem",                             // openSUSE
        "/var/lib/ca-certificates/ca-bundle.pem",             // openSUSE
        "/etc/ca-certificates/extracted/tls-ca-bundle.pem",   // Arch
        "/etc/ssl/cert.pem",                                  // Arch, Alpine, Void
    };
    return paths;
}

const std::vector<std::string>& trustFolderPaths() {
    static const std::vector<std::string> paths = {
        "/etc/ssl/certs",                         // Debian, Ubuntu, openSUSE, Arch
        "/etc/pki/tls/certs",                     // Fedora, RHEL
        "/var/lib/ca-certificates/openssl",       // openSUSE
        "/etc/ca-certificates/extracted/cadir",   // Arch
    };
    return paths;
}

namespace {

// A PEM certificate begins within the first 64 KiB of any real bundle
// (comments may come first).
constexpr std::streamsize kBundleHead = 64 * 1024;

// A regular file (or a link to one) that holds a PEM certificate near its start.
bool usableBundle(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    std::string head(static_cast<std::size_t>(kBundleHead), '\0');
    in.read(head.data(), kBundleHead);
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find("-----BEGIN CERTIFICATE-----") != std::string::npos;
}

// The name the TLS library looks a certificate up by: its subject's hash in
// eight hexadecimal digits, a dot and a number ("5ad8a5d6.0").
bool hashName(const std::string& name) {
    if (name.size() < 10 || name[8] != '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool fits = i < 8 ? (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')
                                : i == 8 || (c >= '0' && c <= '9');
        if (!fits) return false;
    }
    return true;
}

// A folder the TLS library can look certificates up in: it holds at least one
// certificate under its hash name.
bool usableFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (hashName(entry->path().filename().string()) && fs::is_regular_file(entry->path(), error))
            return true;
    }
    return false;
}

fs::path under(const std::string& root, const std::string& path) {
    return fs::path(root) / fs::path(path).relative_path();
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

TrustStore findTrustStore(const std::string& root) {
    TrustStore store;
    const std::string bundleOverride = environment("SSL_CERT_FILE");
    const std::string folderOverride = environment("SSL_CERT_DIR");
    if (!bundleOverride.empty() && usableBundle(bundleOverride)) store.bundle = bundleOverride;
    if (!folderOverride.empty() && usableFolder(folderOverride)) store.folder = folderOverride;
    if (store.found()) return store;

    for (const std::string& path : trustBundlePaths()) {
        if (usableBundle(under(root, path))) {
            store.bundle = under(root, path).string();
            return store;
        }
    }
    for (const std::string& path : trustFolderPaths()) {
        if (usableFolder(under(root, path))) {
            store.folder = under(root, path).string();
            return store;
        }
    }
    return store;
}

std::string noTrustStoreMessage() {
    std::string searched;
    for (const auto* paths : {&trustBundlePaths(), &trustFolderPaths()})
        for (const std::string& path : *paths) searched += (searched.empty() ? "" : ", ") + path;
    return "no trusted certificates found on this machine (searched SSL_CERT_FILE, SSL_CERT_DIR, " +
           searched + "): servers cannot be verified, so no secure connection is made";
}
