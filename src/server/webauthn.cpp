/*
 * Verifies passkey registrations and sign-ins from the bytes a browser returns, and throws
 * WebAuthnError at the first check that fails. Both entry points run CheckClientData, then
 * ParseAuthData, and then check the signature, if the format has one, over the authenticator data
 * followed by the SHA-256 of the client data. CBOR goes through Load, which measures an item with
 * CheckedEnd before libcbor may allocate; Member, Int, Bytes and Text then pick values out of the
 * tree. Nothing is kept between calls: the caller supplies the challenge, the stored key and the
 * counter.
 */
#include "server/webauthn.h"

#include <cstring>
#include <memory>

#include <cbor.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <nlohmann/json.hpp>

#include "core/utils/json_depth.h"

namespace pv::server::webauthn {

namespace {

using Item = std::unique_ptr<cbor_item_t, void (*)(cbor_item_t*)>;
// cbor_decref wants the address of a pointer, which it may set to null, so it gets that of this
// local copy.
void Release(cbor_item_t* item) { cbor_decref(&item); }

// Larger than any attestation object or key of a passkey (a few hundred bytes; a few kB with
// a certificate chain).
constexpr std::size_t MAX_CBOR_BYTES = 64 * 1024;
// WebAuthn's maps nest three deep (attestation, statement, certificate list).
constexpr int MAX_CBOR_DEPTH = 8;

// Walks the heads of the item at `at` and of everything inside it, without building anything,
// and returns where the item ends. libcbor allocates (and clears) the room that a head announces
// before it reads the contents: 5 bytes announcing 2^28 array items would take 2 GB. Here every
// length is checked against the bytes that remain (each item takes at least one), so what
// cbor_load then allocates is bounded by the input's size. Indefinite lengths are refused: the
// CTAP2 encoding that authenticators write has none.
std::size_t CheckedEnd(const std::string& bytes, std::size_t at, int depth) {
    // The outermost item has depth 0, so nine levels pass and the tenth throws. This also bounds
    // the recursion here; each tag in a chain counts as a level.
    if (depth > MAX_CBOR_DEPTH) throw WebAuthnError("CBOR nested too deeply");
    if (at >= bytes.size()) throw WebAuthnError("CBOR cut short");
    const auto initial = std::uint8_t(bytes[at++]);
    // The top three bits give the type, the low five a value, a length or the size of what
    // follows. 0x82 is major 4, info 2: an array of two items.
    const int major = initial >> 5, info = initial & 0x1f;
    std::uint64_t value = std::uint64_t(info);
    if (info >= 24 && info <= 27) {
        // info 24 to 27 mean 1, 2, 4 or 8 further bytes, most significant first. 0x59 0x01 0x00
        // has info 25, so two bytes: a byte string of 256 bytes.
        const std::size_t size = std::size_t(1) << (info - 24);
        if (bytes.size() - at < size) throw WebAuthnError("CBOR cut short");
        value = 0;
        for (std::size_t i = 0; i < size; ++i) value = (value << 8) | std::uint8_t(bytes[at++]);
    } else if (info >= 28) {
        throw WebAuthnError(info == 31 ? "CBOR of indefinite length" : "malformed CBOR");
    }
    const std::uint64_t left = bytes.size() - at;
    switch (major) {
    case 2:  // byte string
    case 3:  // text string
        if (value > left) throw WebAuthnError("a CBOR string longer than the data");
        return at + std::size_t(value);
    case 4:  // array
    case 5:  // map: a key and a value per entry
        // Dividing what is left, instead of doubling value, keeps a 64-bit count from overflowing.
        // A map announcing 3 entries with 5 bytes left fails, as 3 > 5 / 2; past this check value
        // * 2 cannot wrap.
        if (value > left / (major == 5 ? 2 : 1)) throw WebAuthnError("a CBOR count larger than the data");
        for (std::uint64_t i = 0; i < value * (major == 5 ? 2 : 1); ++i) at = CheckedEnd(bytes, at, depth + 1);
        return at;
    case 6:  // a tag before one item
        return CheckedEnd(bytes, at, depth + 1);
    default:  // integers, simple values and floats: the head is all
        return at;
    }
}

// Parses one CBOR item at the start of `bytes`; `used` gets its length.
Item Load(const std::string& bytes, std::size_t offset, std::size_t* used) {
    if (offset > bytes.size()) throw WebAuthnError("CBOR beyond the data");
    if (bytes.size() - offset > MAX_CBOR_BYTES) throw WebAuthnError("CBOR larger than a passkey's");
    // Must come before cbor_load, which allocates by the announced lengths. Just the throwing
    // matters; the end returned is dropped, as libcbor reports the length it read.
    CheckedEnd(bytes, offset, 0);
    cbor_load_result result{};
    cbor_item_t* item =
        cbor_load(reinterpret_cast<const unsigned char*>(bytes.data()) + offset, bytes.size() - offset, &result);
    if (!item || result.error.code != CBOR_ERR_NONE) {
        if (item) cbor_decref(&item);
        throw WebAuthnError("malformed CBOR");
    }
    if (used) *used = result.read;
    return Item(item, Release);
}

// The value of a map member with an integer key (COSE labels) or a text key.
cbor_item_t* Member(cbor_item_t* map, std::int64_t label) {
    // The pointer returned is borrowed from the map and dies with the Item that owns the tree.
    // With duplicate keys the first one wins.
    if (!cbor_isa_map(map) || !cbor_map_is_definite(map)) return nullptr;
    cbor_pair* pairs = cbor_map_handle(map);
    for (std::size_t i = 0; i < cbor_map_size(map); ++i) {
        cbor_item_t* key = pairs[i].key;
        if (cbor_isa_uint(key) && label >= 0 && std::int64_t(cbor_get_int(key)) == label) return pairs[i].value;
        // CBOR stores a negative n as -1 - n, so label -3 is found as a stored 2. The sign tests
        // on label keep a huge unsigned key, negative after the cast, from matching a negative
        // label.
        if (cbor_isa_negint(key) && label < 0 && -1 - std::int64_t(cbor_get_int(key)) == label) return pairs[i].value;
    }
    return nullptr;
}
cbor_item_t* Member(cbor_item_t* map, const std::string& name) {
    if (!cbor_isa_map(map) || !cbor_map_is_definite(map)) return nullptr;
    cbor_pair* pairs = cbor_map_handle(map);
    for (std::size_t i = 0; i < cbor_map_size(map); ++i) {
        cbor_item_t* key = pairs[i].key;
        if (cbor_isa_string(key) && cbor_string_is_definite(key) && cbor_string_length(key) == name.size() &&
            std::memcmp(cbor_string_handle(key), name.data(), name.size()) == 0)
            return pairs[i].value;
    }
    return nullptr;
}

// Accepts the null that Member returns for a missing key, so a lookup and its type check need one
// test. A negative integer stored as 6 gives -7.
std::optional<std::int64_t> Int(cbor_item_t* item) {
    if (!item) return std::nullopt;
    if (cbor_isa_uint(item)) return std::int64_t(cbor_get_int(item));
    if (cbor_isa_negint(item)) return -1 - std::int64_t(cbor_get_int(item));
    return std::nullopt;
}
std::optional<std::string> Bytes(cbor_item_t* item) {
    if (!item || !cbor_isa_bytestring(item) || !cbor_bytestring_is_definite(item)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(cbor_bytestring_handle(item)), cbor_bytestring_length(item));
}
std::optional<std::string> Text(cbor_item_t* item) {
    if (!item || !cbor_isa_string(item) || !cbor_string_is_definite(item)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(cbor_string_handle(item)), cbor_string_length(item));
}

std::string Sha256(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Makes a public key from the parameters pushed so far. The caller still owns build and frees it;
// params and ctx are freed before the check, so a failure releases them too.
Key KeyFromParams(const char* type, OSSL_PARAM_BLD* build) {
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
    EVP_PKEY* key = nullptr;
    bool ok = params && ctx && EVP_PKEY_fromdata_init(ctx) == 1 &&
              EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    if (!ok) throw WebAuthnError("the public key is not valid");
    return Key(key, EVP_PKEY_free);
}

struct CoseKey {
    std::int64_t alg = 0;
    // A unique_ptr with a function pointer as deleter has no default constructor, so the deleter
    // is named even while there is no key.
    Key key{nullptr, EVP_PKEY_free};
};

// Chooses by kty and alg together, so a key type paired with another type's algorithm ends in the
// unsupported error. The algorithm returned is the one written in the key, and VerifyCoseSignature
// verifies with that.
CoseKey ReadCoseKey(const std::string& cose) {
    Item map = Load(cose, 0, nullptr);
    auto kty = Int(Member(map.get(), 1)), alg = Int(Member(map.get(), 3));
    if (!kty || !alg) throw WebAuthnError("the public key lacks kty or alg");
    CoseKey out;
    out.alg = *alg;
    if (*kty == 2 && *alg == -7) {  // EC2, ES256
        auto crv = Int(Member(map.get(), -1));
        auto x = Bytes(Member(map.get(), -2)), y = Bytes(Member(map.get(), -3));
        // A missing crv is an empty optional, which differs from 1, so it is refused here too. The
        // size tests make point exactly 1 + 32 + 32 = 65 bytes, the leading 4 marking an
        // uncompressed point.
        if (crv != 1 || !x || !y || x->size() != 32 || y->size() != 32) throw WebAuthnError("not a P-256 key");
        std::string point = "\x04" + *x + *y;
        OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
        OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
        OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
        out.key = KeyFromParams("EC", build);
        OSSL_PARAM_BLD_free(build);
    } else if (*kty == 3 && *alg == -257) {  // RSA, RS256
        auto n = Bytes(Member(map.get(), -1)), e = Bytes(Member(map.get(), -2));
        if (!n || !e || n->size() < 256 || e->empty() || e->size() > 8)
            throw WebAuthnError("not an RSA key of 2048 bits or more");
        BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), int(n->size()), nullptr);
        BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), int(e->size()), nullptr);
        OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
        // The builder refers to the number without copying it until KeyFromParams converts the
        // parameters, so bn and be are freed after that call.
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, bn);
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, be);
        out.key = KeyFromParams("RSA", build);
        OSSL_PARAM_BLD_free(build);
        BN_free(bn);
        BN_free(be);
    } else if (*kty == 1 && *alg == -8) {  // OKP, EdDSA
        auto crv = Int(Member(map.get(), -1));
        auto x = Bytes(Member(map.get(), -2));
        if (crv != 6 || !x || x->size() != 32) throw WebAuthnError("not an Ed25519 key");
        out.key = Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                  reinterpret_cast<const unsigned char*>(x->data()), x->size()),
                      EVP_PKEY_free);
        if (!out.key) throw WebAuthnError("not an Ed25519 key");
    } else {
        throw WebAuthnError("unsupported key type " + std::to_string(*kty) + " / algorithm " + std::to_string(*alg));
    }
    return out;
}

