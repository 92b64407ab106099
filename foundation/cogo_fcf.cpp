#include "foundation/cogo_fcf.h"

#include "foundation/cogo_messages.h"
#include "foundation/cogo_values.h"
#include "platform/base/FileIo.h"
#include "platform/base/NumberText.h"
#include "platform/base/PathUtil.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

struct FcfList {
    fcf_feature_rec* head = nullptr;
    fcf_feature_rec* tail = nullptr;
    int count = 0;
    int index = 0;
    char* fileName = nullptr;
};

FcfList g_list;

// Line limits of the two versions, in characters without the line end.
constexpr size_t kLineLimitV2 = 133;
constexpr size_t kLineLimitV1 = 79;
constexpr size_t kHeaderLimit = 79;
constexpr size_t kMessageLimit = 79;
constexpr size_t kSummaryLimit = 17;

template <size_t N> std::string FieldText(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

template <size_t N> void SetField(char (&field)[N], const std::string& text)
{
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The lines of a file read in text mode: a carriage return before a line
// feed is part of the line end, and a Ctrl-Z byte ends the text.
class LineSource {
public:
    explicit LineSource(std::string data)
        : m_data(std::move(data))
    {
        if (size_t ctrlZ = m_data.find('\x1a'); ctrlZ != std::string::npos)
            m_data.resize(ctrlZ);
    }

    void Rewind() { m_pos = 0; }

    // Reads the next line into `line`, at most `limit` characters of it;
    // the rest of a longer line is skipped, so that one long line never
    // turns into two. Answers false when the end of the file came before a
    // line feed; `line` then holds what was read.
    bool Next(std::string& line, size_t limit)
    {
        size_t lineFeed = m_data.find('\n', m_pos);
        size_t end = lineFeed == std::string::npos ? m_data.size() : lineFeed;
        line.assign(m_data, m_pos, end - m_pos);
        m_pos = lineFeed == std::string::npos ? m_data.size() : lineFeed + 1;
        if (lineFeed != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        // The line is a C text to everything that reads it.
        if (size_t nul = line.find('\0'); nul != std::string::npos)
            line.resize(nul);
        if (line.size() > limit)
            line.resize(limit);
        return lineFeed != std::string::npos;
    }

private:
    std::string m_data;
    size_t m_pos = 0;
};

// Reads the values of one line as the C library's scanf would with the
// directives %s, %f, %d and " %c": white space before each value is
// skipped, and a value ends where its characters end.
class Scanner {
public:
    explicit Scanner(const std::string& line)
        : m_p(line.c_str())
    {
    }

    bool Text(std::string& out)
    {
        SkipSpace();
        const char* start = m_p;
        while (*m_p != '\0' && !IsSpace(*m_p))
            ++m_p;
        out.assign(start, m_p);
        return !out.empty();
    }

    template <size_t N> bool Text(char (&field)[N])
    {
        std::string token;
        if (!Text(token))
            return false;
        SetField(field, token);
        return true;
    }

    bool Float(float& out)
    {
        SkipSpace();
        const char* s = m_p;
        bool negative = false;
        if (*s == '+' || *s == '-')
            negative = *s++ == '-';
        if (*s == '+' || *s == '-')
            return false;
        float value = 0;
        auto [end, ec] = std::from_chars(s, s + std::strlen(s), value, std::chars_format::general);
        if (ec != std::errc {})
            return false;
        out = negative ? -value : value;
        m_p = end;
        return true;
    }

    // An integer kept in 16 bits, as a short takes an int.
    bool Int(int16_t& out)
    {
        SkipSpace();
        const char* s = m_p;
        bool negative = false;
        if (*s == '+' || *s == '-')
            negative = *s++ == '-';
        if (*s < '0' || *s > '9')
            return false;
        long long value = 0;
        const char* end = s;
        while (*end >= '0' && *end <= '9') {
            if (value <= INT_MAX)
                value = value * 10 + (*end - '0');
            ++end;
        }
        if (negative)
            value = -value;
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
        out = static_cast<int16_t>(static_cast<int>(value));
        m_p = end;
        return true;
    }

    bool Char(char& out)
    {
        SkipSpace();
        if (*m_p == '\0')
            return false;
        out = *m_p++;
        return true;
    }

private:
    void SkipSpace()
    {
        while (IsSpace(*m_p))
            ++m_p;
    }

    const char* m_p;
};

// Line 1: " %s %s"; the scan result is not tested.
void ScanNames(const std::string& line, fcf_feature_rec& e)
{
    Scanner s(line);
    if (s.Text(e.num))
        s.Text(e.name);
}

// Line 3: " %s %f %d %d %f %f", all six.
bool ScanPoint(const std::string& line, fcf_feature_rec& e)
{
    Scanner s(line);
    return s.Text(e.point_level) && s.Float(e.point_size) && s.Int(e.point_color) && s.Int(e.point_weight)
        && s.Float(e.point_dx) && s.Float(e.point_dy);
}

// Line 4: " %s %f %d %d %s %s", at least five; the marker may be two words.
bool ScanSymbol(const std::string& line, fcf_feature_rec& e)
{
    Scanner s(line);
    if (!(s.Text(e.symbol_level) && s.Float(e.symbol_size) && s.Int(e.symbol_color) && s.Int(e.symbol_weight)
            && s.Text(e.symbol_font)))
        return false;
    std::string marker;
    if (s.Text(marker)) {
        std::string second;
        // The second word joins only when some of it fits the field: a cut
        // that left the joining blank last would not survive a save.
        if (s.Text(second) && marker.size() + 1 < sizeof e.symbol_marker - 1)
            marker += " " + second;
        SetField(e.symbol_marker, marker);
    }
    return true;
}

// Line 5: " %c %s %d %d %s", at least four; the style may be missing.
bool ScanLine(const std::string& line, fcf_feature_rec& e)
{
    Scanner s(line);
    if (!(s.Char(e.line_status) && s.Text(e.line_level) && s.Int(e.line_color) && s.Int(e.line_weight)))
        return false;
    s.Text(e.line_style);
    return true;
}

// Line 6: " %s %f %d %d %s %s %f %f %f", all nine.
bool ScanDescription(const std::string& line, fcf_feature_rec& e)
{
    Scanner s(line);
    return s.Text(e.desc_level) && s.Float(e.desc_size) && s.Int(e.desc_color) && s.Int(e.desc_weight)
        && s.Text(e.desc_font) && s.Text(e.desc_justification) && s.Float(e.desc_dx) && s.Float(e.desc_dy)
        && s.Float(e.desc_angle);
}

void ReportFileError(const std::string& firstLine, const std::string& failedLine)
{
    std::string message = "Feature File error in feature; " + firstLine;
    if (message.size() > kMessageLimit)
        message.resize(kMessageLimit);
    std::string detail = "Line:  " + failedLine;
    cogo_error(message.c_str(), detail.c_str(), nullptr);
}

// "FCF Version %s": the literal words, blanks between them optional.
bool ScanHeader(const std::string& line, std::string& version)
{
    const char* p = line.c_str();
    auto skip = [&p] {
        while (IsSpace(*p))
            ++p;
    };
    if (std::strncmp(p, "FCF", 3) != 0)
        return false;
    p += 3;
    skip();
    if (std::strncmp(p, "Version", 7) != 0)
        return false;
    p += 7;
    skip();
    const char* start = p;
    while (*p != '\0' && !IsSpace(*p))
        ++p;
    version.assign(start, p);
    return !version.empty();
}

void Append(fcf_feature_rec* entry)
{
    entry->next = nullptr;
    entry->prev = g_list.tail;
    if (g_list.tail != nullptr)
        g_list.tail->next = entry;
    else
        g_list.head = entry;
    g_list.tail = entry;
    ++g_list.count;
}

// Reads the blocks of seven (version 2.0) or six lines (1.0) that follow
// the header.
int ReadBlocks(LineSource& source, bool version2)
{
    const size_t limit = version2 ? kLineLimitV2 : kLineLimitV1;
    const int linesPerBlock = version2 ? 7 : 6;
    int read = 0;
    for (;;) {
        std::string lines[7];
        int endAt = -1; // the line of the block at which the file ended
        for (int i = 0; i < linesPerBlock; ++i) {
            if (!source.Next(lines[i], limit)) {
                endAt = i;
                break;
            }
        }
        if (endAt >= 0) {
            if (version2) {
                if (endAt == 0)
                    return read;
                // A last line without a line feed still completes the block.
                if (endAt != 6) {
                    ReportFileError(lines[0], lines[endAt]);
                    return 0;
                }
            } else {
                if (CString(lines[0].c_str()).CompareNoCase("eof") == 0)
                    return read;
                ReportFileError(lines[0], lines[endAt]);
                return 0;
            }
        }

        fcf_feature_rec e {};
        ScanNames(lines[0], e);
        SetField(e.summary, lines[1].substr(0, kSummaryLimit));
        int failed = !ScanPoint(lines[2], e) ? 2
            : !ScanSymbol(lines[3], e)       ? 3
            : !ScanLine(lines[4], e)         ? 4
            : !ScanDescription(lines[5], e)  ? 5
                                             : -1;
        if (failed >= 0) {
            ReportFileError(lines[0], lines[failed]);
            return 0;
        }
        if (version2)
            SetField(e.elev_level, lines[6]);

        auto* entry = static_cast<fcf_feature_rec*>(std::calloc(1, sizeof(fcf_feature_rec)));
        if (entry == nullptr)
            return -read;
        *entry = e;
        Append(entry);
        ++read;
        if (endAt == 6)
            return read;
    }
}

// A text written where the reader expects one blank-free word: an empty one
// would shift every later value of its line, so it is written as "0" (the
// name CAD programs give their default layer).
void AppendWord(std::string& out, const std::string& text)
{
    out += text.empty() ? std::string("0") : text;
}

void AppendDecimal(std::string& out, float value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, ShownValue(static_cast<double>(value), 1),
        std::chars_format::fixed, 1);
    out.append(buffer, ec == std::errc {} ? end : buffer);
}

void AppendEntry(std::string& out, const fcf_feature_rec& e)
{
    const char* eol = "\r\n";
    std::string name = FieldText(e.name);
    // The name ends its line and may be empty; the num before it may not.
    AppendWord(out, FieldText(e.num));
    out += " " + name + eol;
    out += FieldText(e.summary) + eol;

    AppendWord(out, FieldText(e.point_level));
    out += ' ';
    AppendDecimal(out, e.point_size);
    out += " " + std::to_string(e.point_color) + " " + std::to_string(e.point_weight) + " ";
    AppendDecimal(out, e.point_dx);
    out += ' ';
    AppendDecimal(out, e.point_dy);
    out += eol;

    AppendWord(out, FieldText(e.symbol_level));
    out += ' ';
    AppendDecimal(out, e.symbol_size);
    out += " " + std::to_string(e.symbol_color) + " " + std::to_string(e.symbol_weight) + " ";
    AppendWord(out, FieldText(e.symbol_font));
    out += " " + FieldText(e.symbol_marker) + eol;

    // A status never set (zero-filled entry) is written as not joined.
    out += (e.line_status == '\0' || IsSpace(e.line_status)) ? 'n' : e.line_status;
    out += ' ';
    AppendWord(out, FieldText(e.line_level));
    out += " " + std::to_string(e.line_color) + " " + std::to_string(e.line_weight) + " "
        + FieldText(e.line_style) + eol;

    AppendWord(out, FieldText(e.desc_level));
    out += ' ';
    AppendDecimal(out, e.desc_size);
    out += " " + std::to_string(e.desc_color) + " " + std::to_string(e.desc_weight) + " ";
    AppendWord(out, FieldText(e.desc_font));
    out += ' ';
    AppendWord(out, FieldText(e.desc_justification));
    out += ' ';
    AppendDecimal(out, e.desc_dx);
    out += ' ';
    AppendDecimal(out, e.desc_dy);
    out += ' ';
    AppendDecimal(out, e.desc_angle);
    out += eol;

    out += FieldText(e.elev_level) + eol;
}

} // namespace

int cogo_fcf_load(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    cogo_fcf_free();
    CString file = ResolvePathNoCase(CString(path));
    std::string data;
    if (!ReadWholeFile(file, data))
        return 0;
    cogo_set_string(&g_list.fileName, file);

    LineSource source(std::move(data));
    std::string header;
    std::string version;
    source.Next(header, kHeaderLimit);
    if (!ScanHeader(header, version)) {
        version = "1.0";
        source.Rewind();
    }
    bool version2 = CString(version.c_str()).CompareNoCase("1.0") > 0;
    return ReadBlocks(source, version2);
}

int cogo_fcf_save(const char* path)
{
    if (path == nullptr || *path == '\0' || g_list.head == nullptr)
        return 0;
    std::string out = "FCF Version 2.0\r\n";
    for (const fcf_feature_rec* e = g_list.head; e != nullptr; e = e->next)
        AppendEntry(out, *e);
    return WriteFileAtomic(ResolvePathNoCase(CString(path)), out) ? 1 : 0;
}

namespace {

// Whether the name field equals `name` ignoring case, as CompareNoCase
// compares, without a copy of the field: every stored point looks its
// code up in the list.
template <size_t N> bool FieldEqualsNoCase(const char (&field)[N], const char* name)
{
    size_t i = 0;
    for (; i < N && field[i] != '\0'; ++i)
        if (name[i] == '\0' || Cp1252ToLower(field[i]) != Cp1252ToLower(name[i]))
            return false;
    return name[i] == '\0';
}

} // namespace

fcf_feature_rec* cogo_fcf_find(const char* name)
{
    if (name == nullptr || *name == '\0')
        return g_list.head;
    int i = 0;
    for (fcf_feature_rec* e = g_list.head; e != nullptr; e = e->next, ++i) {
        if (FieldEqualsNoCase(e->name, name)) {
            g_list.index = i;
            return e;
        }
    }
    g_list.index = 0;
    return nullptr;
}

fcf_feature_rec* cogo_fcf_find_or_first(const char* name)
{
    fcf_feature_rec* e = cogo_fcf_find(name);
    return e != nullptr ? e : g_list.head;
}

fcf_feature_rec* cogo_fcf_first()
{
    g_list.index = 0;
    return g_list.head;
}

int cogo_fcf_count()
{
    return g_list.count;
}

int cogo_fcf_index()
{
    return g_list.index;
}

const char* cogo_fcf_file_name()
{
    return g_list.fileName != nullptr ? g_list.fileName : "";
}

fcf_feature_rec* cogo_fcf_insert(fcf_feature_rec* after, fcf_feature_rec* entry)
{
    if (entry == nullptr) {
        entry = static_cast<fcf_feature_rec*>(std::calloc(1, sizeof(fcf_feature_rec)));
        if (entry == nullptr) {
            cogo_error("Unable to Allocate More Memory", "For Insertion", nullptr);
            return after;
        }
        if (after != nullptr)
            *entry = *after;
        SetField(entry->num, "0");
        SetField(entry->name, "NEW");
        entry->summary[0] = '\0';
        entry->point_size = 1.0f;
        entry->symbol_size = 0.5f;
        entry->desc_size = 1.0f;
        entry->display_switch[0] = 1;
        entry->display_switch[1] = 1;
    }
    if (after != nullptr) {
        entry->prev = after;
        entry->next = after->next;
        after->next = entry;
        ++g_list.index;
    } else {
        entry->prev = nullptr;
        entry->next = g_list.head;
        g_list.head = entry;
        g_list.index = 0;
    }
    if (entry->next != nullptr)
        entry->next->prev = entry;
    else
        g_list.tail = entry;
    ++g_list.count;
    return entry;
}

fcf_feature_rec* cogo_fcf_remove(fcf_feature_rec* entry)
{
    if (entry == nullptr)
        return nullptr;
    fcf_feature_rec* prev = entry->prev;
    fcf_feature_rec* next = entry->next;
    if (prev != nullptr)
        prev->next = next;
    if (next != nullptr)
        next->prev = prev;
    if (entry == g_list.head)
        g_list.head = next;
    fcf_feature_rec* result = next;
    if (entry == g_list.tail) {
        g_list.tail = prev;
        --g_list.index;
        result = prev;
    }
    std::free(entry);
    --g_list.count;
    return result;
}

void cogo_fcf_free()
{
    for (fcf_feature_rec* e = g_list.head; e != nullptr;) {
        fcf_feature_rec* next = e->next;
        std::free(e);
        e = next;
    }
    g_list.head = g_list.tail = nullptr;
    g_list.count = 0;
    g_list.index = 0;
    cogo_set_string(&g_list.fileName, nullptr);
}
