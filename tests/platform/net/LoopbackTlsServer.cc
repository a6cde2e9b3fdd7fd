// Built into a library of its own that the platform's and the weather client's tests link (its
// name ends in .cc, so no test program takes it in twice).
#include "tests/platform/net/LoopbackTlsServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace moorlane::testing {

namespace {

// Every wait of a connection ends after this long, so that a test that fails never hangs.
constexpr double watchdogSeconds = 30;
// The loop in serve() checks this before each read of up to 4096 bytes, so a head can end up a
// little longer (at most 65536 + 4096 bytes) and still be accepted.
constexpr std::size_t maximumHeadBytes = 65536;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// These deleters tie each OpenSSL object to a unique_ptr, so that an exception from require()
// halfway through the set-up still frees what was made before it.
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct ContextFree {
    void operator()(SSL_CTX *context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL *ssl) const { SSL_free(ssl); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using OwnedCertificate = std::unique_ptr<X509, CertificateFree>;
using Context = std::unique_ptr<SSL_CTX, ContextFree>;
using Connection = std::unique_ptr<SSL, SslFree>;

// Turns a failed OpenSSL or file call into an exception. The constructor is where this surfaces,
// so a test stops at the server it could not build.
void require(bool condition, const char *what) {
    if (!condition) {
        throw std::runtime_error(std::string("test TLS set-up failed: ") + what);
    }
}

// Builds one X.509v3 extension from OpenSSL's text syntax and appends it (-1 means at the end).
// The context names issuer and subject because values such as "hash" and "keyid" are computed from
// those certificates. X509_add_ext stores a copy, so the extension made here must still be freed.
void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Makes an authority or a server leaf. Without an issuer the certificate signs itself with its own
// key. The order matters: the subject name is set before the issuer name is copied from the
// signer, the public key before "hash" digests it, and the signature comes last because it covers
// all the other fields.
OwnedCertificate makeCertificate(EVP_PKEY *key, const std::string &commonName, X509 *issuer,
                                 EVP_PKEY *issuerKey, long serial, bool authority,
                                 bool expired = false) {
    OwnedCertificate certificate(X509_new());
    require(certificate != nullptr, "certificate");
    // The version field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // An expired leaf ended an hour ago, a day after it began.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), expired ? -90000 : -3600);
    // A usable certificate runs from an hour ago to 24 hours ahead, an expired one from 25 hours
    // ago to one hour ago.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), expired ? -3600 : 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1,
                               0);
    X509 *signer = issuer != nullptr ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (authority) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        // The host goes into the subject alternative name as well, where clients look for it; the
        // common name alone is not enough for current host checks.
        const std::string alternative = "DNS:" + commonName;
        addExtension(certificate.get(), signer, NID_subject_alt_name, alternative.c_str());
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        // "keyid" copies the signer's subject key identifier, so the authority must have been
        // given its own before a leaf is made from it.
        addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid");
    }
    require(X509_sign(certificate.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0,
            "signing");
    return certificate;
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "EC key");
    return key;
}

std::string statusText(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts matter since std::tolower is undefined for negative char values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Waits for the gate, watching the connection meanwhile: false when the client closed it (or
// the watchdog ended the wait) before the gate opened.
bool waitWatchingClient(SSL *ssl, int socket, const TestGate *gate, Clock::time_point start) {
    // A null gate never opens, so such a call ends only when the client leaves or the watchdog
    // expires, and returns false. The time counts from the start of the connection, not of this
    // wait.
    while (gate == nullptr || !gate->isOpen()) {
        if (secondsSince(start) > watchdogSeconds) {
            return false;
        }
        // The 10 ms limit is what lets the loop look at the gate again, so an opened gate is
        // noticed after about that long on a quiet connection.
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, 10) > 0) {
            char byte = 0;
            // Readable can mean data or a close, and only a read tells them apart. A byte that
            // does arrive is dropped, since nothing the client sends after its head is used.
            if (SSL_read(ssl, &byte, 1) <= 0) {
                return false;
            }
        }
    }
    return true;
}

// Repeats SSL_write until all bytes are taken. Empty input succeeds without a call, which matters
// because SSL_write with a length of zero is undefined. False means the client is gone or the send
// timed out.
bool sendAll(SSL *ssl, std::string_view bytes) {
    while (!bytes.empty()) {
        const int written = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

// There is no way back: once open, a gate stays open, and it lets through each step that shares
// it. The server polls isOpen(), so nobody needs to be notified here.
void TestGate::open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
}

bool TestGate::isOpen() const {
    const std::lock_guard lock(mutex_);
    return open_;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto &[field, value] : headers) {
        if (equalsIgnoringCase(field, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// Defined here so that the header needs no OpenSSL types. The SSL_CTX takes its own references to
// the leaf and its key, so the members can be freed in any order.
struct LoopbackTlsServer::Tls {
    Key authorityKey;
    OwnedCertificate authority;
    Key leafKey;
    OwnedCertificate leaf;
    Context context;
};

// Makes the authority, then the leaf it signs, then the file clients load as their trust root,
// then the TLS context. Listening starts last, because a connection may arrive at once and serve()
// needs the finished context.
LoopbackTlsServer::LoopbackTlsServer(const Path &folder, Options options)
    : tls_(std::make_unique<Tls>()) {
    tls_->authorityKey = makeKey();
    tls_->authority = makeCertificate(tls_->authorityKey.get(), "Moorlane Test Authority", nullptr,
                                      nullptr, 1, true);
    tls_->leafKey = makeKey();
    // Only the name differs for wrongHost: the chain still leads to the test authority, so a
    // client can refuse it for the host name alone.
    const std::string leafName =
        options.certificate == Certificate::wrongHost ? std::string("wrong.example") : options.host;
    tls_->leaf = makeCertificate(tls_->leafKey.get(), leafName, tls_->authority.get(),
                                 tls_->authorityKey.get(), 2, false,
                                 options.certificate == Certificate::expired);

    caFile_ = (folder / "test-authority.pem").string();
    FILE *file = std::fopen(caFile_.c_str(), "w");
    require(file != nullptr, "authority file");
    PEM_write_X509(file, tls_->authority.get());
    std::fclose(file);

    tls_->context.reset(SSL_CTX_new(TLS_server_method()));
    SSL_CTX *context = tls_->context.get();
    require(context != nullptr, "context");
    require(SSL_CTX_use_certificate(context, tls_->leaf.get()) == 1, "leaf");
    // OpenSSL also checks here that the key belongs to the certificate loaded just before, so the
    // leaf has to go in first.
    require(SSL_CTX_use_PrivateKey(context, tls_->leafKey.get()) == 1, "leaf key");
    if (options.protocols == Protocols::tls11Only) {
        // An old server: nothing newer than TLS 1.1, with the old algorithms it needs.
        SSL_CTX_set_security_level(context, 0);
        SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(context, TLS1_1_VERSION);
        SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
    } else {
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    }
    if (options.requireClientCertificate) {
        // The callback accepts whatever certificate the client presents. A client that presents
        // none still fails the handshake, because of SSL_VERIFY_FAIL_IF_NO_PEER_CERT.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                           [](int, X509_STORE_CTX *) { return 1; });
    }
    server_ = platform::LoopbackServer::start([this](int socket) { serve(socket); });
    require(server_ != nullptr, "listener");
}

// The listener goes first, since its callback uses the context, the mutex and the replies of this
// object. The destructor stands here and not in the header because Tls must be complete where its
// unique_ptr is destroyed.
LoopbackTlsServer::~LoopbackTlsServer() { server_.reset(); }

std::uint16_t LoopbackTlsServer::port() const { return server_->port(); }

void LoopbackTlsServer::script(ScriptedReply reply) {
    const std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

void LoopbackTlsServer::setDefaultReply(ScriptedReply reply) {
    const std::lock_guard lock(mutex_);
    defaultReply_ = std::move(reply);
}

std::size_t LoopbackTlsServer::connectionCount() const { return server_->connectionCount(); }

std::size_t LoopbackTlsServer::requestCount() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

// Returns at once when enough requests are already recorded. A request counts as soon as its head
// is parsed, before any gate or reply, so a test can wait for it here and then open the gate that
// holds its answer.
bool LoopbackTlsServer::waitForRequests(std::size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return requests_.size() >= count; });
}

std::size_t LoopbackTlsServer::clientClosedCount() const {
    const std::lock_guard lock(mutex_);
    return clientClosed_;
}

bool LoopbackTlsServer::waitForClientClosed(std::size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return clientClosed_ >= count; });
}

std::optional<RecordedRequest> LoopbackTlsServer::lastRequest() const {
    const std::lock_guard lock(mutex_);
    if (requests_.empty()) {
        return std::nullopt;
    }
    return requests_.back();
}

std::vector<RecordedRequest> LoopbackTlsServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

// Handles one connection from handshake to close: read one request head, record it, pick a reply
// and send it piece by piece. A request body is never read. State shared with the test is touched
// only under mutex_, which is not held during network calls or gate waits.
void LoopbackTlsServer::serve(int socket) {
    const Clock::time_point start = Clock::now();
    // A client that went away makes a write fail rather than end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // The watchdog for blocking reads and writes.
    timeval limit{static_cast<time_t>(watchdogSeconds), 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

    Connection ssl(SSL_new(tls_->context.get()));
    if (!ssl) {
        return;
    }
    // SSL_set_fd does not take over the descriptor, so freeing ssl leaves the socket open for the
    // caller to close.
    SSL_set_fd(ssl.get(), socket);
    if (SSL_accept(ssl.get()) != 1) {
        // The error queue belongs to the thread, and entries left in it could confuse later
        // OpenSSL calls there. A failed handshake adds neither to the requests nor to the
        // client-closed count.
        ERR_clear_error();
        return;
    }

    // The request head, bounded.
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > maximumHeadBytes || secondsSince(start) > watchdogSeconds) {
            return;
        }
        char buffer[4096];
        const int read = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (read <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(read));
    }
    RecordedRequest request;
    // The view stops before the blank line, so the last header line has no line end and the loop
    // below finishes on npos.
    std::string_view rest(head.data(), head.find("\r\n\r\n"));
    std::size_t lineEnd = rest.find("\r\n");
    const std::string_view requestLine = rest.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = std::string(requestLine.substr(0, firstSpace));
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from position 4, "/a".
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    while (lineEnd != std::string_view::npos) {
        rest.remove_prefix(lineEnd + 2);
        lineEnd = rest.find("\r\n");
        const std::string_view line = rest.substr(0, lineEnd);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    const std::optional<std::string> length = request.header("Content-Length");
    // Judged from the headers alone: a Content-Length other than "0", or any Transfer-Encoding,
    // counts as a body.
    request.hasBody = (length && *length != "0") || request.header("Transfer-Encoding");

    ScriptedReply reply;
    {
        // Recording the request and taking its reply happen under one lock, so with parallel
        // connections the nth recorded request gets the nth scripted reply.
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (nextReply_ < replies_.size()) {
            reply = replies_[nextReply_++];
        } else {
            reply = defaultReply_;
        }
    }
    changed_.notify_all();

    // Called where a gate wait or a send fails, which includes the watchdog ending a wait.
    // Connections that end earlier, or that the script itself cuts short, are not counted.
    const auto clientClosed = [&] {
        {
            const std::lock_guard lock(mutex_);
            ++clientClosed_;
        }
        changed_.notify_all();
    };

    if (reply.gateBeforeHeaders &&
        !waitWatchingClient(ssl.get(), socket, reply.gateBeforeHeaders.get(), start)) {
        clientClosed();
        return;
    }
    std::string text =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + statusText(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers) {
        text += name + ": " + value + "\r\n";
    }
    if (reply.chunked) {
        text += "Transfer-Encoding: chunked\r\n";
    } else {
        std::int64_t total = 0;
        for (const std::string &piece : reply.pieces) {
            total += static_cast<std::int64_t>(piece.size());
        }
        // Pieces "{" and "}" give a length of 2. A script can announce 10 instead, and the client
        // then sees the body end too soon; a negative value leaves the header out.
        const std::int64_t announced = reply.announcedLength.value_or(total);
        if (announced >= 0) {
            text += "Content-Length: " + std::to_string(announced) + "\r\n";
        }
    }
    text += "Connection: close\r\n\r\n";
    if (!sendAll(ssl.get(), text)) {
        clientClosed();
        return;
    }
    if (reply.stallAfterHeaders) {
        waitWatchingClient(ssl.get(), socket, nullptr, start);
        clientClosed();
        return;
    }
    for (std::size_t index = 0; index < reply.pieces.size(); ++index) {
        // Checked before the gate, so a gate at the cut-off index is never waited for. With
        // closeAfterPieces = 2, pieces 0 and 1 are sent and the function returns without a TLS
        // close alert.
        if (reply.closeAfterPieces && index >= *reply.closeAfterPieces) {
            return;
        }
        if (const auto gate = reply.gateBeforePiece.find(index);
            gate != reply.gateBeforePiece.end() &&
            !waitWatchingClient(ssl.get(), socket, gate->second.get(), start)) {
            clientClosed();
            return;
        }
        const std::string &piece = reply.pieces[index];
        std::string framed = piece;
        if (reply.chunked) {
            char size[32];
            // The chunk size is hexadecimal: a piece of 26 bytes is framed as "1a", a line end,
            // the piece and another line end.
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            framed = size + piece + "\r\n";
        }
        if (!sendAll(ssl.get(), framed)) {
            clientClosed();
            return;
        }
    }
    // The zero-size chunk marks a complete body. With closeAfterPieces set it is left out, even if
    // all pieces were sent, so the client sees an unfinished one.
    if (reply.chunked && !reply.closeAfterPieces) {
        sendAll(ssl.get(), "0\r\n\r\n");
    }
    // Sends the close alert, which lets a client tell the proper end of a body without a length
    // from a cut connection.
    SSL_shutdown(ssl.get());
}

} // namespace moorlane::testing
