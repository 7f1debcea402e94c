#pragma once
// HTTP and HTTPS servers on 127.0.0.1 for the online tests (cpp-httplib),
// each on a free port, stopped and joined when they go; and a throw-away
// certificate authority for the HTTPS ones.

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace test {

// A CA and a server certificate it signed, for one subject alternative name
// ("IP:127.0.0.1" or "DNS:wrong.example"); the CA's certificate is written
// to a PEM file for the client to trust.
class TestCa {
public:
    TestCa(const std::filesystem::path& folder, const std::string& server_san);
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    const std::filesystem::path& ca_file() const { return m_ca_file; }
    X509* server_cert() const { return m_server_cert; }
    EVP_PKEY* server_key() const { return m_server_key; }

private:
    EVP_PKEY* m_ca_key = nullptr;
    X509* m_ca_cert = nullptr;
    EVP_PKEY* m_server_key = nullptr;
    X509* m_server_cert = nullptr;
    std::filesystem::path m_ca_file;
};

class LocalServer {
public:
    LocalServer();                          // plain http
    explicit LocalServer(const TestCa& ca); // https
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& routes() { return *m_server; }
    // Binds and serves; the routes must be set first.
    void start();
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string base() const;
    int port() const { return m_port; }

private:
    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace test
