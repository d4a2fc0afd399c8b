// Registration and assertion checks of passkeys with keys made here (ES256, EdDSA, RS256): the
// genuine ceremony passes, and each field that an attacker or a broken browser could get wrong
// is refused.
#include <gtest/gtest.h>

#include <cbor.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <memory>

#include "server/webauthn.h"

namespace pv::server::webauthn {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Gives the 32 raw bytes rather than hex text, since the callers join them into binary data.
std::string Sha(const std::string& data) {
    unsigned char d[32];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d);
    return std::string(reinterpret_cast<char*>(d), 32);
}

// Consumes the item: its reference is dropped after encoding, so the caller must not use it again.
// The buffer comes from libcbor's allocator and is freed once it has been copied.
std::string Serialize(cbor_item_t* item) {
    unsigned char* buffer = nullptr;
    std::size_t size = 0;
    std::size_t length = cbor_serialize_alloc(item, &buffer, &size);
    std::string out(reinterpret_cast<char*>(buffer), length);
    free(buffer);
    cbor_decref(&item);
    return out;
}

// CBOR stores a negative number n as -1 - n, so -7 is passed as 6 and -257 as 256.
cbor_item_t* Int(std::int64_t v) {
    return v >= 0 ? cbor_build_uint64(std::uint64_t(v)) : cbor_build_negint64(std::uint64_t(-1 - v));
}
cbor_item_t* Bytes(const std::string& b) {
    return cbor_build_bytestring(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}
// The map takes its own references, and cbor_move gives up the caller's, so items built inside the
// call end up owned by the map alone. The map has a definite size, which must leave room for the
// pair.
void Add(cbor_item_t* map, cbor_item_t* key, cbor_item_t* value) {
    cbor_map_add(map, {cbor_move(key), cbor_move(value)});
}

// A fresh key pair whose public half is kept in cose, in the encoding a passkey registers. alg is
// the COSE number of the algorithm: -7 for ES256, -8 for EdDSA, and the remaining branch serves
// RS256, -257.
struct Signer {
    std::int64_t alg;
    Key key{nullptr, EVP_PKEY_free};
    std::string cose;

    explicit Signer(std::int64_t a) : alg(a) {
        const char* type = alg == -7 ? "EC" : alg == -8 ? "ED25519" : "RSA";
        if (alg == -7)
            key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, type, "P-256"));
        else if (alg == -8)
            key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, type));
        else
            key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, type, std::size_t(2048)));
        // Room for the largest kind: the EC branch adds five pairs, the other two add four.
        cbor_item_t* map = cbor_new_definite_map(5);
        // Reads one public number of the RSA key as big-endian bytes without leading zeros.
        // OpenSSL allocates the BIGNUM because bn starts null, so it is freed here.
        auto param = [&](const char* name) {
            BIGNUM* bn = nullptr;
            EVP_PKEY_get_bn_param(key.get(), name, &bn);
            std::string out(std::size_t(BN_num_bytes(bn)), '\0');
            BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
            BN_free(bn);
            return out;
        };
        if (alg == -7) {
            // An uncompressed P-256 point is one format byte, then 32 bytes of x and 32 of y,
            // hence 65 bytes and the offsets 1 and 33 below.
            unsigned char point[65];
            std::size_t length = 0;
            EVP_PKEY_get_octet_string_param(key.get(), "encoded-pub-key", point, sizeof point, &length);
            Add(map, Int(1), Int(2));
            Add(map, Int(3), Int(-7));
            Add(map, Int(-1), Int(1));
            Add(map, Int(-2), Bytes(std::string(reinterpret_cast<char*>(point) + 1, 32)));
            Add(map, Int(-3), Bytes(std::string(reinterpret_cast<char*>(point) + 33, 32)));
        } else if (alg == -8) {
            unsigned char raw[32];
            std::size_t length = sizeof raw;
            EVP_PKEY_get_raw_public_key(key.get(), raw, &length);
            Add(map, Int(1), Int(1));
            Add(map, Int(3), Int(-8));
            Add(map, Int(-1), Int(6));
            Add(map, Int(-2), Bytes(std::string(reinterpret_cast<char*>(raw), 32)));
        } else {
            // The labels -1 and -2 depend on the key type: here they hold the modulus and the
            // exponent, while in the EC and Ed25519 branches they hold the curve and x.
            Add(map, Int(1), Int(3));
            Add(map, Int(3), Int(-257));
            Add(map, Int(-1), Bytes(param("n")));
            Add(map, Int(-2), Bytes(param("e")));
        }
        cose = Serialize(map);
    }
    std::string Sign(const std::string& data) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // Ed25519 hashes the message itself, and OpenSSL requires a null digest for it. The other
        // two sign a SHA-256 digest.
        EVP_DigestSignInit(ctx.get(), nullptr, alg == -8 ? nullptr : EVP_sha256(), nullptr, key.get());
        std::size_t size = 0;
        // The first call, without a buffer, yields the largest possible size. The second sets the
        // real one, which for an EC signature can be smaller as its DER encoding varies, so the
        // string is cut to it.
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        std::string sig(size, '\0');
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size());
        sig.resize(size);
        return sig;
    }
};

