/*
 * Fetches the version file under a size cap, then its detached signature, and returns the text
 * only when the signature verifies against the release key. The returned failure starts as
 * Connection, so every early return that only sets `detail` reports a connection failure. A
 * signature that the server answers with an error status, or one that does not verify, reports
 * Signature instead. Only verified text is written to the local copy and returned.
 */
#include "update/version_fetch.hpp"

#include "platform/safe_file.hpp"
#include "update/release_signature.hpp"

namespace orvel::update {

namespace {
constexpr std::size_t kMaxVersionFileBytes = 256 * 1024;
constexpr std::size_t kMaxSignatureBytes = 1024;
}  // namespace

FetchedVersionFile FetchVersionFile(HttpGetter& http, const UpdateSettings& settings,
                                    const std::string& programFolder, std::string_view copyName,
                                    const HttpEvents& events) {
    FetchedVersionFile fetched;
    // Copying keeps the caller's other event handlers and abort, and replaces only `body` so the
    // bytes collect in `text`.
    HttpEvents textEvents = events;
    std::string text;
    textEvents.body = [&text](std::string_view bytes) {
        // Checked before appending, so `text` never exceeds 256 KiB: with 250 KiB held, a 10 KiB
        // chunk is refused and false goes back to the getter.
        if (text.size() + bytes.size() > kMaxVersionFileBytes) return false;
        text.append(bytes);
        return true;
    };
    HttpResult got = http.Get(ServerUrl(settings, kVersionFile), textEvents);
    if (!got.Ok()) {
        fetched.detail = got.detail;
        return fetched;
    }
    std::string signature;
    got = GetText(http, ServerUrl(settings, kSignatureFile), signature, kMaxSignatureBytes,
                  events.abort);
    // An error status from the server falls through to the signature failure below; any other
    // failed outcome stays a Connection failure.
    if (!got.Ok() && got.outcome != HttpOutcome::HttpError) {
        fetched.detail = got.detail;
        return fetched;
    }
    // A missing signature (404) is as bad as a wrong one.
    if (!got.Ok() || !VerifyReleaseSignature(text, signature, ReleaseKey(settings))) {
        fetched.failure = FetchFailure::Signature;
        fetched.detail = SignatureFailureText(settings);
        return fetched;
    }
    (void)WriteFileAtomically(programFolder + std::string(copyName), text);
    fetched.failure = FetchFailure::None;
    fetched.text = std::move(text);
    return fetched;
}

std::string SignatureFailureText(const UpdateSettings& settings) {
    return "The version information from " + ServerHost(settings) +
           " carries no valid signature of the release key.\rNothing was listed, downloaded or "
           "started.";
}

}  // namespace orvel::update
