/*
 * Runs a small TLS server on one background thread, with a certificate made at construction. The
 * constructor writes that certificate to the caller's file, binds the port and posts the first
 * accept before the thread starts. Each accepted socket passes through the TLS handshake to serve,
 * which reads one HTTP request or accepts a WebSocket upgrade. The handlers share ownership of the
 * connection, so it closes once no operation on it is outstanding.
 */
#include "TestTlsServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <utility>  // before Boost 1.74's asio, which uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

std::string toPem(int (*write)(BIO*, void*), void* object) {
  BIO* bio = BIO_new(BIO_s_mem());
  write(bio, object);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own memory, so the text has to be copied before BIO_free.
  std::string pem(data, static_cast<size_t>(length));
  BIO_free(bio);
  return pem;
}

// A self-signed certificate for the names, valid for a day: {certificate PEM, key PEM}.
std::pair<std::string, std::string> makeCertificate(const std::string& subjectAltNames) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // The version field counts from zero: 2 means X.509 v3, the version that allows the extensions
  // added below.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Starting a minute in the past keeps the new certificate from being judged not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("quorvin test"), -1, -1,
                             0);
  // Issuer and subject are the same name, as a self-signed certificate requires.
  X509_set_issuer_name(certificate, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  // The alternative names are what a client compares with the host it dialled. CA:TRUE lets the
  // same certificate serve as the trust anchor in the client's CA file.
  for (const auto& [id, value] : {std::pair<int, std::string>{NID_subject_alt_name, subjectAltNames},
                                  std::pair<int, std::string>{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str());
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
  }
  // The signature covers all the fields set above, so signing has to come last.
  X509_sign(certificate, key, EVP_sha256());
  auto result = std::pair{
      toPem([](BIO* b, void* c) { return PEM_write_bio_X509(b, static_cast<X509*>(c)); }, certificate),
      toPem(
          [](BIO* b, void* k) {
            return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr);
          },
          key)};
  X509_free(certificate);
  EVP_PKEY_free(key);
  return result;
}

}  // namespace

class TestTlsServer::Impl {
 public:
  Impl(Protocol protocol, const std::string& subjectAltNames, const std::string& certificateFile)
      : protocol_(protocol) {
    const auto [certificate, key] = makeCertificate(subjectAltNames);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // client can be pointed at it.
    std::ofstream(certificateFile) << certificate;
    tls_.use_certificate_chain(asio::buffer(certificate));
    tls_.use_private_key(asio::buffer(key), ssl::context::pem);
    acceptor_.open(tcp::v4());
    // Port 0 lets the system choose a free port, which is read back below.
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    // Posted before the thread starts, since io_.run() returns at once when it has no work.
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Impl() {
    // Makes run() return even with operations outstanding. The join then ensures that no handler
    // is running while the members are destroyed.
    io_.stop();
    thread_.join();
  }

  using Stream = beast::ssl_stream<beast::tcp_stream>;

  // One type serves both protocols: HTTPS uses only the TLS stream inside ws, reached by
  // next_layer(), and leaves the WebSocket layer idle.
  struct Connection {
    explicit Connection(tcp::socket socket, ssl::context& tls) : ws(std::move(socket), tls) {}
    websocket::stream<Stream> ws;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
  };

  void accept() {
    acceptor_.async_accept([this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      auto connection = std::make_shared<Connection>(std::move(socket), tls_);
      connection->ws.next_layer().async_handshake(ssl::stream_base::server, [this, connection](beast::error_code e) {
        // After a failed handshake, as when the client rejects the certificate, nothing more is
        // posted and the connection goes with its last handler.
        if (!e) serve(connection);
      });
      // Takes the next client without waiting for this handshake.
      accept();
    });
  }

  void serve(const std::shared_ptr<Connection>& connection) {
    if (protocol_ == Protocol::Wss) {
      connection->ws.async_accept([connection](beast::error_code error) {
        if (error) return;
        // The read is there to hold the connection: its handler owns a reference, so the socket
        // stays open until a message or an error ends the read.
        connection->ws.async_read(connection->buffer, [connection](beast::error_code, size_t) {});
      });
      return;
    }
    http::async_read(connection->ws.next_layer(), connection->buffer, connection->request,
                     [connection](beast::error_code error, size_t) {
                       if (error) return;
                       // Shared with the write handler, because async_write refers to the message
                       // until it completes. The 11 stands for HTTP/1.1.
                       auto response = std::make_shared<http::response<http::string_body>>(http::status::ok, 11);
                       response->body() = "secure";
                       response->keep_alive(false);
                       response->prepare_payload();
                       http::async_write(connection->ws.next_layer(), *response,
                                         [connection, response](beast::error_code, size_t) {});
                     });
  }

  const Protocol protocol_;
  asio::io_context io_;
  ssl::context tls_{ssl::context::tls_server};
  // Built on io_, so it must stay declared after it.
  tcp::acceptor acceptor_{io_};
  unsigned short port_ = 0;
  std::thread thread_;
};

TestTlsServer::TestTlsServer(Protocol protocol, const std::string& subjectAltNames, const std::string& certificateFile)
    : impl_(std::make_unique<Impl>(protocol, subjectAltNames, certificateFile)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TestTlsServer::~TestTlsServer() = default;

unsigned short TestTlsServer::port() const {
  return impl_->port_;
}
