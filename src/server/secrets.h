// Secrets of the service: random tokens and codes, their stored hashes, and passwords hashed
// with Argon2id. Tokens are 256 random bits, so one SHA-256 is enough to keep a stolen database
// from handing out working tokens; passwords need the slow, memory-hard hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pv::server {

// Must run once before any other function here (libsodium's initialisation).
void InitSecrets();

// `bytes` random bytes written as lower-case hex.
std::string RandomHex(std::size_t bytes);
// A 256-bit token as the client sees it (64 hex digits).
std::string NewToken();
// The hex SHA-256 of a token or code: the only form in which the store keeps them.
std::string HashSecret(const std::string& secret);
// A code a person reads and types: two groups of four letters from an alphabet without look-alikes.
std::string NewUserCode();
// Equal texts compared in a time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);

// Argon2id cost.
struct PasswordCost {
    std::uint64_t opsLimit = 2;
    std::size_t memLimit = 19u << 20;
    // Hashes computed at once; each takes memLimit bytes. 0: one per processor.
    int parallel = 0;
};
void SetPasswordCost(const PasswordCost& cost);

// The encoded Argon2id hash (with salt and cost) of a password.
std::string HashPassword(const std::string& password);
// True when the password matches the encoded hash.
bool VerifyPassword(const std::string& encoded, const std::string& password);
// Spends the time of a verification, for unknown user names (no timing hint that a name exists).
void VerifyNothing(const std::string& password);

}  // namespace pv::server
