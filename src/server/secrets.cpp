/*
 * Makes and checks the service's secrets with libsodium: random tokens and codes, digests of
 * secrets, and Argon2id password hashes. InitSecrets comes first, then SetPasswordCost, before any
 * hashing. Password work passes through one shared gate, whose limit is read from the cost
 * settings.
 */
#include "server/secrets.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sodium.h>

namespace pv::server {

namespace {

std::mutex costMutex;
PasswordCost cost;

// At most `cost.parallel` hashes at once: each takes memLimit bytes, and two hundred sign-ins
// arriving together must not take two hundred times that.
class HashGate {
public:
    void Enter() {
        std::unique_lock lock(mutex_);
        // Limit() takes costMutex while mutex_ is held; no code here locks them the other way
        // round, which could deadlock.
        changed_.wait(lock, [&] { return busy_ < Limit(); });
        ++busy_;
    }
    void Leave() {
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        changed_.notify_one();
    }

private:
    static int Limit() {
        std::lock_guard lock(costMutex);
        if (cost.parallel > 0) return cost.parallel;
        // hardware_concurrency may return 0, which would let nobody in.
        return std::max(1u, std::thread::hardware_concurrency());
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int busy_ = 0;
};
HashGate gate;

// Frees the place on every way out, including the throw in HashPassword.
struct GateEntry {
    GateEntry() { gate.Enter(); }
    ~GateEntry() { gate.Leave(); }
};

PasswordCost CurrentCost() {
    std::lock_guard lock(costMutex);
    return cost;
}

std::string Hex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex also writes a closing zero: 32 bytes need 65 characters, and pop_back leaves
    // 64.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

}  // namespace

void InitSecrets() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string NewToken() { return RandomHex(32); }

std::string HashSecret(const std::string& secret) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    return Hex(digest, sizeof digest);
}

std::string NewUserCode() {
    static const char ALPHABET[] = "BCDFGHJKLMNPQRSTVWXZ";  // no vowels: no words, no 0/O or 1/I
    std::string code;
    for (int i = 0; i < 8; ++i) {
        if (i == 4) code += '-';
        // sizeof counts the closing zero, so the index runs from 0 to 19.
        code += ALPHABET[randombytes_uniform(sizeof ALPHABET - 1)];
    }
    return code;
}

bool SameSecret(const std::string& a, const std::string& b) {
    // The sizes must match first, since sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void SetPasswordCost(const PasswordCost& newCost) {
    std::lock_guard lock(costMutex);
    cost = newCost;
}

std::string HashPassword(const std::string& password) {
    PasswordCost c = CurrentCost();
    char encoded[crypto_pwhash_STRBYTES];
    GateEntry entry;
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), c.opsLimit, c.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return encoded;
}

bool VerifyPassword(const std::string& encoded, const std::string& password) {
    if (encoded.empty() || encoded.size() >= crypto_pwhash_STRBYTES) return false;
    GateEntry entry;
    // Cost and salt come from the encoded text, so hashes made under earlier settings still
    // verify.
    return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

void VerifyNothing(const std::string& password) {
    // Made once, at the cost set by the first call. HashPassword has left the gate before
    // VerifyPassword enters, so a limit of 1 does not block.
    static const std::string DUMMY = HashPassword("not a password of anyone");
    VerifyPassword(DUMMY, password);
}

}  // namespace pv::server
