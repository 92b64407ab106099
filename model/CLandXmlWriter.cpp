#include "model/CLandXmlWriter.h"

#include "foundation/LoadStr.h"
#include "platform/base/FileIo.h"
#include "platform/base/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// UTF-8 of a code point of the basic plane (every Windows-1252 character
// lies there); answers the number of bytes.
size_t EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

} // namespace

CLandXmlWriter::CLandXmlWriter(const CString& path)
    : m_path(path)
{
    Grow(1 << 16);
}

void CLandXmlWriter::Grow(size_t more)
{
    if (!m_path.IsEmpty() && m_size >= kPassOnSize) {
        PassOn();
        if (m_capacity - m_size >= more)
            return;
    }
    size_t capacity = m_capacity == 0 ? 1 << 16 : m_capacity * 2;
    while (capacity - m_size < more)
        capacity *= 2;
    auto* data = static_cast<char*>(std::realloc(m_data.get(), capacity));
    if (data == nullptr)
        throw std::bad_alloc();
    (void)m_data.release(); // realloc has taken the old block over
    m_data.reset(data);
    m_capacity = capacity;
}

void CLandXmlWriter::PassOn()
{
    // After a failure the rest is dropped: Close reports the save failed.
    if (!m_fileFailed && !m_file.IsOpen() && !m_file.Open(m_path))
        m_fileFailed = true;
    if (!m_fileFailed && !m_file.Append(GetContent()))
        m_fileFailed = true;
    m_size = 0;
}

CLandXmlWriter::~CLandXmlWriter()
{
    Close();
}

void CLandXmlWriter::AppendCp1252(std::string_view text)
{
    // Markup and most values are ASCII: find the first byte above 0x7F
    // eight bytes at a time and copy everything before it whole.
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            p += 8;
        }
        while (p < end && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        Append(run, static_cast<size_t>(p - run));
        if (p < end) {
            char utf8[3];
            Append(utf8, EncodeUtf8(Cp1252ToCodePoint(static_cast<unsigned char>(*p)), utf8));
            ++p;
        }
    }
}

namespace {

// What a value's byte becomes: null for a byte written as it is (after the
// code page conversion for bytes above 0x7F).
const char* ValueReplacement(unsigned char ch)
{
    switch (ch) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        return ch < 0x20 ? "?" : nullptr;
    }
}

// Bytes a value cannot take over unchanged: special, control or non-ASCII.
const std::array<bool, 256> kNeedsCare = [] {
    std::array<bool, 256> table {};
    for (int ch = 0; ch < 256; ++ch)
        table[static_cast<size_t>(ch)]
            = ch >= 0x80 || ValueReplacement(static_cast<unsigned char>(ch)) != nullptr;
    return table;
}();

} // namespace

namespace {

// Whether any of the eight bytes of `word` needs care in a value: a byte
// above 0x7F, a control character, '"', '&', '<' or '>'. Each test is
// the usual exact test for a zero (or small) byte in a word.
bool AnyNeedsCare(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    uint64_t below20 = (word - 0x20 * kOnes) & ~word & kHigh;
    return ((word & kHigh) | below20 | hasZero(word ^ ('"' * kOnes)) | hasZero(word ^ ('&' * kOnes))
               | hasZero(word ^ ('<' * kOnes)) | hasZero(word ^ ('>' * kOnes)))
        != 0;
}

} // namespace

char* CLandXmlWriter::PutValue(char* out, std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    // Most values need no care at all: they go over eight bytes at a time
    // up to the first word that does.
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (AnyNeedsCare(word))
            break;
        std::memcpy(out, &word, 8);
        p += 8;
        out += 8;
    }
    for (; p < end; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        char32_t keptApart = 0;
        size_t escape = 0;
        if (!kNeedsCare[byte]) {
            *out++ = *p;
        } else if (byte == '&' && (escape = KeptApartEscapeLength(std::string_view(p, end - p), keptApart)) != 0) {
            // A character the reader kept apart goes back as it came: the
            // escape is at least as long as its UTF-8.
            std::string utf8;
            AppendUtf8(utf8, keptApart);
            std::memcpy(out, utf8.data(), utf8.size());
            out += utf8.size();
            p += escape - 1;
        } else if (const char* replacement = ValueReplacement(byte)) {
            size_t length = std::strlen(replacement);
            std::memcpy(out, replacement, length);
            out += length;
        } else {
            out += EncodeUtf8(Cp1252ToCodePoint(byte), out);
        }
    }
    return out;
}

int CLandXmlWriter::WriteValue(std::string_view text)
{
    char* out = Reserve(text.size() * kMaxEscapedBytes);
    if (out == nullptr)
        return 0;
    Commit(PutValue(out, text));
    return 1;
}

int CLandXmlWriter::WriteAttributeConverted(std::string_view name, std::string_view value)
{
    Write(" ");
    Write(name);
    Write("=\"");
    WriteValue(value);
    return Write("\"");
}

int CLandXmlWriter::Close()
{
    if (!m_open)
        return m_result;
    m_open = false;
    // An empty path names no file.
    if (m_path.IsEmpty())
        m_result = 0;
    else if (!m_file.IsOpen() && !m_fileFailed)
        m_result = WriteFileAtomic(m_path, GetContent()) ? 1 : 0;
    else
        m_result = !m_fileFailed && m_file.Append(GetContent()) && m_file.Commit() ? 1 : 0;
    m_file.Abandon();
    return m_result;
}

const CString& CLandXmlWriter::GetNoDescText()
{
    if (!m_haveNoDesc) {
        m_noDesc = LoadStr(22087, "No Desc");
        m_haveNoDesc = true;
    }
    return m_noDesc;
}
