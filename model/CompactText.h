// A text field of an object made by the hundred thousand (the texts of a
// point): 24 bytes, holding up to 22 bytes of text inside itself, so that
// the usual IDs, codes, descriptions ("edge of pavement") and time stamps
// ("2024-05-01T10:22:31") need no memory of their own; a longer text is
// kept on the heap. The text is always terminated by a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class CompactText {
public:
    CompactText() { SetInlineEmpty(); }
    explicit CompactText(std::string_view text)
    {
        SetInlineEmpty();
        Assign(text);
    }
    CompactText(const CompactText& other)
    {
        SetInlineEmpty();
        Assign(other.View());
    }
    CompactText(CompactText&& other) noexcept
    {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        other.SetInlineEmpty();
    }
    CompactText& operator=(const CompactText& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept
    {
        if (this != &other) {
            Release();
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
            other.SetInlineEmpty();
        }
        return *this;
    }
    ~CompactText() { Release(); }

    // The text may be a view of this very text.
    void Assign(std::string_view text)
    {
        const size_t size = text.size();
        if (size <= kInline) {
            char* old = IsHeap() ? HeapData() : nullptr;
            std::memmove(m_bytes, text.data(), size);
            m_bytes[size] = 0;
            m_bytes[kTag] = static_cast<unsigned char>(size);
            delete[] old;
            return;
        }
        char* copy = new char[size + 1];
        std::memcpy(copy, text.data(), size);
        copy[size] = '\0';
        Release();
        const uint64_t length = size;
        std::memcpy(m_bytes, &copy, sizeof copy);
        std::memcpy(m_bytes + 8, &length, sizeof length);
        m_bytes[kTag] = kHeapTag;
    }
    void Clear()
    {
        Release();
        SetInlineEmpty();
    }

    std::string_view View() const { return std::string_view(Data(), Size()); }
    const char* Data() const { return IsHeap() ? HeapData() : reinterpret_cast<const char*>(m_bytes); }
    size_t Size() const
    {
        if (!IsHeap())
            return m_bytes[kTag];
        uint64_t length = 0;
        std::memcpy(&length, m_bytes + 8, sizeof length);
        return static_cast<size_t>(length);
    }
    bool Empty() const { return Size() == 0; }

private:
    static constexpr size_t kInline = 22;
    static constexpr size_t kTag = 23;
    static constexpr unsigned char kHeapTag = 0xFF;

    bool IsHeap() const { return m_bytes[kTag] == kHeapTag; }
    char* HeapData() const
    {
        char* data = nullptr;
        std::memcpy(&data, m_bytes, sizeof data);
        return data;
    }
    void Release()
    {
        if (IsHeap())
            delete[] HeapData();
    }
    void SetInlineEmpty()
    {
        m_bytes[0] = 0;
        m_bytes[kTag] = 0;
    }

    // Inside: the text, its NUL, and in the last byte the length. On the
    // heap: the pointer, the length, and kHeapTag in the last byte.
    alignas(8) unsigned char m_bytes[24];
};
