/*
 * Uses OpenSSL, loaded at run time through LoadOpenSslLibrary, to check and make Ed25519
 * signatures over raw text and to compute SHA-256 digests. Each OpenSSL object is held by a
 * unique_ptr with the library's own free function, so every early return frees what was made. The
 * OpenSSL error queue is cleared after the calls that can fill it, so no stale entry is left for
 * the next OpenSSL user.
 */
#include "update/release_signature.hpp"

#include "platform/openssl_library.hpp"

namespace orvel::update {

namespace {

// Ed25519 signatures are always 64 bytes, so any other length is refused before OpenSSL is even
// loaded.
constexpr std::size_t kEd25519SignatureSize = 64;

using Bio = std::unique_ptr<BIO, decltype(OpenSslLibrary::BIO_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(OpenSslLibrary::EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(OpenSslLibrary::EVP_MD_CTX_free)>;

Bio MemoryBio(const OpenSslLibrary& openssl, std::string_view pem) {
    // A read-only memory BIO reads the PEM where it lies, so pem must outlive the BIO.
    return Bio(openssl.BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), openssl.BIO_free);
}

MdCtx NewMdCtx(const OpenSslLibrary& openssl) {
    return MdCtx(openssl.EVP_MD_CTX_new(), openssl.EVP_MD_CTX_free);
}

bool IsEd25519(const OpenSslLibrary& openssl, const Key& key) {
    // A null key, from a PEM that could not be read, counts as not Ed25519; other key types are
    // kept out of the Ed25519 calls.
    return key && openssl.EVP_PKEY_get_id(key.get()) == EVP_PKEY_ED25519;
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

bool VerifyReleaseSignature(std::string_view text, std::string_view signature,
                            std::string_view publicKeyPem) {
    if (signature.size() != kEd25519SignatureSize) return false;
    // Without OpenSSL nothing can be trusted.
    const OpenSslLibrary* openssl = LoadOpenSslLibrary(nullptr);
    if (!openssl) return false;
    Bio bio = MemoryBio(*openssl, publicKeyPem);
    if (!bio) return false;
    Key key(openssl->PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
            openssl->EVP_PKEY_free);
    openssl->ERR_clear_error();
    if (!IsEd25519(*openssl, key)) return false;
    MdCtx ctx = NewMdCtx(*openssl);
    // Ed25519 takes no separate digest: the null digest type and the one-shot EVP_DigestVerify
    // below check the signature over the whole text at once.
    if (!ctx || openssl->EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature; 0 for a wrong one and a negative error code both give false.
    const bool ok = openssl->EVP_DigestVerify(ctx.get(), Bytes(signature), signature.size(),
                                              Bytes(text), text.size()) == 1;
    openssl->ERR_clear_error();
    return ok;
}

std::optional<std::string> SignRelease(std::string_view text, std::string_view privateKeyPem,
                                       std::string* error) {
    std::string unavailable;
    const OpenSslLibrary* openssl = LoadOpenSslLibrary(&unavailable);
    if (!openssl) {
        if (error) *error = unavailable;
        return std::nullopt;
    }
    auto fail = [error, openssl](const char* why) -> std::optional<std::string> {
        if (error) *error = why;
        openssl->ERR_clear_error();
        return std::nullopt;
    };
    Bio bio = MemoryBio(*openssl, privateKeyPem);
    if (!bio) return fail("out of memory");
    Key key(openssl->PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
            openssl->EVP_PKEY_free);
    if (!key) return fail("the key file holds no private key (PEM)");
    if (!IsEd25519(*openssl, key)) return fail("the key is not an Ed25519 key");
    MdCtx ctx = NewMdCtx(*openssl);
    if (!ctx || openssl->EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail("the key cannot sign");
    // The buffer is sized for 64 bytes up front; EVP_DigestSign writes the length it used into
    // size, and resize trims to that.
    std::string signature(kEd25519SignatureSize, '\0');
    std::size_t size = signature.size();
    if (openssl->EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()),
                                &size, Bytes(text), text.size()) != 1)
        return fail("signing failed");
    signature.resize(size);
    return signature;
}

// No type of the unnamed namespace in here: the class is Sha256's, and a
// unity build (where this file is not the main one) warns of that.
// Without OpenSSL there is no digest, and a download cannot match one.
struct Sha256::Context {
    // Each Context loads the library for itself; when it cannot, both members are null and every
    // Sha256 call below does nothing.
    const OpenSslLibrary* openssl = LoadOpenSslLibrary(nullptr);
    std::unique_ptr<EVP_MD_CTX, decltype(OpenSslLibrary::EVP_MD_CTX_free)> md{
        openssl ? openssl->EVP_MD_CTX_new() : nullptr,
        openssl ? openssl->EVP_MD_CTX_free : nullptr};
};

Sha256::Sha256() : ctx_(std::make_unique<Context>()) {
    if (ctx_->md)
        ctx_->openssl->EVP_DigestInit_ex(ctx_->md.get(), ctx_->openssl->EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes) {
    if (ctx_->md) ctx_->openssl->EVP_DigestUpdate(ctx_->md.get(), bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!ctx_->md || ctx_->openssl->EVP_DigestFinal_ex(ctx_->md.get(), digest, &size) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // Each byte becomes two digits, high half first: 0x3a gives "3a", so a 32-byte digest
        // gives 64 characters.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    // One-shot form for bytes already in memory.
    Sha256 sha;
    sha.Add(bytes);
    return sha.HexDigest();
}

}  // namespace orvel::update
