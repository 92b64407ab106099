#include "records/CRawFileReader.h"

#include "foundation/Blowfish.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Large enough for many records per read and always for one whole unit.
constexpr int kWindowSize = 64 * 1024;

// A byte a record may hold: text (Windows-1252 included) or a tab.
inline bool IsTextByte(unsigned char c)
{
    return c >= 0x20 || c == '\t';
}

// True when every byte is a text byte. Eight bytes at a time: a word with
// no byte below 0x20 is text at once; only a word that has one (a tab, or
// a control character) is looked at byte by byte.
bool IsText(const unsigned char* p, size_t count)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if (((word - kOnes * 0x20) & ~word & kHighs) != 0) {
            for (size_t j = i; j < i + 8; ++j)
                if (!IsTextByte(p[j]))
                    return false;
        }
    }
    for (; i < count; ++i)
        if (!IsTextByte(p[i]))
            return false;
    return true;
}

} // namespace

CRawFileReader::CRawFileReader()
    : m_buffer(kWindowSize)
{
}

CRawFileReader::~CRawFileReader() = default;

void CRawFileReader::Attach(int fd, bool enciphered, const CBlowfish* cipher)
{
    m_fd = fd;
    m_enciphered = enciphered;
    m_cipher = cipher;
    m_position = 0;
    m_bufferStart = 0;
    m_bufferLength = 0;
    m_damagedCount = 0;
    m_firstDamagedPosition = -1;
    m_readError = false;
}

void CRawFileReader::Detach()
{
    Attach(-1, false, nullptr);
}

void CRawFileReader::Seek(int64_t position)
{
    m_position = position < 0 ? 0 : position;
}

const unsigned char* CRawFileReader::Peek(int64_t position, int count, int* available)
{
    int64_t end = m_bufferStart + m_bufferLength;
    if (position < m_bufferStart || position + count > end) {
        // Reload from the position: the file may also have grown since the
        // buffer was filled up to its end.
        m_bufferStart = position;
        m_bufferLength = 0;
        while (m_bufferLength < kWindowSize) {
            ssize_t n = ::pread(m_fd, m_buffer.data() + m_bufferLength,
                static_cast<size_t>(kWindowSize - m_bufferLength), position + m_bufferLength);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                m_readError = true;
                break;
            }
            if (n == 0)
                break;
            m_bufferLength += static_cast<int>(n);
        }
    }
    int offset = static_cast<int>(position - m_bufferStart);
    int left = m_bufferLength - offset;
    *available = left < count ? (left < 0 ? 0 : left) : count;
    return m_buffer.data() + offset;
}

bool CRawFileReader::Next(char* buffer, int* flags, int* length, std::string* line)
{
    int scratch = 0;
    if (length == nullptr)
        length = &scratch;
    *flags = kRecordSound;
    *length = 0;
    buffer[0] = '\0';
    if (line != nullptr)
        line->clear();
    if (m_fd < 0)
        return false;
    if (!m_enciphered)
        return NextPlain(buffer, flags, length, line);
    if (!NextEnciphered(buffer, flags, length))
        return false;
    if (line != nullptr)
        line->assign(buffer, static_cast<size_t>(*length));
    return true;
}

bool CRawFileReader::NextPlain(char* buffer, int* flags, int* length, std::string* line)
{
    // A record's text is at most a record, a CR and a LF.
    const int window = kMaxRecordLength + 2;
    int available = 0;
    const unsigned char* p = Peek(m_position, window, &available);
    if (available == 0)
        return false;

    int content; // characters of the record
    int consumed; // bytes of the file
    bool lineEnded = false;
    const void* feed = std::memchr(p, '\n', static_cast<size_t>(available));
    if (feed != nullptr) {
        int length = static_cast<int>(static_cast<const unsigned char*>(feed) - p);
        content = length > 0 && p[length - 1] == '\r' ? length - 1 : length;
        if (content <= kMaxRecordLength) {
            consumed = length + 1;
            lineEnded = true;
        } else {
            content = kMaxRecordLength;
            consumed = content;
        }
    } else if (available < window) {
        // The last line of the file, without a line end.
        content = available > kMaxRecordLength ? kMaxRecordLength : available;
        consumed = content;
        lineEnded = content == available;
    } else {
        content = kMaxRecordLength;
        consumed = content;
    }

    size_t count = content > 0 ? static_cast<size_t>(content) : 0;
    bool text = IsText(p, count);
    // memmove: an inlined bounded copy becomes a slow string instruction.
    std::memmove(buffer, p, count);
    int n = content;
    if (feed != nullptr && lineEnded)
        buffer[n++] = '\n';
    buffer[n] = '\0';
    *length = n;
    m_position += consumed;
    if (line != nullptr)
        line->assign(buffer, static_cast<size_t>(n));

    if (!lineEnded) {
        // The rest of a long line belongs to this record, never to a next.
        *flags |= kRecordOverlong;
        if (!ReadRestOfLine(line))
            text = false;
    }
    if (!text)
        *flags |= kRecordUnreadable;
    return true;
}

