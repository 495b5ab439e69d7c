#pragma once

// Metafiles built record by record, so each test shows the bytes it plays.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace calvera::metafile::test {

struct Bytes {
    std::vector<std::uint8_t> b;

    Bytes& u8(std::uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
    Bytes& i16(std::int16_t v) { return u16(std::uint16_t(v)); }
    Bytes& u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
    Bytes& i32(std::int32_t v) { return u32(std::uint32_t(v)); }
    Bytes& f32(float v)
    {
        std::uint32_t u = 0;
        static_assert(sizeof u == sizeof v);
        __builtin_memcpy(&u, &v, 4);
        return u32(u);
    }
    Bytes& i32s(std::initializer_list<std::int32_t> vs)
    {
        for (auto v : vs)
            i32(v);
        return *this;
    }
    Bytes& i16s(std::initializer_list<std::int16_t> vs)
    {
        for (auto v : vs)
            i16(v);
        return *this;
    }
    Bytes& bytes(const std::vector<std::uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    std::size_t size() const { return b.size(); }
};

struct EmfHeader {
    std::int32_t bounds[4] = {0, 0, 100, 100};
    std::int32_t frame[4] = {0, 0, 2540, 2540};   // 0.01 mm
    std::int32_t device[2] = {1000, 1000};        // pixels
    std::int32_t device_mm[2] = {254, 254};       // so 100 pixels to the inch
    std::uint32_t header_size = 88;
};

// An EMF: the header record, the records given (type, then the fields after the size), and EOF.
class Emf {
public:
    explicit Emf(EmfHeader h = {})
    {
        m_out.u32(1).u32(h.header_size);
        for (int v : h.bounds)
            m_out.i32(v);
        for (int v : h.frame)
            m_out.i32(v);
        m_out.u32(0x464D4520).u32(0x10000).u32(0).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0);
        m_out.i32(h.device[0]).i32(h.device[1]).i32(h.device_mm[0]).i32(h.device_mm[1]);
    }

    // The record's body, after type and size; padded to four bytes.
    Emf& record(std::uint32_t type, Bytes body)
    {
        while (body.size() % 4)
            body.u8(0);
        m_out.u32(type).u32(std::uint32_t(body.size() + 8)).bytes(body.b);
        ++m_records;
        return *this;
    }
    // A record whose size field is what the test says, however long the body.
    Emf& raw(std::uint32_t type, std::uint32_t size, Bytes body)
    {
        m_out.u32(type).u32(size).bytes(body.b);
        return *this;
    }
    std::vector<std::uint8_t> finish()
    {
        std::vector<std::uint8_t> out = m_out.b;
        Bytes eof;
        eof.u32(14).u32(20).u32(0).u32(0).u32(20);
        out.insert(out.end(), eof.b.begin(), eof.b.end());
        return out;
    }
    std::vector<std::uint8_t> without_eof() const { return m_out.b; }

private:
    Bytes m_out;
    int m_records = 0;
};

// A WMF with or without the placeable header. Record bodies are the parameter words.
class Wmf {
public:
    Wmf() { standard(); }
    Wmf(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b, std::uint16_t per_inch)
    {
        m_out.u32(0x9AC6CDD7).u16(0).i16(l).i16(t).i16(r).i16(b).u16(per_inch).u32(0).u16(0);
        standard();
    }
    Wmf& record(std::uint16_t function, Bytes params)
    {
        if (params.size() % 2)
            params.u8(0);
        m_out.u32(std::uint32_t(3 + params.size() / 2)).u16(function).bytes(params.b);
        return *this;
    }
    Wmf& raw(std::uint32_t words, std::uint16_t function, Bytes params)
    {
        m_out.u32(words).u16(function).bytes(params.b);
        return *this;
    }
    std::vector<std::uint8_t> finish() const
    {
        Bytes out = m_out;
        out.u32(3).u16(0);
        return out.b;
    }

private:
    void standard() { m_out.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0); }
    Bytes m_out;
};

// A packed bitmap: 40-byte header, colour table, rows as given (already padded).
inline Bytes dib(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression,
                 const std::vector<std::uint32_t>& table, const std::vector<std::uint8_t>& rows,
                 std::uint32_t used = 0)
{
    Bytes out;
    out.u32(40).i32(w).i32(h).u16(1).u16(bits).u32(compression).u32(std::uint32_t(rows.size())).i32(2835).i32(2835);
    out.u32(used).u32(0);
    for (auto c : table)
        out.u32(c);
    out.bytes(rows);
    return out;
}

}
