// OpenSSL, loaded the first time a TLS connection is made or a release file
// is hashed or signed. Linking it would map libssl and libcrypto, and bind
// their thousands of symbols, at every start of every program, also for the
// commands that never open a connection (an analysis of a few files spent
// more time in the dynamic loader than in its own start).
//
// Only the types and constants come from OpenSSL's headers; every call goes
// through the table. The members carry OpenSSL's own names; calls that the
// headers spell as macros (SSL_set_mode, SSL_CTX_set_min_proto_version...)
// are made through SSL_ctrl and SSL_CTX_ctrl, which those macros expand to.
#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

namespace orvel {

struct OpenSslLibrary {
    // libssl
    decltype(&::TLS_client_method) TLS_client_method = nullptr;
    decltype(&::SSL_CTX_new) SSL_CTX_new = nullptr;
    decltype(&::SSL_CTX_free) SSL_CTX_free = nullptr;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl = nullptr;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations = nullptr;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths = nullptr;
    decltype(&::SSL_new) SSL_new = nullptr;
    decltype(&::SSL_free) SSL_free = nullptr;
    decltype(&::SSL_set_fd) SSL_set_fd = nullptr;
    decltype(&::SSL_ctrl) SSL_ctrl = nullptr;
    decltype(&::SSL_get0_param) SSL_get0_param = nullptr;
    decltype(&::SSL_set1_host) SSL_set1_host = nullptr;
    decltype(&::SSL_connect) SSL_connect = nullptr;
    decltype(&::SSL_get_error) SSL_get_error = nullptr;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result = nullptr;
    decltype(&::SSL_read) SSL_read = nullptr;
    decltype(&::SSL_write) SSL_write = nullptr;
    // libcrypto
    decltype(&::ERR_get_error) ERR_get_error = nullptr;
    decltype(&::ERR_error_string_n) ERR_error_string_n = nullptr;
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc = nullptr;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string = nullptr;
    decltype(&::BIO_new_mem_buf) BIO_new_mem_buf = nullptr;
    decltype(&::BIO_free) BIO_free = nullptr;
    decltype(&::PEM_read_bio_PUBKEY) PEM_read_bio_PUBKEY = nullptr;
    decltype(&::PEM_read_bio_PrivateKey) PEM_read_bio_PrivateKey = nullptr;
    decltype(&::EVP_PKEY_get_id) EVP_PKEY_get_id = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) EVP_DigestVerify = nullptr;
    decltype(&::EVP_DigestSignInit) EVP_DigestSignInit = nullptr;
    decltype(&::EVP_DigestSign) EVP_DigestSign = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex = nullptr;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate = nullptr;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex = nullptr;
};

// libssl's file name, as its error texts name it; it brings libcrypto along.
inline constexpr const char* kOpenSslLibraryName = "libssl.so.3";
static_assert(OPENSSL_VERSION_MAJOR == 3, "the library name above is OpenSSL 3's");

// OpenSSL, loaded at the first call; null when it (or one of its functions)
// could not be loaded, with the reason, naming the library, in *why. Later
// calls give the same answer without trying again.
const OpenSslLibrary* LoadOpenSslLibrary(std::string* why);

}  // namespace orvel