bool Verify(EVP_PKEY* key, std::int64_t alg, const std::string& data, const std::string& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 hashes the message itself and OpenSSL refuses a separate digest for it, so md stays
    // null for -8. It has no streaming form either, hence the one-shot EVP_DigestVerify below.
    const EVP_MD* md = alg == -8 ? nullptr : EVP_sha256();
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

// A browser's client data is a few hundred bytes.
constexpr std::size_t MAX_CLIENT_DATA_BYTES = 16 * 1024;

// Compares the parsed values with what the service expects. The parsed copy ends here: the
// signature covers the text as received, so callers hash that text and must not write the JSON out
// again.
void CheckClientData(const std::string& json, const char* type, const Expected& expected) {
    if (json.size() > MAX_CLIENT_DATA_BYTES) throw WebAuthnError("the client data is too large");
    nlohmann::json data;
    try {
        data = ParseJsonBounded<nlohmann::json>(json);
    } catch (const std::exception&) {
        throw WebAuthnError("the client data is not JSON");
    }
    if (!data.is_object()) throw WebAuthnError("the client data is not a JSON object");
    auto text = [&](const char* key) {
        auto it = data.find(key);
        return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (text("type") != type) throw WebAuthnError(std::string("the client data is not of type ") + type);
    auto challenge = Base64UrlDecode(text("challenge"));
    if (!challenge || *challenge != expected.challenge) throw WebAuthnError("the challenge does not match");
    if (text("origin") != expected.origin) throw WebAuthnError("the origin does not match");
    if (auto it = data.find("crossOrigin"); it != data.end() && it->is_boolean() && it->get<bool>())
        throw WebAuthnError("a cross-origin ceremony");
}

struct AuthData {
    std::uint8_t flags = 0;
    std::uint32_t signCount = 0;
    std::string credentialId, coseKey;
};

// The 37 bytes are 32 of relying party hash, one of flags and four of counter, big-endian. With
// attested, 16 bytes follow that are skipped, then two of id length, so the id starts at 55 and
// the COSE key comes after it.
AuthData ParseAuthData(const std::string& bytes, const Expected& expected, bool attested) {
    if (bytes.size() < 37) throw WebAuthnError("the authenticator data is too short");
    if (bytes.substr(0, 32) != Sha256(expected.rpId)) throw WebAuthnError("the relying party does not match");
    AuthData a;
    a.flags = std::uint8_t(bytes[32]);
    for (int i = 0; i < 4; ++i) a.signCount = (a.signCount << 8) | std::uint8_t(bytes[33 + std::size_t(i)]);
    // Bit 0x01 says that the user was present, 0x04 that the user was verified, 0x40 that
    // credential data follows.
    if (!(a.flags & 0x01)) throw WebAuthnError("the user was not present");
    if (expected.userVerification && !(a.flags & 0x04)) throw WebAuthnError("the user was not verified");
    if (attested) {
        if (!(a.flags & 0x40) || bytes.size() < 55) throw WebAuthnError("no attested credential data");
        // 00 20 gives 32, so the key starts at 55 + 32 = 87. The size test below keeps that offset
        // inside the data, on which Load and substr rely.
        std::size_t length = (std::uint8_t(bytes[53]) << 8) | std::uint8_t(bytes[54]);
        if (length == 0 || length > 1023 || bytes.size() < 55 + length) throw WebAuthnError("bad credential id");
        a.credentialId = bytes.substr(55, length);
        std::size_t used = 0;
        // The key has no length field, so parsing it is how its end is found. The tree is dropped
        // at once; the raw bytes are what is returned.
        Load(bytes, 55 + length, &used);
        a.coseKey = bytes.substr(55 + length, used);
        // Bit 0x80 announces extension data after the key. Without it the key must end exactly
        // where the data ends.
        if (!(a.flags & 0x80) && 55 + length + used != bytes.size())
            throw WebAuthnError("trailing bytes after the credential");
    }
    return a;
}

}  // namespace

// Turns three bytes into four characters and writes no padding: one byte left over gives two
// characters, two give three. The single byte 0xFF becomes "_w".
std::string Base64UrlEncode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        unsigned v = std::uint8_t(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        unsigned v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Base64UrlDecode(const std::string& text) {
    std::string clean = text;
    while (!clean.empty() && clean.back() == '=') clean.pop_back();
    // One character more than a multiple of four carries 6 bits, too few for a byte, so no encoder
    // produces that length.
    if (clean.size() % 4 == 1) return std::nullopt;
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : clean) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '-' || c == '+' ? 62
                : c == '_' || c == '/' ? 63
                                       : -1;
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        // "TWE" traced: T brings 6 bits, W makes 12, which emits 'M' and leaves 4; E makes 10,
        // emits 'a' and leaves 2, which are dropped. Bits shifted off the top of buffer do not
        // matter, as just the low 12 are read.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xff);
        }
    }
    return out;
}

