// What makes a download trustworthy: the version file is signed with our
// release key (Ed25519, a detached signature "orvelver.ini.sig" of 64 raw
// bytes, as `openssl pkeyutl -sign -rawin` writes it), and the file names
// the SHA-256 of every item, so an item's bytes are as trusted as the
// version file that names them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::update {

// Our release key's public half (PEM). The private half never enters the
// source tree.
inline constexpr char kDefaultReleaseKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAYAKuOHDCSOFSPUSULbAuwSPiEZXhm7V4HN54yXAuW4o=\n"
    "-----END PUBLIC KEY-----\n";

// True when `signature` is the Ed25519 signature of `text` by the key in
// `publicKeyPem`; false for any other signature, key or a broken key.
bool VerifyReleaseSignature(std::string_view text, std::string_view signature,
                            std::string_view publicKeyPem);

// The signature of `text` by the Ed25519 key in `privateKeyPem`, or nothing
// (with the reason in `error`).
std::optional<std::string> SignRelease(std::string_view text, std::string_view privateKeyPem,
                                       std::string* error = nullptr);

// SHA-256 fed piece by piece, as a download arrives.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(std::string_view bytes);
    // The digest in lower-case hex; the object is spent afterwards.
    std::string HexDigest();

  private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

std::string Sha256Hex(std::string_view bytes);

}  // namespace orvel::update
