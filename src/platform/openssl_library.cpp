/*
 * Binds thirty-nine libssl and libcrypto functions into one OpenSslLibrary table at the first
 * call. Each later call, from any thread, gets the same table or the same failure reason; nothing
 * is retried.
 */
#include "platform/openssl_library.hpp"

#include "platform/shared_library.hpp"

namespace orvel {

const OpenSslLibrary* LoadOpenSslLibrary(std::string* why) {
    // Filled once, thread-safely, and never changed after: the one answer of
    // this process, not state that anything alters.
    static const auto loaded = LoadFunctions<OpenSslLibrary>(
        kOpenSslLibraryName, [](SharedLibrary& so, OpenSslLibrary& f) {
            // The strings equal the member names; the libcrypto names below are looked up through
            // the same libssl handle as these.
            so.Find("TLS_client_method", f.TLS_client_method);
            so.Find("SSL_CTX_new", f.SSL_CTX_new);
            so.Find("SSL_CTX_free", f.SSL_CTX_free);
            // SSL_CTX_ctrl and SSL_ctrl carry every macro-spelled setting, so such a setting needs
            // only the right ctrl command, not a new entry.
            so.Find("SSL_CTX_ctrl", f.SSL_CTX_ctrl);
            so.Find("SSL_CTX_set_verify", f.SSL_CTX_set_verify);
            so.Find("SSL_CTX_load_verify_locations", f.SSL_CTX_load_verify_locations);
            so.Find("SSL_CTX_set_default_verify_paths", f.SSL_CTX_set_default_verify_paths);
            so.Find("SSL_new", f.SSL_new);
            so.Find("SSL_free", f.SSL_free);
            so.Find("SSL_set_fd", f.SSL_set_fd);
            so.Find("SSL_ctrl", f.SSL_ctrl);
            // SSL_get0_param yields the connection's verify parameters, the object that
            // X509_VERIFY_PARAM_set1_ip_asc below works on.
            so.Find("SSL_get0_param", f.SSL_get0_param);
            so.Find("SSL_set1_host", f.SSL_set1_host);
            so.Find("SSL_connect", f.SSL_connect);
            so.Find("SSL_get_error", f.SSL_get_error);
            so.Find("SSL_get_verify_result", f.SSL_get_verify_result);
            so.Find("SSL_read", f.SSL_read);
            so.Find("SSL_write", f.SSL_write);
            // OpenSSL's error queue is per thread; clearing it before a call keeps an older error
            // from being read as the new one.
            so.Find("ERR_get_error", f.ERR_get_error);
            so.Find("ERR_error_string_n", f.ERR_error_string_n);
            so.Find("ERR_clear_error", f.ERR_clear_error);
            so.Find("X509_VERIFY_PARAM_set1_ip_asc", f.X509_VERIFY_PARAM_set1_ip_asc);
            so.Find("X509_verify_cert_error_string", f.X509_verify_cert_error_string);
            so.Find("BIO_new_mem_buf", f.BIO_new_mem_buf);
            so.Find("BIO_free", f.BIO_free);
            so.Find("PEM_read_bio_PUBKEY", f.PEM_read_bio_PUBKEY);
            so.Find("PEM_read_bio_PrivateKey", f.PEM_read_bio_PrivateKey);
            // EVP_PKEY_get_id is an OpenSSL 3 name, so the table itself needs a library of major
            // version 3.
            so.Find("EVP_PKEY_get_id", f.EVP_PKEY_get_id);
            so.Find("EVP_PKEY_free", f.EVP_PKEY_free);
            so.Find("EVP_MD_CTX_new", f.EVP_MD_CTX_new);
            so.Find("EVP_MD_CTX_free", f.EVP_MD_CTX_free);
            // One-shot pairs: Init sets the key and digest, and the second call handles the whole
            // message at once.
            so.Find("EVP_DigestVerifyInit", f.EVP_DigestVerifyInit);
            so.Find("EVP_DigestVerify", f.EVP_DigestVerify);
            so.Find("EVP_DigestSignInit", f.EVP_DigestSignInit);
            so.Find("EVP_DigestSign", f.EVP_DigestSign);
            so.Find("EVP_sha256", f.EVP_sha256);
            so.Find("EVP_DigestInit_ex", f.EVP_DigestInit_ex);
            so.Find("EVP_DigestUpdate", f.EVP_DigestUpdate);
            so.Find("EVP_DigestFinal_ex", f.EVP_DigestFinal_ex);
        });
    return loaded.Get(why);
}

}  // namespace orvel