// The builders below take their defaults from here, so a ceremony made with defaults matches what
// the verifier is told to expect, and a test spoils one field by passing another value.
const Expected EXPECTED{"challenge-32-bytes-long-........", "https://account.example.org", "account.example.org"};

// The JSON is joined by hand and nothing is escaped, so type and origin must not contain quotes or
// backslashes. The challenge goes in as base64url, which has neither.
std::string ClientData(const std::string& type, const std::string& challenge = EXPECTED.challenge,
                       const std::string& origin = EXPECTED.origin) {
    return R"({"type":")" + type + R"(","challenge":")" + Base64UrlEncode(challenge) + R"(","origin":")" + origin +
           R"(","crossOrigin":false})";
}

// Lays out 32 bytes of relying party hash, one of flags and four of counter, most significant
// first: 37 bytes before the attested data. A count of 7 becomes 00 00 00 07.
std::string AuthData(std::uint8_t flags, std::uint32_t count, const std::string& attested = "",
                     const std::string& rpId = EXPECTED.rpId) {
    std::string out = Sha(rpId);
    out += char(flags);
    for (int s = 24; s >= 0; s -= 8) out += char((count >> s) & 0xff);
    return out + attested;
}

// Sixteen zero bytes for the authenticator's model, the id's length in two big-endian bytes, the
// id, then the key. For "id" the length is 00 02 and the key begins at byte 20.
std::string Attested(const std::string& id, const std::string& cose) {
    return std::string(16, '\0') + char(id.size() >> 8) + char(id.size() & 0xff) + id + cose;
}

// Takes over statement and frees it with the map, so each statement item can go into one object
// only.
std::string AttestationObject(const std::string& fmt, const std::string& authData, cbor_item_t* statement) {
    cbor_item_t* map = cbor_new_definite_map(3);
    Add(map, cbor_build_string("fmt"), cbor_build_string(fmt.c_str()));
    Add(map, cbor_build_string("attStmt"), statement);
    Add(map, cbor_build_string("authData"), Bytes(authData));
    return Serialize(map);
}

TEST(WebAuthn, RegistrationWithNoneAndPackedSelfAttestation) {
    for (std::int64_t alg : {-7, -8, -257}) {
        Signer signer(alg);
        const std::string id = "credential-" + std::to_string(alg);
        // 0x45 joins 0x01 for user present, 0x04 for user verified and 0x40 for credential data
        // included. The refusal cases in the next test each clear one of these.
        const std::string auth = AuthData(0x45, 0, Attested(id, signer.cose));
        const std::string client = ClientData("webauthn.create");
        auto none = VerifyRegistration(client, AttestationObject("none", auth, cbor_new_definite_map(0)), EXPECTED);
        EXPECT_EQ(none.id, id);
        EXPECT_EQ(none.cosePublicKey, signer.cose);

        // Self-attestation: the new key itself signs the authenticator data followed by the hash
        // of the client data. The parameter lets a caller sign something else while the object
        // stays otherwise the same.
        auto packed = [&](const std::string& signedBy) {
            cbor_item_t* stmt = cbor_new_definite_map(2);
            Add(stmt, cbor_build_string("alg"), Int(alg));
            Add(stmt, cbor_build_string("sig"), Bytes(signer.Sign(signedBy)));
            return AttestationObject("packed", auth, stmt);
        };
        EXPECT_EQ(VerifyRegistration(client, packed(auth + Sha(client)), EXPECTED).id, id) << alg;
        // The signature covers client data with one more space than is sent, so the hashes differ
        // and only the signature can be at fault.
        EXPECT_THROW(VerifyRegistration(client, packed(auth + Sha(client + " ")), EXPECTED), WebAuthnError) << alg;
    }
}

