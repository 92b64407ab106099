// The one sink through which a LandXML file is written. Element writers
// hand it markup and values one piece at a time, as Windows-1252 text; it
// converts each piece to UTF-8 and collects the whole document in memory.
// Close replaces the file in one step (temporary file, sync, rename), so a
// failed save leaves the previous file whole and is reported.
//
// The writer adds nothing to the text it is given: no declaration, line
// ends or indentation. Values that may hold XML special characters go
// through WriteValue (the value writers of the element base do), which
// escapes them, so that every saved file reads back as it was written.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

class CLandXmlWriter {
public:
    // Nothing is created until Close: an existing file of that name stays
    // as it was until the new content is complete.
    explicit CLandXmlWriter(const CString& path);
    ~CLandXmlWriter();
    CLandXmlWriter(const CLandXmlWriter&) = delete;
    CLandXmlWriter& operator=(const CLandXmlWriter&) = delete;

    // Appends markup (Windows-1252) as UTF-8. Non-zero while the writer is
    // open; 0 after Close or for a null text.
    int Write(const char* text) { return text != nullptr ? Write(std::string_view(text)) : 0; }
    int Write(std::string_view text)
    {
        if (!m_open)
            return 0;
        // Markup is ASCII and goes straight in; anything else is converted.
        for (char ch : text)
            if (static_cast<unsigned char>(ch) >= 0x80) {
                AppendCp1252(text);
                return 1;
            }
        Append(text.data(), text.size());
        return 1;
    }
    // Appends a value with '&', '<', '>' and '"' written as entities, and
    // tab, line feed and carriage return as character references (an
    // attribute value would otherwise read back with blanks in their
    // place). Other control characters cannot stand in an XML document at
    // all and are written as '?'.
    int WriteValue(std::string_view text);

    // Writes the collected document over the file. Non-zero when the file
    // was written and synced (or when the writer was already closed after
    // a successful write); 0 when it could not be created or written, in
    // which case the old file, if any, is untouched, and for an empty path.
    int Close();

    // The user-interface text "No Desc" (written as "NODESC"), looked up once
    // per save rather than once per point.
    const CString& GetNoDescText();

    bool IsOpen() const { return m_open; }
    const CString& GetPath() const { return m_path; }
    // The bytes collected so far (UTF-8).
    std::string_view GetContent() const { return std::string_view(m_data.get(), m_size); }

private:
    void AppendCp1252(std::string_view text);
    void Append(const char* bytes, size_t count)
    {
        if (m_capacity - m_size < count)
            Grow(count);
        char* out = m_data.get() + m_size;
        // Most pieces are a few bytes: two overlapping 8-byte moves, or a
        // short loop, cost less than a call.
        if (count >= 8 && count <= 16) {
            uint64_t head, tail;
            std::memcpy(&head, bytes, 8);
            std::memcpy(&tail, bytes + count - 8, 8);
            std::memcpy(out, &head, 8);
            std::memcpy(out + count - 8, &tail, 8);
        } else if (count < 8) {
            for (size_t i = 0; i < count; ++i)
                out[i] = bytes[i];
        } else {
            std::memcpy(out, bytes, count);
        }
        m_size += count;
    }
    void Grow(size_t more);

    CString m_path;
    // The document so far: one growing block, appended to a few bytes at a
    // time (a hundred thousand points make millions of pieces).
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
    CString m_noDesc;
    bool m_haveNoDesc = false;
    bool m_open = true;
    int m_result = 1;
};
