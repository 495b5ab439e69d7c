/*
 * Opens and creates password-protected packages: compound files with AES-CBC segments in one
 * stream and an XML descriptor of salts and wrapped keys in another. Reading goes from
 * is_encrypted_package to decrypt_package, which parses the descriptor, turns the password into
 * the package key, compares the HMAC and decrypts by segment. Writing draws random keys in
 * encrypt_package and passes write_compound_file a list of streams, two of them produced by
 * lambdas sharing one running HMAC, so the package must be produced before the descriptor. libgsf
 * handles the container and is set up through ensure_gsf before use.
 */
#include "docx/package/encryption.h"

#include "base/base64.h"
#include "base/log.h"
#include "base/try.h"
#include "base/utf8.h"
#include "docx/warnings.h"
#include "docx/xml.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <string>

namespace calvera::docx {

namespace {

constexpr std::uint8_t kCompoundFileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Both namespaces are written into new descriptors. Reading goes by local element names and
// doesn't compare them.
constexpr std::string_view kEncryptionNamespace = "http://schemas.microsoft.com/office/2006/encryption";
constexpr std::string_view kPasswordNamespace = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";
// The segment index is a 32-bit counter in the IV derivation.
constexpr std::uint64_t kMaxSegments = std::uint64_t{1} << 32;

DocxError crypt_error(std::string text) { return DocxError::encrypted(std::move(text)); }

// libgsf reports a damaged compound file through GLib's log, which left alone prints its own
// lines on standard error; those reports go to our log instead, like the .doc reader's.
void route_gsf_log(const gchar*, GLogLevelFlags level, const gchar* message, gpointer)
{
    const std::string_view text = message ? message : "";
    // The level is a set of bits that may carry the fatal or recursion flag as well, so it is
    // tested with masks and not compared for equality. Severe levels are tested first.
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))
        base::log::error(kPackageLogTarget, text);
    else if (level & G_LOG_LEVEL_WARNING)
        base::log::warn(kPackageLogTarget, text);
    else
        base::log::debug(kPackageLogTarget, text);
}

// Every path that touches libgsf calls this first. The once-flag lets several threads open
// documents at the same time while the library is initialised and the handlers are installed a
// single time.
void ensure_gsf()
{
    static std::once_flag init;
    std::call_once(init, [] {
        gsf_init();
        // GLib matches a handler by its flags too. Without the fatal and recursion bits, messages
        // carrying them would go past this handler to the default one.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:gsf", "libgsf:utils"})
            g_log_set_handler(domain, levels, route_gsf_log, nullptr);
    });
}

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const noexcept
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Takes ownership of the error and frees it, so the text is copied out first. Both a null error
// and an error without a message give "unknown error".
std::string take_error_text(GError* error)
{
    if (!error)
        return "unknown error";
    std::string text = error->message ? error->message : "unknown error";
    g_error_free(error);
    return text;
}

// Members are destroyed in reverse order, so the root storage drops its reference before the input
// it reads from.
struct CompoundFile {
    GPtr<GsfInput> input;
    GPtr<GsfInfile> root;
};

// The result reads straight from the caller's bytes, which must outlive it. With `quiet` the
// failure carries no text, for a caller that only wants to know whether the file opens.
[[nodiscard]] Result<CompoundFile> open_compound_file(std::span<const std::uint8_t> bytes, bool quiet)
{
    ensure_gsf();
    CompoundFile file;
    // FALSE tells libgsf that the buffer isn't its to free; it is used in place, without a copy.
    file.input.reset(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!file.input)
        return tl::make_unexpected(crypt_error("not a readable compound file (out of memory)"));
    GError* error = nullptr;
    file.root.reset(gsf_infile_msole_new(file.input.get(), &error));
    if (!file.root) {
        // The text is taken even in the quiet case, because taking it is what frees the GError.
        const std::string why = take_error_text(error);
        if (quiet)
            return tl::make_unexpected(crypt_error({}));
        return tl::make_unexpected(crypt_error("not a readable compound file (" + why + ")"));
    }
    return file;
}

// `path` is a name at the root, with its leading "/".
[[nodiscard]] Result<std::vector<std::uint8_t>> read_cfb_stream(const CompoundFile& file, std::string_view path, std::size_t limit)
{
    std::string name(path);
    // Child lookup wants the bare name: "/EncryptionInfo" becomes "EncryptionInfo".
    name.erase(0, name.find_first_not_of('/'));
    GPtr<GsfInput> stream(gsf_infile_child_by_name(file.root.get(), name.c_str()));
    if (!stream)
        return tl::make_unexpected(crypt_error("can't read " + name + " (no such stream)"));
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size < 0)
        return tl::make_unexpected(crypt_error("can't read " + name + " (its size is unknown)"));
    // The size comes from the file's directory, so it is held against the limit before any memory
    // is allocated for it.
    if (static_cast<std::uint64_t>(size) > limit)
        return tl::make_unexpected(DocxError::limit(name + " is too large"));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    // An empty stream is returned as an empty vector without a read, since a null result from the
    // read is taken to mean damage.
    if (!out.empty() && !gsf_input_read(stream.get(), out.size(), out.data()))
        return tl::make_unexpected(crypt_error("can't read " + name + " (the stream is damaged)"));
    return out;
}

// The first direct child with this local name, or null. Prefixes are ignored, so "encryptedKey"
// also finds an element written as "p:encryptedKey"; deeper descendants aren't searched.
const XmlNode* child_by_local_name(const XmlNode& parent, std::string_view local)
{
    for (const auto& child : parent.children)
        if (const auto* element = std::get_if<XmlNode>(&child.value); element && element->local_name() == local)
            return element;
    return nullptr;
}

