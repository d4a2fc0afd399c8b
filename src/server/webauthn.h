// WebAuthn (passkeys) on the service's side: checking a new credential (registration with
// "none" or "packed" attestation) and an assertion (sign-in) made by the browser. CBOR through
// libcbor, signatures (ES256, RS256, EdDSA) through OpenSSL.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace pv::server::webauthn {

class WebAuthnError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Base64UrlEncode(const std::string& bytes);
// None for text that is not base64url (padding is accepted).
std::optional<std::string> Base64UrlDecode(const std::string& text);

// What the ceremony must match: the challenge the service issued (raw bytes), the page's
// origin ("https://account.example.org") and the relying party id ("account.example.org").
struct Expected {
    std::string challenge;
    std::string origin;
    std::string rpId;
    bool userVerification = true;
};

struct NewCredential {
    std::string id;             // raw credential id
    std::string cosePublicKey;  // the COSE_Key as sent
    std::uint32_t signCount = 0;
};

// Checks the client data, the authenticator data and the attestation statement; throws
// WebAuthnError naming what does not match.
NewCredential VerifyRegistration(const std::string& clientDataJson, const std::string& attestationObject,
                                 const Expected& expected);

// Checks an assertion against the stored key; returns the new signature counter. A counter that
// does not grow (when either is not 0) is refused as a sign of a cloned authenticator.
std::uint32_t VerifyAssertion(const std::string& clientDataJson, const std::string& authenticatorData,
                              const std::string& signature, const std::string& cosePublicKey,
                              std::uint32_t storedSignCount, const Expected& expected);

// Verifies `signature` over `data` with a COSE public key (for tests and attestation).
bool VerifyCoseSignature(const std::string& cosePublicKey, const std::string& data, const std::string& signature);

}  // namespace pv::server::webauthn
