/*
 * Builds TLS material for tests in memory with OpenSSL, once per process. A trusted authority
 * issues a certificate for the loopback address and one for a different name, and a second,
 * unrelated authority issues a loopback certificate that the trusted one did not sign. Each
 * certificate and private key is returned as PEM text. Only the trusted authority's certificate is
 * written to disk, in a temporary folder that is removed when the process exits. The first call to
 * testCertificates builds everything through a function-local static, and every later call returns
 * that same set.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace gwtest {
namespace {

// Adapts an OpenSSL free function to std::unique_ptr, so a key or certificate is freed on every
// path, including when check throws.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;

// A failure throws instead of returning, so the build of the whole set stops. testCertificates'
// static then stays uninitialised, and the next call tries again.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EVP_EC_gen");
    return key;
}

// The context carries both issuer and subject, so "hash" and "keyid" can read the key identifiers
// they need. The extension built here is freed after being added.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "X509V3_EXT_conf_nid");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Valid from an hour ago for two days; the issuer signs it (itself for a CA).
Certificate makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer,
                            EVP_PKEY* issuerKey, bool isCa, const std::string& altNames) {
    // Counts up from 1 across every certificate the process makes, so the CAs and the servers all
    // get distinct serials.
    static long serial = 1;
    Certificate certificate(X509_new());
    X509* c = certificate.get();
    // Version values are zero-based, so 2 means an X.509 v3 certificate, which the extensions
    // need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
    // Valid from 3600 s before now until 2 * 86400 = 172800 s after now.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 2 * 86400);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // With no issuer the certificate names itself as issuer: it is self-signed.
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : c;
    if (isCa) {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(c, signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, signer, NID_ext_key_usage, "serverAuth");
        addExtension(c, signer, NID_subject_alt_name, altNames);
        addExtension(c, signer, NID_authority_key_identifier, "keyid");
    }
    // Signed with the issuer's key, or with the certificate's own key when it is self-signed.
    check(X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

std::string pem(X509* certificate) {
    // The memory BIO's data is not NUL-terminated, so the string is built from the length the BIO
    // reports.
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(out);
    return text;
}

std::string pem(EVP_PKEY* key) {
    BIO* out = BIO_new(BIO_s_mem());
    // The key is written without a cipher or passphrase.
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(out);
    return text;
}

// A self-signed CA: its key signs every server certificate it issues, and each server certificate
// gets a fresh key.
class Authority {
public:
    explicit Authority(const std::string& name)
        : key(newKey()), certificate(makeCertificate(name, key.get(), nullptr, nullptr, true, "")) {}

    ServerIdentity issue(const std::string& commonName, const std::string& altNames) const {
        Key serverKey = newKey();
        Certificate server = makeCertificate(commonName, serverKey.get(), certificate.get(),
                                             key.get(), false, altNames);
        return {pem(server.get()), pem(serverKey.get())};
    }
    std::string certificatePem() const { return pem(certificate.get()); }

private:
    Key key;
    Certificate certificate;
};

TestCertificates make() {
    const Authority trusted("Glideward Test CA");
    const Authority stranger("Unknown Test CA");
    TestCertificates made;
    made.loopback = trusted.issue("127.0.0.1", "IP:127.0.0.1,DNS:localhost");
    made.wrongName = trusted.issue("elsewhere.invalid", "DNS:elsewhere.invalid");
    made.untrusted = stranger.issue("127.0.0.1", "IP:127.0.0.1,DNS:localhost");

    // The process id in the folder name keeps test programs running at the same time from sharing
    // one folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("gw_test_ca_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    made.trustedCaFile = (folder / "ca.pem").string();
    std::ofstream(made.trustedCaFile) << trusted.certificatePem();
    // Removed when the process ends.
    static const struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};
    return made;
}

}  // namespace

const TestCertificates& testCertificates() {
    static const TestCertificates made = make();
    return made;
}

}  // namespace gwtest