// Needs at least 8 bytes; the caller checks that. It starts at the highest byte and shifts down to
// byte 0, so 02 01 followed by six zeros gives 258.
std::uint64_t read_u64le(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    return value;
}

// The segment index in the byte order the IV derivation uses on both the reading and the writing
// side: 258 becomes 02 01 00 00. A different order would give other IVs from segment 1 onwards.
std::array<std::uint8_t, 4> u32le(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

void push_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void push_u64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

[[nodiscard]] Result<void> check_version(std::span<const std::uint8_t> info)
{
    if (info.size() < 4)
        return tl::make_unexpected(crypt_error("EncryptionInfo is truncated"));
    const unsigned major = info[0] | (info[1] << 8);
    const unsigned minor = info[2] | (info[3] << 8);
    const bool standard = minor == 2 && (major == 2 || major == 3 || major == 4);
    const bool extensible = minor == 3 && (major == 3 || major == 4);
    if (standard)
        return tl::make_unexpected(
            crypt_error("this file uses Standard encryption (Office 2007), which Norvel Calvera can't open yet"));
    if (extensible)
        return tl::make_unexpected(crypt_error("this file uses extensible encryption, which Norvel Calvera can't open"));
    if (major != 4 || minor != 4)
        return tl::make_unexpected(
            crypt_error("unknown encryption version " + std::to_string(major) + "." + std::to_string(minor)));
    return {};
}

// What the descriptor says about the password: the hashing parameters with their own salt, and
// three values still encrypted under keys derived from the password. Its params are separate from
// those of keyData, which describe the package itself.
struct PasswordKey {
    KeyParams params;
    std::uint32_t spin_count = 0;
    SecretBytes verifier_input;
    SecretBytes verifier_value;
    SecretBytes key_value;
};

// Finds the first password entry among the key encryptors and reads it. No password is needed
// here, so a descriptor that can't be used is reported before any hashing starts.
[[nodiscard]] Result<PasswordKey> read_password_key(const XmlNode& root, std::uint32_t max_spin_count)
{
    const XmlNode* encryptors = child_by_local_name(root, "keyEncryptors");
    if (!encryptors)
        return tl::make_unexpected(crypt_error("EncryptionInfo has no keyEncryptors"));
    const XmlNode* found = nullptr;
    for (const auto& child : encryptors->children) {
        const auto* encryptor = std::get_if<XmlNode>(&child.value);
        if (!encryptor || encryptor->local_name() != "keyEncryptor")
            continue;
        for (const auto& inner : encryptor->children) {
            const auto* key = std::get_if<XmlNode>(&inner.value);
            // A certificate key encryptor writes its encryptedKey without a spin count.
            if (key && key->local_name() == "encryptedKey" && key->attr("spinCount")) {
                found = key;
                break;
            }
        }
        if (found)
            break;
    }
    if (!found)
        return tl::make_unexpected(
            crypt_error("this file isn't protected with a password (only certificate encryption is listed)"));
    PasswordKey key;
    key.params = TRY(read_key_params(*found));
    // The attribute can be dereferenced directly, because the search above accepts no element
    // without it.
    const auto spins = parse_u32(*found->attr("spinCount"));
    if (!spins)
        return tl::make_unexpected(crypt_error("bad `spinCount`"));
    // The count sets how many digests one password attempt costs, so an excessive one is refused
    // here. It isn't lowered to the maximum, since another count would give another hash and make
    // a correct password look wrong.
    if (*spins > max_spin_count)
        return tl::make_unexpected(crypt_error("spinCount " + std::to_string(*spins) + " is over the allowed maximum"));
    key.spin_count = *spins;
    key.verifier_input = TRY(attr_base64(*found, "encryptedVerifierHashInput"));
    key.verifier_value = TRY(attr_base64(*found, "encryptedVerifierHashValue"));
    key.key_value = TRY(attr_base64(*found, "encryptedKeyValue"));
    return key;
}

struct Integrity {
    SecretBytes key;
    SecretBytes value;
};

// The package key, once the password has verified.
[[nodiscard]] Result<SecretBytes> unlock_package_key(const PasswordKey& key, const KeyParams& data, std::string_view password)
{
    const KeyParams& k = key.params;
    const SecretBytes hash = agile_password_hash(k.hash, k.salt, password, key.spin_count);
    const SecretBytes key_in = derive_agile_key(k.hash, hash, kVerifierInputBlockKey, k.key_bytes);
    const SecretBytes key_val = derive_agile_key(k.hash, hash, kVerifierValueBlockKey, k.key_bytes);
    // Without a block key the IV depends on the salt alone, so the same one serves all three
    // decryptions below.
    const SecretBytes iv = derive_agile_iv(k.hash, k.salt, std::nullopt, k.block_size);
    const SecretBytes input = TRY(aes_cbc_decrypt(key_in, iv, key.verifier_input));
    // Decryption uses no padding, so a wrong password still yields bytes of the right length. The
    // length checks catch a malformed descriptor and come before the calls to first(), which
    // require that many bytes.
    if (input.size() < k.salt_size)
        return tl::make_unexpected(crypt_error("the password verifier is too short"));
    const SecretBytes value = TRY(aes_cbc_decrypt(key_val, iv, key.verifier_value));
    const std::size_t digest = hash_size(k.hash);
    if (value.size() < digest)
        return tl::make_unexpected(crypt_error("the password verifier hash is too short"));
    // Only the first salt_size bytes are hashed, because the rest is block padding: a 20-byte
    // input arrives as 32 decrypted bytes and the last 12 don't belong to the digest.
    const SecretBytes expected = hash_parts(k.hash, {input.first(k.salt_size)});
    // The stored digest is cut the same way. SHA-1 uses 20 of 32 decrypted bytes, while SHA-512
    // fills its four blocks exactly with 64.
    if (!equal_in_constant_time(expected, value.first(digest)))
        return tl::make_unexpected(DocxError::wrong_password());
    const SecretBytes key_key = derive_agile_key(k.hash, hash, kKeyValueBlockKey, k.key_bytes);
    SecretBytes package_key = TRY(aes_cbc_decrypt(key_key, iv, key.key_value));
    // The length wanted is that of keyData, the cipher of the package, which may differ from the
    // key length used for the password entry. Bytes beyond it are padding and are wiped by
    // truncate.
    if (package_key.size() < data.key_bytes)
        return tl::make_unexpected(crypt_error("the encrypted key is too short"));
    package_key.truncate(data.key_bytes);
    return package_key;
}

// Compares an HMAC over the whole EncryptedPackage stream, its 8-byte length prefix included, with
// the value in the descriptor. It works on ciphertext, so decrypt_package can run it before
// decrypting any segment. The HMAC key and the value are themselves encrypted with the package
// key, under IVs made from the keyData salt and two different block keys.
[[nodiscard]] Result<void> check_integrity(const Integrity& integrity, const KeyParams& data, std::span<const std::uint8_t> package_key,
                             std::span<const std::uint8_t> stream)
{
    const SecretBytes iv1 = derive_agile_iv(data.hash, data.salt, std::span<const std::uint8_t>(kHmacKeyBlockKey),
                                            data.block_size);
    const SecretBytes iv2 = derive_agile_iv(data.hash, data.salt, std::span<const std::uint8_t>(kHmacValueBlockKey),
                                            data.block_size);
    const SecretBytes hmac_key = TRY(aes_cbc_decrypt(package_key, iv1, integrity.key));
    const SecretBytes hmac_value = TRY(aes_cbc_decrypt(package_key, iv2, integrity.value));
    const std::size_t digest = hash_size(data.hash);
    if (hmac_value.size() < digest)
        return tl::make_unexpected(crypt_error("the integrity check value is too short"));
    // The decrypted key may end in padding, so it is cut to the digest size. A shorter one is used
    // at its full length.
    const SecretBytes computed = hmac_bytes(data.hash, hmac_key.first(std::min(digest, hmac_key.size())), stream);
    if (!equal_in_constant_time(computed, hmac_value.first(digest)))
        return tl::make_unexpected(crypt_error("the document is damaged (its integrity check failed)"));
    return {};
}

// Expects 8 bytes of plaintext length and then the ciphertext. Each segment is decrypted with an
// IV derived from its index, and the block padding is cut off at the end.
[[nodiscard]] Result<SecretBytes> decrypt_segments(const KeyParams& data, std::span<const std::uint8_t> package_key,
                                     std::span<const std::uint8_t> stream)
{
    const auto truncated = [] { return tl::make_unexpected(crypt_error("the encrypted package is truncated")); };
    if (stream.size() < 8)
        return truncated();
    const std::uint64_t length = read_u64le(stream);
    const std::uint64_t available = stream.size() - 8;
    // Comparing before rounding keeps length + 15 from wrapping on a huge stored value. The
    // rounded length needs its own check: a length of 20 passes with 24 bytes available, but its
    // ciphertext takes 32.
    if (length > available)
        return truncated();
    const std::uint64_t rounded = (length + 15) / 16 * 16;
    if (rounded > available)
        return truncated();
    // Bytes after the rounded length are left out of the decryption, though they do count in the
    // integrity check.
    const auto ciphertext = stream.subspan(8, static_cast<std::size_t>(rounded));
    if ((rounded + kPackageSegmentBytes - 1) / kPackageSegmentBytes > kMaxSegments)
        return tl::make_unexpected(crypt_error("the encrypted package is too large"));
    SecretBytes plain;
    // decrypt_append needs this room in place beforehand. The full rounded size is reserved, since
    // the padding is decrypted as well before it is cut.
    plain.reserve(static_cast<std::size_t>(rounded));
    auto cipher = TRY(AesCbcSegments::create(AesCbcSegments::Direction::Decrypt, package_key));
    std::uint32_t index = 0;
    // The last segment may be shorter than the others. The index moves on together with the
    // offset, as the IV depends on it.
    for (std::size_t at = 0; at < ciphertext.size(); at += kPackageSegmentBytes, ++index) {
        const auto segment = ciphertext.subspan(at, std::min(kPackageSegmentBytes, ciphertext.size() - at));
        const auto counter = u32le(index);
        const SecretBytes iv = derive_agile_iv(data.hash, data.salt, std::span<const std::uint8_t>(counter),
                                               data.block_size);
        TRY(cipher.decrypt_append(iv, segment, plain));
    }
    // Drops the zero padding: of 32 decrypted bytes with a stored length of 20, the last 12 are
    // wiped and cut.
    plain.truncate(static_cast<std::size_t>(length));
    return plain;
}

// The descriptor exactly as other programs expect it: one line after the declaration, attributes
// in a fixed order.
std::string key_param_attrs(std::string_view salt)
{
    return std::string(R"(saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" )"
                       R"(cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512" saltValue=")") +
           std::string(salt) + "\"";
}

