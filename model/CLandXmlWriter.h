// The one sink through which a LandXML file is written. Element writers
// hand it markup and values one piece at a time, as Windows-1252 text; it
// converts each piece to UTF-8 and collects it in a block of memory. A
// writer with a file passes each full block on to a temporary file beside
// the target, whose writing to the disk then goes on while the rest of the
// document is made; Close adds the last block and replaces the file in one
// step (sync, rename), so a failed save leaves the previous file whole and
// is reported. A small document reaches the disk only at Close.
//
// The writer adds nothing to the text it is given: no declaration, line
// ends or indentation. Values that may hold XML special characters go
// through WriteValue (the value writers of the element base do), which
// escapes them, so that every saved file reads back as it was written.
#pragma once

#include "platform/base/AtomicFileWriter.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

class CLandXmlWriter {
public:
    // An existing file of that name stays as it was until Close has the new
    // content complete and synced. An empty path: the document is only
    // collected in memory.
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
        if (IsAscii(text))
            Append(text.data(), text.size());
        else
            AppendCp1252(text);
        return 1;
    }
    // Appends a value with '&', '<', '>' and '"' written as entities, and
    // tab, line feed and carriage return as character references (an
    // attribute value would otherwise read back with blanks in their
    // place). Other control characters cannot stand in an XML document at
    // all and are written as '?'.
    int WriteValue(std::string_view text);
    // One attribute: a blank, the name (markup), '=', and the value as
    // WriteValue writes it between double quotes. Written whole under one
    // check for room: a save writes millions of attributes.
    int WriteAttribute(std::string_view name, std::string_view value)
    {
        if (!IsAscii(name))
            return WriteAttributeConverted(name, value);
        char* out = Reserve(name.size() + 4 + value.size() * kMaxEscapedBytes);
        if (out == nullptr)
            return 0;
        *out++ = ' ';
        std::memcpy(out, name.data(), name.size());
        out += name.size();
        *out++ = '=';
        *out++ = '"';
        out = PutValue(out, value);
        *out++ = '"';
        Commit(out);
        return 1;
    }

    // One attribute whose value is markup itself, such as a word of a
    // schema enumeration: written as Write writes markup, without escaping.
    int WriteMarkupAttribute(std::string_view name, std::string_view value)
    {
        if (!IsAscii(name) || !IsAscii(value))
            return Write(" ") && Write(name) && Write("=\"") && Write(value) && Write("\"");
        char* out = Reserve(name.size() + value.size() + 4);
        if (out == nullptr)
            return 0;
        *out++ = ' ';
        std::memcpy(out, name.data(), name.size());
        out += name.size();
        *out++ = '=';
        *out++ = '"';
        if (!value.empty())
            std::memcpy(out, value.data(), value.size());
        out += value.size();
        *out++ = '"';
        Commit(out);
        return 1;
    }

    // Room for `count` more bytes at the end of the document, for writers
    // that format a value in place (numbers): the caller puts at most
    // `count` bytes of UTF-8 there and hands the end of what it put to
    // Commit. Null after Close, when nothing is to be written.
    char* Reserve(size_t count)
    {
        if (!m_open)
            return nullptr;
        if (m_capacity - m_size < count)
            Grow(count);
        return m_data.get() + m_size;
    }
    void Commit(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }

    // Writes the collected document over the file. Non-zero when the file
    // was written and synced (or when the writer was already closed after
    // a successful write); 0 when it could not be created or written, in
    // which case the old file, if any, is untouched, and for an empty path.
    int Close();

    // The user-interface text "No Desc" (written as "NODESC"), looked up once
    // per save rather than once per point.
    const CString& GetNoDescText();
    // Whether the document declares LandXML 1.2, whose validators take an
    // integer attribute only without blanks around it.
    void SetDeclaresLandXml12(bool declares) { m_declares12 = declares; }
    bool DeclaresLandXml12() const { return m_declares12; }

    bool IsOpen() const { return m_open; }
    const CString& GetPath() const { return m_path; }
    // The bytes collected (UTF-8) and not yet passed on to the file: all of
    // them for a writer without a path, or while the document is smaller
    // than a block.
    std::string_view GetContent() const { return std::string_view(m_data.get(), m_size); }

private:
    // Free-store blocks that grow with realloc: a large block then grows
    // in place or has its pages moved, not copied.
    struct FreeBlock {
        void operator()(char* block) const { std::free(block); }
    };

    static bool IsAscii(std::string_view text)
    {
        for (char ch : text)
            if (static_cast<unsigned char>(ch) >= 0x80)
                return false;
        return true;
    }
    // The most bytes one byte of a value can become ("&quot;").
    static constexpr size_t kMaxEscapedBytes = 6;

    void AppendCp1252(std::string_view text);
    // Puts the value, escaped, at `out` (room for kMaxEscapedBytes bytes
    // per byte of text); answers the end of what it put.
    static char* PutValue(char* out, std::string_view text);
    // WriteAttribute for a name that is not plain ASCII.
    int WriteAttributeConverted(std::string_view name, std::string_view value);
    void Append(const char* bytes, size_t count)
    {
        if (m_capacity - m_size < count)
            Grow(count);
        if (count == 0)
            return;
        std::memcpy(m_data.get() + m_size, bytes, count);
        m_size += count;
    }
    void Grow(size_t more);
    // Hands the collected block to the temporary file (made on the first
    // block) and empties the block.
    void PassOn();
    // Blocks of at least this many bytes are passed on rather than grown:
    // a block this size stays in the processor's cache while it is made.
    static constexpr size_t kPassOnSize = size_t(1) << 19;

    CString m_path;
    // The document so far: one growing block, appended to a few bytes at a
    // time (a hundred thousand points make millions of pieces).
    std::unique_ptr<char, FreeBlock> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
    AtomicFileWriter m_file;
    bool m_fileFailed = false;
    CString m_noDesc;
    bool m_haveNoDesc = false;
    bool m_open = true;
    bool m_declares12 = false;
    int m_result = 1;
};