TEST(WebAuthn, RegistrationRefusals) {
    Signer signer(-7);
    const std::string good = AuthData(0x45, 0, Attested("id", signer.cose));
    auto none = [](const std::string& auth) { return AttestationObject("none", auth, cbor_new_definite_map(0)); };
    // Used by a single case below, because building the object releases it.
    cbor_item_t* stmt = cbor_new_definite_map(1);
    Add(stmt, cbor_build_string("x"), Int(1));
    struct Case {
        const char* what;
        std::string client, object;
    } cases[] = {
        {"another challenge", ClientData("webauthn.create", "another challenge"), none(good)},
        {"another origin", ClientData("webauthn.create", EXPECTED.challenge, "https://evil.example"), none(good)},
        {"an assertion's client data", ClientData("webauthn.get"), none(good)},
        {"not JSON", "{", none(good)},
        {"another relying party", ClientData("webauthn.create"),
         none(AuthData(0x45, 0, Attested("id", signer.cose), "evil.example"))},
        {"user not present", ClientData("webauthn.create"), none(AuthData(0x44, 0, Attested("id", signer.cose)))},
        {"user not verified", ClientData("webauthn.create"), none(AuthData(0x41, 0, Attested("id", signer.cose)))},
        {"no credential data", ClientData("webauthn.create"), none(AuthData(0x05, 0))},
        {"a credential id longer than the data", ClientData("webauthn.create"), none(good.substr(0, 60))},
        {"a none statement with members", ClientData("webauthn.create"), AttestationObject("none", good, stmt)},
        {"an unsupported format", ClientData("webauthn.create"),
         AttestationObject("fido-u2f", good, cbor_new_definite_map(0))},
        {"not CBOR", ClientData("webauthn.create"), "\xff\x00garbage"},
    };
    for (const auto& c : cases) EXPECT_THROW(VerifyRegistration(c.client, c.object, EXPECTED), WebAuthnError) << c.what;
}

TEST(WebAuthn, AssertionsVerifyAndCountersMustGrow) {
    for (std::int64_t alg : {-7, -8, -257}) {
        // The second key has the same algorithm, so its refusal below comes from the key's value
        // and not its type.
        Signer signer(alg), other(alg);
        const std::string client = ClientData("webauthn.get");
        const std::string auth = AuthData(0x05, 7);
        const std::string sig = signer.Sign(auth + Sha(client));
        // Stored 6 and received 7 passes, and the returned 7 is the new count to store. The next
        // line stores 7 already, and an equal count is refused.
        EXPECT_EQ(VerifyAssertion(client, auth, sig, signer.cose, 6, EXPECTED), 7u) << alg;
        EXPECT_THROW(VerifyAssertion(client, auth, sig, signer.cose, 7, EXPECTED), WebAuthnError) << "counter";
        EXPECT_THROW(VerifyAssertion(client, auth, sig, other.cose, 0, EXPECTED), WebAuthnError) << "another key";
        // The old challenge is signed correctly here, so the signature holds and the challenge
        // alone causes the refusal.
        EXPECT_THROW(VerifyAssertion(ClientData("webauthn.get", "old challenge"), auth,
                                     signer.Sign(auth + Sha(ClientData("webauthn.get", "old challenge"))), signer.cose,
                                     0, EXPECTED),
                     WebAuthnError)
            << "replayed challenge";
        // The counter is altered after signing. 8 is above the stored 0, so the counter rule is
        // met and the broken signature must be what refuses it.
        const std::string tampered = AuthData(0x05, 8);
        EXPECT_THROW(VerifyAssertion(client, tampered, sig, signer.cose, 0, EXPECTED), WebAuthnError) << "tampered";
    }
    // Authenticators without counters send 0 every time.
    Signer signer(-7);
    const std::string client = ClientData("webauthn.get");
    const std::string auth = AuthData(0x05, 0);
    EXPECT_EQ(VerifyAssertion(client, auth, signer.Sign(auth + Sha(client)), signer.cose, 0, EXPECTED), 0u);
}