// A libgsf output that writes into a vector the caller reserved: the compound file is written once,
// in place, and handed on without growing a buffer of libgsf's and copying it out.
struct VectorSink {
    GsfOutput base;
    std::vector<std::uint8_t>* bytes;
};
struct VectorSinkClass {
    GsfOutputClass base;
};

// Writes at the current position, which may lie inside what is already there when libgsf goes back
// to fill in the header. With 1000 bytes present, 200 bytes at offset 900 overwrite the last 100
// and append the other 100.
gboolean vector_sink_write(GsfOutput* output, std::size_t count, const guint8* data)
{
    auto& bytes = *reinterpret_cast<VectorSink*>(output)->bytes;
    const auto at = static_cast<std::size_t>(output->cur_offset);
    // A position past the end leaves a gap, which resize fills with zeros so that the bytes still
    // land at their offset.
    if (at > bytes.size())
        bytes.resize(at);
    const std::size_t over = std::min(count, bytes.size() - at);
    std::copy_n(data, over, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes.insert(bytes.end(), data + over, data + count);
    return TRUE;
}

// The position itself is kept by GsfOutput; the next write starts there.
gboolean vector_sink_seek(GsfOutput*, gsf_off_t, GSeekType) { return TRUE; }
gboolean vector_sink_close(GsfOutput*) { return TRUE; }

// Run by GObject when the class is first set up. It replaces the three virtual functions this sink
// needs and leaves the rest to the base class.
void vector_sink_class_init(gpointer klass, gpointer)
{
    auto* output = static_cast<GsfOutputClass*>(klass);
    output->Write = vector_sink_write;
    output->Seek = vector_sink_seek;
    output->Close = vector_sink_close;
}

GType vector_sink_type()
{
    // A type name can be registered once per process. The static local makes later calls reuse the
    // first registration, also when threads arrive together.
    static const GType type = g_type_register_static_simple(
        GSF_OUTPUT_TYPE, "CalveraVectorSink", sizeof(VectorSinkClass), vector_sink_class_init, sizeof(VectorSink),
        nullptr, GTypeFlags{});
    return type;
}

GsfOutput* vector_sink_new(std::vector<std::uint8_t>& bytes)
{
    auto* sink = static_cast<VectorSink*>(g_object_new(vector_sink_type(), nullptr));
    sink->bytes = &bytes;
    return &sink->base;
}

// A stream's bytes given as they are made, piece by piece, through `write`; false from `write`
// means the compound file could not take them.
using StreamWriter = std::function<bool(std::span<const std::uint8_t>)>;
using StreamProducer = std::function<Result<void>(const StreamWriter& write)>;

// The path has to begin with "/", and both it and `bytes` are borrowed: what they point to must
// live until write_compound_file returns.
struct WrittenStream {
    std::string_view path;
    std::span<const std::uint8_t> bytes;
    StreamProducer produce;  // when set, writes the bytes instead of `bytes`
};

// The streams in order; the file's bytes are written into a buffer of `expected_bytes` reserved up
// front (it still grows past that, should the estimate be short).
[[nodiscard]] Result<std::vector<std::uint8_t>> write_compound_file(std::span<const WrittenStream> streams,
                                                                   std::size_t expected_bytes)
{
    ensure_gsf();
    const auto failed = [](std::string why) {
        return tl::make_unexpected(crypt_error("couldn't write the compound file (" + why + ")"));
    };
    // Declared before the sink, so it is destroyed after it; the sink writes through a pointer to
    // this vector.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(expected_bytes);
    GPtr<GsfOutput> sink(vector_sink_new(bytes));
    GPtr<GsfOutfile> root(gsf_outfile_msole_new_full(sink.get(), 512, 64));
    if (!root)
        return failed("the writer could not start");
    // Storages by path; each stays open until the file is finished, since children are written when
    // their storage closes.
    std::vector<std::pair<std::string, GsfOutfile*>> storages;
    std::vector<GsfOutfile*> owned;
    // Goes backwards because a parent is created before its children, so the innermost storages
    // are closed and released first. Clearing the list keeps a second call from releasing them
    // again.
    const auto cleanup = [&] {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
            if (!gsf_output_is_closed(GSF_OUTPUT(*it)))
                gsf_output_close(GSF_OUTPUT(*it));
            g_object_unref(*it);
        }
        owned.clear();
    };
    // Walks the folder one name at a time, reusing storages already made. For "/a/b" it starts at
    // 1, past the leading slash, handles "/a", moves to 3, handles "/a/b" and stops at 5. Null
    // means libgsf refused to create one.
    const auto storage_for = [&](std::string_view folder) -> GsfOutfile* {
        GsfOutfile* parent = root.get();
        std::string walked;
        std::size_t at = 1;
        while (at <= folder.size()) {
            std::size_t next = folder.find('/', at);
            if (next == std::string_view::npos)
                next = folder.size();
            const std::string name(folder.substr(at, next - at));
            walked += "/" + name;
            // Looked up by the full path walked so far, so equal names under different parents
            // stay apart and two streams in one folder share a storage.
            auto known = std::find_if(storages.begin(), storages.end(), [&](const auto& s) { return s.first == walked; });
            if (known != storages.end()) {
                parent = known->second;
            } else {
                GsfOutput* created = gsf_outfile_new_child(parent, name.c_str(), TRUE);
                if (!created)
                    return nullptr;
                auto* storage = GSF_OUTFILE(created);
                owned.push_back(storage);
                storages.emplace_back(walked, storage);
                parent = storage;
            }
            at = next + 1;
        }
        return parent;
    };
    for (const auto& stream : streams) {
        const auto slash = stream.path.rfind('/');
        // A slash at position 0 is the only one in the path, which places the stream directly in
        // the root.
        GsfOutfile* parent = slash == 0 ? root.get() : storage_for(stream.path.substr(0, slash));
        if (!parent) {
            cleanup();
            return failed("can't create a storage for " + std::string(stream.path.substr(1)));
        }
        const std::string name(stream.path.substr(slash + 1));
        GsfOutput* child = gsf_outfile_new_child(parent, name.c_str(), FALSE);
        if (!child) {
            cleanup();
            return failed("can't create " + name);
        }
        // Failures are kept in two places: `written` for a compound file that refused bytes,
        // `produced` for an error in making them. A producer may therefore return success after a
        // failed write, and the failure is still reported below.
        bool written = true;
        Result<void> produced;
        if (stream.produce) {
            produced = stream.produce([&](std::span<const std::uint8_t> piece) {
                // Once a write has failed, later pieces are no longer passed on. Empty pieces
                // count as written without a call.
                written = written && (piece.empty() || gsf_output_write(child, piece.size(), piece.data()));
                return written;
            });
        } else {
            written = stream.bytes.empty() || gsf_output_write(child, stream.bytes.size(), stream.bytes.data());
        }
        // The stream is closed and released before either failure is looked at, so the error paths
        // below have only the storages to clean up.
        const bool closed = gsf_output_close(child);
        g_object_unref(child);
        if (!produced) {
            cleanup();
            return tl::make_unexpected(produced.error());
        }
        if (!written || !closed) {
            cleanup();
            return failed("can't write " + name);
        }
    }
    // Storages have to be closed before the root, whose own close completes the file with its
    // tables and directory.
    cleanup();
    if (!gsf_output_close(GSF_OUTPUT(root.get())))
        return failed("can't finish the file");
    // The root lets go of the sink here, and the sink is then closed before the vector is moved
    // out, so nothing writes into it afterwards.
    root.reset();
    if (!gsf_output_is_closed(sink.get()))
        gsf_output_close(sink.get());
    const auto size = gsf_output_size(sink.get());
    // The size libgsf counted must be covered by what really reached the vector. The resize below
    // then cuts the vector to that size.
    if (size < 0 || static_cast<std::uint64_t>(size) > bytes.size())
        return failed("no bytes were written");
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

}

