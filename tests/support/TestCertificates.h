// Certificates for the TLS test server, made when the tests run (nothing that
// expires is committed): a test CA whose certificate the client is told to
// trust, and server identities signed by it or by a CA nobody trusts.
#pragma once
#include <string>

namespace gwtest {

struct ServerIdentity {
    std::string certificatePem;  // the server's certificate
    std::string privateKeyPem;
};

struct TestCertificates {
    // PEM file of the trusted test CA (in a temporary folder of this process).
    std::string trustedCaFile;
    // For 127.0.0.1 and localhost, signed by the trusted CA.
    ServerIdentity loopback;
    // Signed by the trusted CA, but for another name only.
    ServerIdentity wrongName;
    // For 127.0.0.1 and localhost, signed by a CA that is not trusted.
    ServerIdentity untrusted;
};

// Made once per process.
const TestCertificates& testCertificates();

}  // namespace gwtest
