// A key pair for the tests only (never a release key), and a second public
// key that did not sign anything.
#pragma once

namespace orvel::test {

inline constexpr char kTestPrivateKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIOX5SspP+is5ahw/c/gk8nLxFnV8Rpv8tYjo7mltfxs+\n"
    "-----END PRIVATE KEY-----\n";
inline constexpr char kTestPublicKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAVReiiQV7IXLwf2c618QuUp4W/HnnfAjbCxo3RVXTf1I=\n"
    "-----END PUBLIC KEY-----\n";
inline constexpr char kOtherPublicKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAmNd34FDaHzoyNWnmowWDJ1JdEMR4dQlD2pkvH/eK7Ww=\n"
    "-----END PUBLIC KEY-----\n";

}  // namespace orvel::test