namespace {

// Whether `name` begins a directory entry anywhere it could. Entries are 128 bytes, and a sector,
// the header's own included, is a multiple of that at every size the format allows, so a name can
// begin only at such an offset: a Word 97-2003 document of megabytes is then told apart by some
// thousands of comparisons instead of a search of every byte. A header declaring smaller sectors
// is no compound file the library reads, but it is searched whole all the same.
bool names_a_directory_entry(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> name)
{
    constexpr std::size_t kDirectoryEntryBytes = 128;
    constexpr std::size_t kSectorShiftAt = 30;
    constexpr int kSmallestEntryAlignedShift = 7;
    // The sector size is stored as a power of two: a shift of 9 means 512 bytes, and 7 would mean
    // 128, the smallest sector that still keeps entries on 128-byte offsets.
    if (bytes.size() > kSectorShiftAt + 1 &&
        (bytes[kSectorShiftAt] | bytes[kSectorShiftAt + 1] << 8) >= kSmallestEntryAlignedShift) {
        // Starts at 128 because offset 0 holds the file signature. Testing `at` against the size
        // first keeps the subtraction from going below zero.
        for (std::size_t at = kDirectoryEntryBytes; at <= bytes.size() && name.size() <= bytes.size() - at;
             at += kDirectoryEntryBytes)
            if (std::equal(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
                return true;
        return false;
    }
    return std::search(bytes.begin(), bytes.end(), std::boyer_moore_horspool_searcher(name.begin(), name.end())) !=
           bytes.end();
}

enum class DirectoryAnswer { Named, NotNamed, Unknown };

// Whether `name` begins an entry of the directory, by its chain of sectors as the header and the
// allocation table give it: a handful of sectors are read instead of every 128th byte of a file
// of megabytes, whose pages a conversion to text never touches otherwise. Anything the walk does
// not take plainly (a table beyond the header's own slots, a sector outside the file, a chain
// that runs longer than the file) is Unknown, and the caller searches the way that needs no
// table; so only a directory read whole, as the compound-file library reads it, answers NotNamed.
DirectoryAnswer directory_names(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> name)
{
    constexpr std::size_t kHeaderBytes = 512;
    constexpr std::size_t kHeaderFatSlots = 109;
    constexpr std::size_t kDirectoryEntryBytes = 128;
    constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
    // The two sector sizes the format defines (512 bytes in version 3, 4096 in version 4); a
    // header with another is left to the search.
    constexpr unsigned kVersion3Shift = 9;
    constexpr unsigned kVersion4Shift = 12;
    if (bytes.size() < kHeaderBytes)
        return DirectoryAnswer::Unknown;
    // Reads a little-endian 32-bit value without requiring alignment. Callers keep the offset in
    // range: the last header slot, 108, ends at 76 + 4 * 109 = 512, just inside the header.
    const auto u32_at = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    const unsigned shift = static_cast<unsigned>(bytes[30] | bytes[31] << 8);
    if (shift != kVersion3Shift && shift != kVersion4Shift)
        return DirectoryAnswer::Unknown;
    const std::size_t sector_bytes = std::size_t{1} << shift;
    // Sector n begins after n + 1 sectors: the header fills the first. Only whole sectors count.
    if (bytes.size() / sector_bytes < 2)
        return DirectoryAnswer::Unknown;
    const std::uint64_t sectors = bytes.size() / sector_bytes - 1;
    const std::size_t per_fat_sector = sector_bytes / 4;
    // Offset 48 of the header holds the number of the first directory sector. The list of
    // allocation table sectors starts at offset 76.
    std::uint32_t at = u32_at(48);
    for (std::uint64_t steps = 0; at != kEndOfChain; ++steps) {
        // The step limit ends a chain that loops back on itself, as no honest chain visits more
        // sectors than the file has. The bound on `at` keeps the reads below inside whole sectors.
        if (steps >= sectors || at >= sectors)
            return DirectoryAnswer::Unknown;
        const std::size_t start = (static_cast<std::size_t>(at) + 1) << shift;
        for (std::size_t entry = 0; entry < sector_bytes; entry += kDirectoryEntryBytes)
            if (std::equal(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start + entry)))
                return DirectoryAnswer::Named;
        // Finds the table entry naming the next sector. With 512-byte sectors a table sector holds
        // 128 entries, so sector 130 is looked up through header slot 1, at entry 2 of the table
        // sector it names.
        const std::size_t fat_slot = at / per_fat_sector;
        // With 512-byte sectors the 109 slots cover 109 * 128 = 13952 sectors, about 7 MB. A
        // directory sector numbered beyond that leads to the search instead.
        if (fat_slot >= kHeaderFatSlots)
            return DirectoryAnswer::Unknown;
        const std::uint32_t fat_sector = u32_at(76 + 4 * fat_slot);
        if (fat_sector >= sectors)
            return DirectoryAnswer::Unknown;
        at = u32_at(((static_cast<std::size_t>(fat_sector) + 1) << shift) + 4 * (at % per_fat_sector));
    }
    return DirectoryAnswer::NotNamed;
}

}

// Goes from cheap to costly: the signature, then the name in the directory, and the library only
// for files that pass both. The name match alone isn't enough, since it compares a prefix of the
// entry, so both streams are looked up properly at the end.
bool is_encrypted_package(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8 || !std::equal(std::begin(kCompoundFileSignature), std::end(kCompoundFileSignature), bytes.begin()))
        return false;
    // A directory entry keeps its name as plain UTF-16LE, so a file without that text anywhere has
    // no such stream: every Word 97-2003 document is told apart here without loading the
    // compound-file library.
    static constexpr char16_t kPackageStream[] = u"EncryptedPackage";
    // The array size leaves out the terminating zero: 17 units in the literal give 16 characters
    // and 32 bytes. "E" becomes 45 00.
    std::array<std::uint8_t, 2 * (std::size(kPackageStream) - 1)> name{};
    for (std::size_t i = 0; i + 1 < std::size(kPackageStream); ++i) {
        name[2 * i] = static_cast<std::uint8_t>(kPackageStream[i] & 0xFF);
        name[2 * i + 1] = static_cast<std::uint8_t>(kPackageStream[i] >> 8);
    }
    const DirectoryAnswer answer = directory_names(bytes, name);
    // Named goes straight on to the library, and NotNamed ends here. The slower search runs for
    // Unknown alone.
    if (answer == DirectoryAnswer::NotNamed ||
        (answer == DirectoryAnswer::Unknown && !names_a_directory_entry(bytes, name)))
        return false;
    auto file = open_compound_file(bytes, true);
    if (!file)
        return false;
    for (const char* stream : {"EncryptionInfo", "EncryptedPackage"}) {
        GPtr<GsfInput> child(gsf_infile_child_by_name(file->root.get(), stream));
        if (!child)
            return false;
    }
    return true;
}

