// The DBF engine's strings: a run of bytes with a length, not NUL-terminated
// (a field's text fills its whole width). Fields (Field4) are strings of a
// fixed length over their record's bytes; Str4large is a working string of up
// to 255 bytes whose length can be set.
#pragma once

#include <cstddef>

class Str4 {
public:
    virtual ~Str4() = default;

    virtual size_t len() const = 0;
    virtual char* ptr() = 0;
    virtual const char* ptr() const = 0;

    // Changes the length; a string that cannot hold `newLength` keeps or
    // takes the length it can hold and returns -1, else 0. Fixed-length
    // strings (fields) refuse any change.
    virtual int setLen(size_t newLength);

    // Fills every byte of the string with `ch`.
    void set(int ch);

    // The byte at `index`; `index` must be below len().
    char& operator[](size_t index) { return ptr()[index]; }
    char operator[](size_t index) const { return ptr()[index]; }

    // Copies `from` into this string: a string of settable length takes
    // from's length first (as far as it can hold); then from's bytes are
    // copied, cut to this string's length or padded with blanks up to it.
    void assign(const Str4& from);

protected:
    Str4() = default;
    Str4(const Str4&) = default;
    Str4& operator=(const Str4&) = default;
};

class Str4large : public Str4 {
public:
    static constexpr size_t kMaxLength = 255;

    Str4large() = default;

    size_t len() const override { return m_length; }
    char* ptr() override { return m_bytes; }
    const char* ptr() const override { return m_bytes; }
    int setLen(size_t newLength) override;

private:
    size_t m_length = 0;
    char m_bytes[kMaxLength] = {};
};
