#include "libs/online/local_server.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace test {

namespace {

EVP_PKEY* make_key()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("EC key generation failed");
    return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("bad certificate extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A self-signed CA when there is no issuer, else a server certificate for `san`.
X509* make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial,
    const std::string& san = {})
{
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86'400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
        0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (!issuer) {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        add_extension(cert, signer, NID_subject_alt_name, san.c_str());
        add_extension(cert, signer, NID_basic_constraints, "CA:FALSE");
        add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
    }
    X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256());
    return cert;
}

} // namespace

TestCa::TestCa(const std::filesystem::path& folder, const std::string& server_san)
{
    m_ca_key = make_key();
    m_ca_cert = make_cert(m_ca_key, "Clackwave Test CA", nullptr, nullptr, 1);
    m_server_key = make_key();
    m_server_cert = make_cert(m_server_key, "test server", m_ca_cert, m_ca_key, 2, server_san);

    std::filesystem::create_directories(folder);
    m_ca_file = folder / "test-ca.pem";
    FILE* out = std::fopen(m_ca_file.c_str(), "w");
    if (!out)
        throw std::runtime_error("cannot write the CA file");
    PEM_write_X509(out, m_ca_cert);
    std::fclose(out);
}

TestCa::~TestCa()
{
    X509_free(m_server_cert);
    EVP_PKEY_free(m_server_key);
    X509_free(m_ca_cert);
    EVP_PKEY_free(m_ca_key);
}

LocalServer::LocalServer() : m_server(std::make_unique<httplib::Server>())
{
}

LocalServer::LocalServer(const TestCa& ca)
    : m_server(std::make_unique<httplib::SSLServer>(ca.server_cert(), ca.server_key()))
    , m_tls(true)
{
}

void LocalServer::start()
{
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind a test server");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket already listens; wait until the accept loop runs, so stop()
    // in the destructor cannot come first.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

std::string LocalServer::base() const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

LocalServer::~LocalServer()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace test