[[nodiscard]] Result<SecretBytes> decrypt_package(std::span<const std::uint8_t> bytes, std::optional<std::string_view> password)
{
    return decrypt_package(bytes, password, kMaxSpinCount);
}

Result<SecretBytes> decrypt_package(std::span<const std::uint8_t> bytes, std::optional<std::string_view> password,
                                    std::uint32_t max_spin_count)
{
    // A caller can lower the limit but not raise it. agile_password_hash caps its count at the
    // same constant, so a count above it would be hashed with fewer spins than the file asks for.
    max_spin_count = std::min(max_spin_count, kMaxSpinCount);
    const CompoundFile file = TRY(open_compound_file(bytes, false));
    const std::vector<std::uint8_t> info = TRY(read_cfb_stream(file, "/EncryptionInfo", kMaxEncryptionInfoBytes));
    // A stream can't be larger than the file holding it, so the file's own size serves as the
    // limit.
    const std::vector<std::uint8_t> stream = TRY(read_cfb_stream(file, "/EncryptedPackage", bytes.size()));
    TRY(check_version(info));
    // The XML starts after 8 bytes, of which check_version has read the first four. A shorter
    // stream gives an empty descriptor, since subspan may not start past the end.
    const auto descriptor = info.size() > 8 ? std::span<const std::uint8_t>(info).subspan(8)
                                            : std::span<const std::uint8_t>();
    const XmlNode root = TRY(parse_xml(descriptor));
    if (root.local_name() != "encryption")
        return tl::make_unexpected(crypt_error("EncryptionInfo has no <encryption> element"));
    const XmlNode* key_data = child_by_local_name(root, "keyData");
    if (!key_data)
        return tl::make_unexpected(crypt_error("EncryptionInfo has no keyData"));
    const KeyParams data = TRY(read_key_params(*key_data));
    std::optional<Integrity> integrity;
    if (const XmlNode* element = child_by_local_name(root, "dataIntegrity")) {
        integrity.emplace();
        integrity->key = TRY(attr_base64(*element, "encryptedHmacKey"));
        integrity->value = TRY(attr_base64(*element, "encryptedHmacValue"));
    }
    const PasswordKey key = TRY(read_password_key(root, max_spin_count));
    // Asked for only after the descriptor has been read in full, so a file that couldn't be opened
    // with any password reports that problem and not a missing password.
    if (!password)
        return tl::make_unexpected(DocxError::password_required());
    const SecretBytes package_key = TRY(unlock_package_key(key, data, *password));
    // The comparison comes before decryption, so damaged ciphertext is reported as damage and no
    // plaintext is made from it.
    if (integrity)
        TRY(check_integrity(*integrity, data, package_key, stream));
    return decrypt_segments(data, package_key, stream);
}