bool VerifyCoseSignature(const std::string& cosePublicKey, const std::string& data, const std::string& signature) {
    CoseKey key = ReadCoseKey(cosePublicKey);
    return Verify(key.key.get(), key.alg, data, signature);
}

NewCredential VerifyRegistration(const std::string& clientDataJson, const std::string& attestationObject,
                                 const Expected& expected) {
    CheckClientData(clientDataJson, "webauthn.create", expected);
    std::size_t used = 0;
    Item attestation = Load(attestationObject, 0, &used);
    auto fmt = Text(Member(attestation.get(), "fmt"));
    auto authData = Bytes(Member(attestation.get(), "authData"));
    cbor_item_t* statement = Member(attestation.get(), "attStmt");
    if (!fmt || !authData || !statement || !cbor_isa_map(statement))
        throw WebAuthnError("the attestation object lacks fmt, authData or attStmt");
    AuthData a = ParseAuthData(*authData, expected, true);
    CoseKey key = ReadCoseKey(a.coseKey);
    // What the authenticator signs: its raw data, then the hash of the client data, both taken
    // from the bytes as received.
    const std::string signedData = *authData + Sha256(clientDataJson);
    if (*fmt == "none") {
        if (cbor_map_size(statement) != 0) throw WebAuthnError("a \"none\" attestation with a statement");
    } else if (*fmt == "packed") {
        auto alg = Int(Member(statement, "alg"));
        auto sig = Bytes(Member(statement, "sig"));
        if (!alg || !sig) throw WebAuthnError("a packed attestation without alg or sig");
        cbor_item_t* x5c = Member(statement, "x5c");
        if (x5c) {
            // Full attestation: the signature is the leaf certificate's. The certificate chain
            // itself is not judged: this service accepts any authenticator.
            if (!cbor_isa_array(x5c) || cbor_array_size(x5c) == 0) throw WebAuthnError("an empty x5c");
            auto der = Bytes(cbor_array_handle(x5c)[0]);
            if (!der) throw WebAuthnError("x5c holds no certificate");
            // d2i_X509 moves the pointer it is given past what it read, so it gets this separate
            // one.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(der->data());
            std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, long(der->size())), X509_free);
            if (!cert) throw WebAuthnError("the attestation certificate cannot be read");
            // A get0 call lends the key: it belongs to cert and must be neither freed nor used
            // after cert.
            EVP_PKEY* certKey = X509_get0_pubkey(cert.get());
            if (!certKey || !Verify(certKey, *alg, signedData, *sig))
                throw WebAuthnError("the attestation signature does not verify");
        } else {
            // Without x5c the signature must come from the new key itself, so the statement's
            // algorithm has to be the key's.
            if (*alg != key.alg) throw WebAuthnError("a self attestation with another algorithm than the key's");
            if (!Verify(key.key.get(), key.alg, signedData, *sig))
                throw WebAuthnError("the attestation signature does not verify");
        }
    } else {
        throw WebAuthnError("unsupported attestation format " + *fmt);
    }
    return {a.credentialId, a.coseKey, a.signCount};
}

std::uint32_t VerifyAssertion(const std::string& clientDataJson, const std::string& authenticatorData,
                              const std::string& signature, const std::string& cosePublicKey,
                              std::uint32_t storedSignCount, const Expected& expected) {
    CheckClientData(clientDataJson, "webauthn.get", expected);
    AuthData a = ParseAuthData(authenticatorData, expected, false);
    if (!VerifyCoseSignature(cosePublicKey, authenticatorData + Sha256(clientDataJson), signature))
        throw WebAuthnError("the signature does not verify");
    // Two zeros mean an authenticator that does not count, and pass. Otherwise the counter must
    // grow: a stored 5 refuses 5 and also 0, and accepts 6. The caller has to store the returned
    // value, or the next sign-in is compared with an old one.
    if ((a.signCount != 0 || storedSignCount != 0) && a.signCount <= storedSignCount)
        throw WebAuthnError("the signature counter did not grow");
    return a.signCount;
}

}  // namespace pv::server::webauthn