bool CRawFileReader::ReadRestOfLine(std::string* line)
{
    bool text = true;
    // A CR closing the bytes looked at so far: the line end when a LF
    // follows it, else a byte of the line.
    bool heldReturn = false;
    for (;;) {
        int available = 0;
        const unsigned char* p = Peek(m_position, kWindowSize, &available);
        if (available == 0)
            break;
        const void* feed = std::memchr(p, '\n', static_cast<size_t>(available));
        const int n = feed != nullptr ? static_cast<int>(static_cast<const unsigned char*>(feed) - p) : available;
        m_position += feed != nullptr ? n + 1 : n;
        if (heldReturn && !(feed != nullptr && n == 0)) {
            text = false;
            if (line != nullptr)
                line->push_back('\r');
        }
        heldReturn = false;
        int content = n;
        if (content > 0 && p[content - 1] == '\r') {
            --content;
            heldReturn = feed == nullptr;
        }
        if (!IsText(p, static_cast<size_t>(content)))
            text = false;
        if (line != nullptr)
            line->append(reinterpret_cast<const char*>(p), static_cast<size_t>(content));
        if (feed != nullptr) {
            if (line != nullptr)
                line->push_back('\n');
            return text;
        }
    }
    if (heldReturn) {
        text = false;
        if (line != nullptr)
            line->push_back('\r');
    }
    return text;
}

bool CRawFileReader::IsRecordBlock(const unsigned char* block, int length, int* textLength)
{
    if (!IsSoundLength(length))
        return false;
    const void* zero = std::memchr(block, 0, static_cast<size_t>(length));
    int n;
    if (zero != nullptr) {
        // A text whose length is a multiple of 8: its zero byte and seven
        // filler bytes close the block.
        n = static_cast<int>(static_cast<const unsigned char*>(zero) - block);
        if (n != length - 8)
            return false;
    } else {
        n = length;
        while (n > 0 && block[n - 1] == '~')
            --n;
        if (n == length)
            return false;
    }
    if (!IsText(block, static_cast<size_t>(n)))
        return false;
    *textLength = n;
    return true;
}

bool CRawFileReader::TryUnit(int64_t position, char* buffer, int* unitLength, bool* whole, int* textLength)
{
    *whole = false;
    int available = 0;
    const unsigned char* p = Peek(position, 2, &available);
    if (available < 2)
        return false;
    int length = p[0] | (p[1] << 8);
    *unitLength = length;
    if (!IsSoundLength(length) || m_cipher == nullptr)
        return false;
    p = Peek(position, 2 + length, &available);
    if (available < 2 + length)
        return false;
    *whole = true;
    unsigned char block[kMaxBlockLength];
    std::memcpy(block, p + 2, static_cast<size_t>(length));
    m_cipher->Decrypt(block, static_cast<size_t>(length), CBlowfish::ECB);
    int n = 0;
    if (!IsRecordBlock(block, length, &n))
        return false;
    std::memcpy(buffer, block, static_cast<size_t>(n));
    buffer[n] = '\0';
    *textLength = n;
    return true;
}

bool CRawFileReader::SoundLengthAt(int64_t position)
{
    int available = 0;
    const unsigned char* p = Peek(position, 2, &available);
    if (available == 0)
        return true;
    if (available < 2)
        return false;
    return IsSoundLength(p[0] | (p[1] << 8));
}

void CRawFileReader::NoteDamage(int64_t position)
{
    if (m_damagedCount == 0)
        m_firstDamagedPosition = position;
    ++m_damagedCount;
}

bool CRawFileReader::NextEnciphered(char* buffer, int* flags, int* textLength)
{
    for (;;) {
        int available = 0;
        Peek(m_position, 2, &available);
        if (available == 0)
            return false;
        if (available < 2) {
            NoteDamage(m_position);
            m_position += available;
            return false;
        }
        int length = 0;
        bool whole = false;
        if (TryUnit(m_position, buffer, &length, &whole, textLength)) {
            m_position += 2 + length;
            return true;
        }
        // A whole unit of sound length followed by another sound length (or
        // the end) is framed as the writer frames units: only its content
        // is bad (a wrong key, damaged bytes). Skip just that unit.
        if (whole && SoundLengthAt(m_position + 2 + length)) {
            NoteDamage(m_position);
            m_position += 2 + length;
            continue;
        }
        // The framing itself is damaged: search for the next unit.
        NoteDamage(m_position);
        for (int64_t q = m_position + 1;; ++q) {
            const unsigned char* p = Peek(q, 2, &available);
            if (available < 2) {
                m_position = q + available;
                return false;
            }
            int candidate = p[0] | (p[1] << 8);
            if (!IsSoundLength(candidate))
                continue;
            Peek(q, 2 + candidate, &available);
            if (available < 2 + candidate || !SoundLengthAt(q + 2 + candidate))
                continue;
            if (TryUnit(q, buffer, &length, &whole, textLength)) {
                m_position = q + 2 + length;
                return true;
            }
        }
    }
}