// The peak does not fall when memory is freed, so a large buffer that was allocated and released
// between two readings still shows. Linux reports it in kilobytes.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Heads that announce more than the bytes hold: libcbor would allocate (and clear) the room they
// announce before reading on, 2 GB for the first five bytes here. Each is refused at once, in
// whichever CBOR input it comes: the attestation object, the new key inside the authenticator
// data, or a stored key.
TEST(WebAuthn, CborAnnouncingMoreThanItHoldsIsRefusedWithoutTheMemory) {
    Signer signer(-7);
    const std::string client = ClientData("webauthn.create");
    auto none = [](const std::string& auth) { return AttestationObject("none", auth, cbor_new_definite_map(0)); };
    using namespace std::string_literals;
    // The s suffix on the literals keeps their zero bytes. Without it "\x9a\x10\x00\x00\x00" would
    // end at its first zero, as two bytes.
    struct Case {
        const char* what;
        std::string cbor;
    } cases[] = {
        {"an array of 2^28 items", "\x9a\x10\x00\x00\x00"s},
        {"an array of 2^32 items", "\x9b\x00\x00\x00\x01\x00\x00\x00\x00"s},
        {"an array of 2^64-1 items", "\x9b\xff\xff\xff\xff\xff\xff\xff\xff"s},
        {"a map of 2^28 entries", "\xba\x10\x00\x00\x00"s},
        {"a map of 3 entries in 5 bytes", "\xa3\x01\x02\x03\x04"s},
        {"a byte string of 256 MB", "\x5a\x10\x00\x00\x00"s},
        {"a text string of 256 MB", "\x7a\x10\x00\x00\x00"s},
        {"the array inside a map",
         "\xa1\x63"
         "fmt\x9a\x10\x00\x00\x00"s},
        {"the array behind a tag", "\xd8\x18\x9a\x10\x00\x00\x00"s},
        {"arrays nested 1000 deep", std::string(1000, '\x81') + "\x01"},
        {"an array of indefinite length", "\x9f\x01\x02\xff"s},
        {"a reserved length", "\x1c"s},
        {"a head cut short", "\x9a\x10\x00"s},
        {"nothing", ""s},
    };
    const long before = PeakKilobytes();
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(VerifyRegistration(client, c.cbor, EXPECTED), WebAuthnError) << c.what;
        EXPECT_THROW(VerifyRegistration(client, none(AuthData(0x45, 0, Attested("id", c.cbor))), EXPECTED),
                     WebAuthnError)
            << c.what << " as the new key";
        const std::string auth = AuthData(0x05, 1);
        EXPECT_THROW(VerifyAssertion(ClientData("webauthn.get"), auth, signer.Sign(auth), c.cbor, 0, EXPECTED),
                     WebAuthnError)
            << c.what << " as a stored key";
        // One limit for the three refusals together. Clearing gigabytes would overrun it even
        // where the memory is released again.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << c.what;
    }
    // 32 * 1024 kB is 32 MB, an eighth of what the 256 MB string cases announce.
    EXPECT_LT(PeakKilobytes() - before, 32 * 1024) << "kB more at the peak";
    // The bound is the input's size, not a refusal of real keys: the three kinds still pass.
    for (std::int64_t alg : {-7, -8, -257}) {
        Signer good(alg);
        EXPECT_EQ(VerifyRegistration(client, none(AuthData(0x45, 0, Attested("k", good.cose))), EXPECTED).id, "k");
    }
}

TEST(WebAuthn, Base64Url) {
    // Lengths 0 to 4 cover each remainder by 3, and so each form of the last group. The explicit
    // length 4 keeps the zero byte inside the last string.
    for (const std::string& bytes :
         {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\xff\xfe\x00\x01", 4)})
        EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(bytes)), bytes);
    // The 16 bits fb ff split into 62, 63 and, filled up with two zero bits, 60: "-", "_" and "8",
    // with no padding after them.
    EXPECT_EQ(Base64UrlEncode("\xfb\xff"), "-_8");
    EXPECT_FALSE(Base64UrlDecode("a*b"));
    // Five characters leave one over after a group of four, and its 6 bits cannot make a byte.
    EXPECT_FALSE(Base64UrlDecode("abcde"));
}

}  // namespace
}  // namespace pv::server::webauthn
