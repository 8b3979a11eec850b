// Where this machine keeps the certificates that HTTPS servers are checked
// against. The plug-in carries its own TLS library, whose built-in folder is
// the build machine's; the pilot's Linux distribution may keep its
// certificates elsewhere, so the places the common distributions use are
// searched.
#pragma once
#include <string>
#include <vector>

struct TrustStore {
    std::string bundle;  // one file of PEM certificates; empty: none found
    std::string folder;  // a folder of certificates under their hash names; empty: none found
    bool found() const { return !bundle.empty() || !folder.empty(); }
};

// The bundle files searched, in order: Debian and Ubuntu, Fedora and RHEL,
// openSUSE, Arch, then the name several others use.
const std::vector<std::string>& trustBundlePaths();
// The folders searched when no bundle is there.
const std::vector<std::string>& trustFolderPaths();

// The first usable bundle, else the first usable folder, under `root` (the
// file system's root on a running machine; a test's folder in tests). The
// files named by SSL_CERT_FILE or SSL_CERT_DIR, the TLS library's own
// overrides, come first when they are usable.
TrustStore findTrustStore(const std::string& root = "/");

// The log text for a machine without any of them, naming what was searched.
std::string noTrustStoreMessage();