// Writes a byte length, the UTF-16LE text and zeros up to a multiple of 4.
// "StrongEncryptionTransform" has 25 characters: length 50, then 50 bytes, then 2 zeros. The
// length leaves the padding out. Padding is measured on the whole buffer, so the string should
// start at a multiple of 4.
void push_unicode_lp_p4(std::vector<std::uint8_t>& buffer, std::string_view text)
{
    const SecretBytes utf16 = utf16le_secret(text);
    push_u32(buffer, static_cast<std::uint32_t>(utf16.size()));
    buffer.insert(buffer.end(), utf16.span().begin(), utf16.span().end());
    while (buffer.size() % 4 != 0)
        buffer.push_back(0);
}

std::vector<std::uint8_t> data_space_version_stream()
{
    std::vector<std::uint8_t> out;
    push_unicode_lp_p4(out, "Microsoft.Container.DataSpaces");
    for (int i = 0; i < 3; ++i)
        push_u32(out, 1);  // major 1, minor 0 as two 16-bit halves
    return out;
}

std::vector<std::uint8_t> data_space_map_stream()
{
    // Built separately because its length goes in front of it.
    std::vector<std::uint8_t> entry;
    push_u32(entry, 1);  // reference components
    push_u32(entry, 0);  // a stream
    push_unicode_lp_p4(entry, "EncryptedPackage");
    push_unicode_lp_p4(entry, "StrongEncryptionDataSpace");
    std::vector<std::uint8_t> out;
    push_u32(out, 8);
    push_u32(out, 1);
    // The length counts its own 4 bytes. The entry here is 4 + 4 + 36 + 56 = 100 bytes, so 104 is
    // written.
    push_u32(out, static_cast<std::uint32_t>(entry.size() + 4));
    out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

std::vector<std::uint8_t> data_space_definition_stream()
{
    std::vector<std::uint8_t> out;
    push_u32(out, 8);
    push_u32(out, 1);
    push_unicode_lp_p4(out, "StrongEncryptionTransform");
    return out;
}

std::vector<std::uint8_t> transform_info_stream()
{
    std::vector<std::uint8_t> id;
    push_unicode_lp_p4(id, "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
    std::vector<std::uint8_t> out;
    // Covers this length field, the number after it and the padded identifier, but not the name
    // that follows: the identifier takes 4 + 76 = 80 bytes, which makes 88.
    push_u32(out, static_cast<std::uint32_t>(8 + id.size()));
    push_u32(out, 1);
    out.insert(out.end(), id.begin(), id.end());
    push_unicode_lp_p4(out, "Microsoft.Container.EncryptionTransform");
    for (int i = 0; i < 3; ++i)
        push_u32(out, 1);
    push_u32(out, 0);   // empty encryption name
    push_u32(out, 16);  // block size
    push_u32(out, 0);   // cipher mode
    push_u32(out, 4);   // reserved
    return out;
}

// Rounds up to whole AES blocks with zeros: 20 bytes become 32, while 16 stay 16 and nothing stays
// nothing. The padding leaves no mark of where the data ended, so the reader has to know the real
// length from elsewhere. Reserving first lets extend stay within the capacity.
SecretBytes zero_pad_to_block(std::span<const std::uint8_t> bytes)
{
    SecretBytes out;
    const std::size_t padded = (bytes.size() + 15) / 16 * 16;
    out.reserve(padded);
    out.append(bytes);
    out.extend(padded - bytes.size());
    return out;
}

// Makes the whole protected file from the package bytes and a password. The package is encrypted
// with a random key, and the password protects only that key and its verifier. Every key and salt
// is drawn anew on each call, so encrypting the same package twice gives different files.
[[nodiscard]] Result<std::vector<std::uint8_t>> encrypt_package(std::span<const std::uint8_t> package, std::string_view password,
                                                  std::uint32_t spin_count)
{
    if (password.empty())
        return tl::make_unexpected(crypt_error("the password is empty"));
    // Counts characters, not bytes, so a password in a script that takes several UTF-8 bytes per
    // character gets the same limit.
    if (base::utf8::scalar_count(password) > kMaxPasswordChars)
        return tl::make_unexpected(crypt_error("passwords are at most " + std::to_string(kMaxPasswordChars) + " characters"));
    // This capped value is used both for the hash and for the spinCount attribute. If the two
    // differed, the right password would not verify on opening.
    const std::uint32_t spin = std::min(spin_count, kMaxSpinCount);
    const SecretBytes data_salt = TRY(random_bytes(16));
    const SecretBytes key_salt = TRY(random_bytes(16));
    const SecretBytes package_key = TRY(random_bytes(32));
    const SecretBytes verifier_input = TRY(random_bytes(16));
    // 64 bytes is the SHA-512 digest size, so check_integrity uses the key whole when the file is
    // read back.
    const SecretBytes hmac_key = TRY(random_bytes(64));

    // The segment index is a 32-bit number, so more segments would repeat earlier IVs.
    if ((package.size() + kPackageSegmentBytes - 1) / kPackageSegmentBytes > kMaxSegments)
        return tl::make_unexpected(crypt_error("the document is too large to encrypt"));
    auto cipher = TRY(AesCbcSegments::create(AesCbcSegments::Direction::Encrypt, package_key));
    // The package is encrypted a segment at a time straight into the compound file, the HMAC taken
    // over the same pieces on the way: no second copy of the ciphertext is ever held. The HMAC
    // goes into EncryptionInfo, so that stream is made after this one.
    HmacStream hmac(HashKind::Sha512, hmac_key);
    const auto encrypt_package_stream = [&](const StreamWriter& write) -> Result<void> {
        std::vector<std::uint8_t> piece;
        piece.reserve(kPackageSegmentBytes);
        // The length before padding goes first, unencrypted but covered by the HMAC.
        // decrypt_segments uses it to cut the zeros off the last segment.
        push_u64(piece, package.size());
        hmac.update(piece);
        // Success is returned after a refused write because write_compound_file remembers the
        // refusal and reports it itself.
        if (!write(piece))
            return {};
        std::uint32_t index = 0;
        for (std::size_t at = 0; at < package.size(); at += kPackageSegmentBytes, ++index) {
            const auto segment = package.subspan(at, std::min(kPackageSegmentBytes, package.size() - at));
            const auto counter = u32le(index);
            const SecretBytes iv =
                derive_agile_iv(HashKind::Sha512, data_salt, std::span<const std::uint8_t>(counter), 16);
            // Clearing keeps the capacity, so one buffer serves all segments. encrypt_append adds
            // to the end and would otherwise repeat the previous segment.
            piece.clear();
            // Whole blocks are encrypted straight from the caller's bytes; the padded copy is made
            // only for a segment that doesn't end on a block.
            if (segment.size() % 16 == 0) {
                TRY(cipher.encrypt_append(iv, segment, piece));
            } else {
                const SecretBytes padded = zero_pad_to_block(segment);
                TRY(cipher.encrypt_append(iv, padded, piece));
            }
            // The HMAC takes exactly the bytes that are written, in the same order, because the
            // reader computes it over the stored stream.
            hmac.update(piece);
            if (!write(piece))
                return {};
        }
        return {};
    };

    // The counterpart of read_password_key and unlock_package_key. It has to run once and after
    // the package stream, because it finishes the shared HMAC.
    const auto encryption_info_stream = [&](const StreamWriter& write) -> Result<void> {
        const SecretBytes hash = agile_password_hash(HashKind::Sha512, key_salt, password, spin);
        const SecretBytes iv_k = derive_agile_iv(HashKind::Sha512, key_salt, std::nullopt, 16);
        // Encrypts one value under its own key, derived from the password hash and the block key.
        // The reader must use the same block key for the same attribute.
        const auto encrypt_with = [&](std::span<const std::uint8_t> block_key, std::span<const std::uint8_t> value) {
            const SecretBytes key = derive_agile_key(HashKind::Sha512, hash, block_key, 32);
            return aes_cbc_encrypt(key, iv_k, zero_pad_to_block(value));
        };
        const SecretBytes enc_verifier_input = TRY(encrypt_with(kVerifierInputBlockKey, verifier_input));
        // The digest covers all 16 verifier bytes, matching the saltSize of 16 that tells the
        // reader how many to hash.
        const SecretBytes enc_verifier_value =
            TRY(encrypt_with(kVerifierValueBlockKey, hash_parts(HashKind::Sha512, {verifier_input.span()})));
        const SecretBytes enc_key_value = TRY(encrypt_with(kKeyValueBlockKey, package_key));
        // The two integrity values are encrypted with the package key and the keyData salt, not
        // with the password's, so they can be checked only after the package key has been
        // unwrapped.
        const SecretBytes iv_hmac_key =
            derive_agile_iv(HashKind::Sha512, data_salt, std::span<const std::uint8_t>(kHmacKeyBlockKey), 16);
        const SecretBytes enc_hmac_key = TRY(aes_cbc_encrypt(package_key, iv_hmac_key, zero_pad_to_block(hmac_key)));
        const SecretBytes hmac_value = hmac.finish();
        const SecretBytes iv_hmac_value =
            derive_agile_iv(HashKind::Sha512, data_salt, std::span<const std::uint8_t>(kHmacValueBlockKey), 16);
        const SecretBytes enc_hmac_value =
            TRY(aes_cbc_encrypt(package_key, iv_hmac_value, zero_pad_to_block(hmac_value)));

        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        xml += "<encryption xmlns=\"" + std::string(kEncryptionNamespace) + "\" xmlns:p=\"" +
               std::string(kPasswordNamespace) + "\">";
        xml += "<keyData " + key_param_attrs(base::base64_encode(data_salt)) + "/>";
        xml += "<dataIntegrity encryptedHmacKey=\"" + base::base64_encode(enc_hmac_key) + "\" encryptedHmacValue=\"" +
               base::base64_encode(enc_hmac_value) + "\"/>";
        xml += "<keyEncryptors><keyEncryptor uri=\"" + std::string(kPasswordNamespace) + "\">";
        xml += "<p:encryptedKey spinCount=\"" + std::to_string(spin) + "\" " +
               key_param_attrs(base::base64_encode(key_salt)) + " encryptedVerifierHashInput=\"" +
               base::base64_encode(enc_verifier_input) + "\" encryptedVerifierHashValue=\"" +
               base::base64_encode(enc_verifier_value) + "\" encryptedKeyValue=\"" +
               base::base64_encode(enc_key_value) + "\"/>";
        xml += "</keyEncryptor></keyEncryptors></encryption>";
        // The first four bytes give version 4.4, as check_version expects it, and the XML follows
        // after the eighth, where decrypt_package starts parsing.
        std::vector<std::uint8_t> info = {0x04, 0x00, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00};
        info.insert(info.end(), xml.begin(), xml.end());
        write(info);
        return {};
    };

    // Kept in named variables because the list below stores only views of them.
    const auto version = data_space_version_stream();
    const auto map = data_space_map_stream();
    const auto definition = data_space_definition_stream();
    const auto transform = transform_info_stream();
    // The order matters for the last two: the descriptor needs the HMAC of the finished package
    // stream. The literals are split after \x06 because a hexadecimal escape takes in every hex
    // digit that follows, and the "Da" of "DataSpaces" would become part of it.
    const WrittenStream streams[] = {
        {"/\x06" "DataSpaces/Version", version},
        {"/\x06" "DataSpaces/DataSpaceMap", map},
        {"/\x06" "DataSpaces/DataSpaceInfo/StrongEncryptionDataSpace", definition},
        {"/\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06" "Primary", transform},
        {"/EncryptedPackage", {}, encrypt_package_stream},
        {"/EncryptionInfo", {}, encryption_info_stream},
    };
    // The package rounded up to sectors, with room for the allocation tables (4 bytes a sector),
    // the directory and the small streams.
    const std::size_t sectors = package.size() / 512 + 2;
    return write_compound_file(streams, 512 * sectors + 4 * sectors + 64 * 1024);
}

}
