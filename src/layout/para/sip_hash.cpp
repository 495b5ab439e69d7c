/*
 * Hashes a byte stream that may arrive in pieces of any size. Bytes gather in a tail word, each
 * full word is mixed into the four state words with one round, and finishing mixes in the
 * remainder and the length, followed by three more rounds.
 */
#include "layout/para/sip_hash.h"

namespace calvera::layout {

namespace {

// b must stay within 1 to 63, since a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
};

}

// The initialisation constants of the reference implementation ("somepseudorandomlygeneratedbytes")
// XORed with the keys, which are zero here.
SipHasher13::SipHasher13()
    : m_v0(0x736f6d6570736575ULL), m_v1(0x646f72616e646f6dULL), m_v2(0x6c7967656e657261ULL),
      m_v3(0x7465646279746573ULL)
{
}

void SipHasher13::compress(std::uint64_t block)
{
    State s{m_v0, m_v1, m_v2, m_v3};
    s.v3 ^= block;
    s.round();
    s.v0 ^= block;
    m_v0 = s.v0;
    m_v1 = s.v1;
    m_v2 = s.v2;
    m_v3 = s.v3;
}

void SipHasher13::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_length += size;
    for (std::size_t i = 0; i < size; ++i) {
        m_tail |= static_cast<std::uint64_t>(bytes[i]) << (8 * m_tail_len);
        // The tail holds at most 7 bytes between calls, so how the input is divided among writes
        // does not change the digest.
        if (++m_tail_len == 8) {
            compress(m_tail);
            m_tail = 0;
            m_tail_len = 0;
        }
    }
}

std::uint64_t SipHasher13::finish() const
{
    // Works on a copy, so writing may continue after a digest is taken.
    State s{m_v0, m_v1, m_v2, m_v3};
    // The top byte is free for the length modulo 256: after 10 bytes, the tail holds 2 and the top
    // byte is 10.
    const std::uint64_t last = m_tail | ((m_length & 0xFF) << 56);
    s.v3 ^= last;
    s.round();
    s.v0 ^= last;
    s.v2 ^= 0xFF;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}
