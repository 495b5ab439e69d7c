/*
 * Turns bytes into Base64 text and back; the encoder reads the alphabet table and both decoders
 * share one reverse lookup. The strict decoder settles the padding from the length first, then
 * gathers four characters into each 24-bit group. The lenient one keeps a running bit count
 * instead and emits a byte as soon as eight bits are ready.
 */
#include "base/base64.h"

namespace calvera::base {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One byte left over gives two characters and "==", two bytes give three and "=". The bits no
    // byte fills stay zero, as the strict decoder demands.
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2)
            group |= std::uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text, Base64Padding padding)
{
    std::size_t pad = 0;
    if (text.size() % 4 == 0) {
        // Counts at most two "="; a third stays among the data characters, where value_of rejects
        // it.
        if (!text.empty() && text.back() == '=')
            pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    } else {
        // Unpadded text stops one or two characters into its last group; one alone holds no byte.
        if (padding != Base64Padding::Optional || text.size() % 4 == 1)
            return std::nullopt;
        pad = 4 - text.size() % 4;
    }
    // Text of an uneven length is all data, so a half-padded "QQ=" fails at its "=".
    const std::size_t data_chars = text.size() % 4 == 0 ? text.size() - pad : text.size();
    std::vector<std::uint8_t> out;
    out.reserve((data_chars * 3) / 4);
    std::uint32_t group = 0;
    std::size_t in_group = 0;
    for (std::size_t i = 0; i < data_chars; ++i) {
        const int v = value_of(text[i]);
        if (v < 0)
            return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++in_group == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            in_group = 0;
        }
    }
    // Two characters hold 12 bits for one byte, so the low 4 must be zero: "QQ" is 0x410 and gives
    // 0x41, while "QR" is 0x411 and is refused.
    if (in_group == 2) {
        if ((group & 0x0F) != 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (in_group == 3) {
        if ((group & 0x03) != 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    } else if (in_group != 0) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode_lenient(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
            continue;
        if (c == '=')
            break;
        // The URL-safe alphabet's two letters stand for the standard ones.
        const int value = value_of(c == '-' ? '+' : c == '_' ? '/' : c);
        if (value < 0)
            return std::nullopt;
        // Bits already emitted move up and finally out of the top; at most 12 low bits are still
        // unread here.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
        }
    }
    // Fewer than eight leftover bits are dropped unchecked, so "QR" gives 0x41 here just as "QQ"
    // does.
    return out;
}

}
