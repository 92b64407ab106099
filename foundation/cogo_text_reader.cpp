#include "cogo_text_reader.h"

#include "cogo_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::FILE* g_file = nullptr;
char* g_line = nullptr;
int g_size = 0;
char g_comment = ';';
char g_section = '[';
// Long lines: whether they are skipped, the number of the line the next
// piece starts, and the lines passed over.
bool g_skipLong = false;
int g_nextLine = 1;
int g_pieceLength = 0;
// Whether the next read starts the file, where a byte order mark may stand.
bool g_atFileStart = false;
std::vector<cogo_text_long_line> g_longLines;
// The first characters of a skipped line kept to name it.
constexpr size_t kLongLineStart = 40;

void FreeBuffer()
{
    std::free(g_line);
    g_line = nullptr;
    g_size = 0;
}

// A copy saved by another program may begin with the UTF-8 byte order mark;
// left in, it would hide the file's first line (its first section).
void SkipByteOrderMark()
{
    g_atFileStart = false;
    const long start = std::ftell(g_file);
    if (start != 0)
        return;
    unsigned char mark[3] = {};
    if (std::fread(mark, 1, 3, g_file) == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return;
    std::clearerr(g_file);
    std::fseek(g_file, 0, SEEK_SET);
}

// Reads at most g_size - 1 characters, up to and including a line feed. A
// carriage return right before a line feed is folded into it, so CR LF and
// LF files read alike and a line end counts as one character. 0 when the end
// of the file comes before any character.
int ReadPiece()
{
    // The reader is used from one thread at a time (its state is
    // module-wide), so the stream needs no lock per character.
    if (g_atFileStart)
        SkipByteOrderMark();
    int length = 0;
    bool ended = false;
    while (length < g_size - 1) {
        int c = ::getc_unlocked(g_file);
        if (c == EOF) {
            ended = true;
            break;
        }
        if (c == '\r') {
            int next = ::getc_unlocked(g_file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, g_file);
        }
        g_line[length++] = static_cast<char>(c);
        if (c == '\n') {
            ended = true;
            break;
        }
    }
    g_line[length] = '\0';
    g_pieceLength = length;
    if (ended)
        ++g_nextLine;
    return length > 0 ? 1 : 0;
}

// Whether the piece just read holds its line whole: it ends in a line feed,
// or at the end of the file, or the line end follows at once (taken here).
bool PieceIsWholeLine(int length)
{
    if (length == 0 || g_line[length - 1] == '\n' || length < g_size - 1)
        return true;
    int c = ::getc_unlocked(g_file);
    if (c == EOF)
        return true;
    if (c == '\n')
        return ++g_nextLine, true;
    if (c == '\r') {
        int next = ::getc_unlocked(g_file);
        if (next == '\n')
            return ++g_nextLine, true;
        if (next != EOF)
            std::ungetc(next, g_file);
    }
    std::ungetc(c, g_file);
    return false;
}

// Passes over the rest of a line longer than a piece and lists it (once:
// a section search reads the file again from its start).
void SkipLongLine(int number)
{
    const std::string start(g_line, std::min(std::strlen(g_line), kLongLineStart));
    for (;;) {
        int c = ::getc_unlocked(g_file);
        if (c == EOF)
            break;
        if (c == '\n') {
            ++g_nextLine;
            break;
        }
    }
    auto at = std::lower_bound(g_longLines.begin(), g_longLines.end(), number,
        [](const cogo_text_long_line& line, int n) { return line.number < n; });
    if (at == g_longLines.end() || at->number != number)
        g_longLines.insert(at, cogo_text_long_line { number, start });
}

// key="value" reads as key=value. A value with only its opening quote (or a
// lone quote) keeps it.
void StripValueQuotes(char* line)
{
    char* equals = std::strchr(line, '=');
    if (equals == nullptr || equals[1] != '"')
        return;
    char* last = line + std::strlen(line) - 1;
    if (last <= equals + 1 || *last != '"')
        return;
    *last = '\0';
    std::memmove(equals + 1, equals + 2, std::strlen(equals + 2) + 1);
}

int AsciiUpper(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// The name between the marks of the current section line equals `name`.
bool SectionNameIs(const char* name)
{
    size_t length = std::strlen(g_line);
    size_t nameLength = length >= 2 ? length - 2 : 0;
    if (std::strlen(name) != nameLength)
        return false;
    for (size_t i = 0; i < nameLength; ++i) {
        if (AsciiUpper(static_cast<unsigned char>(g_line[i + 1]))
            != AsciiUpper(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

bool Attached()
{
    return g_file != nullptr && g_line != nullptr;
}

} // namespace

void cogo_text_attach(int size, char comment, char section, std::FILE* file)
{
    if (file == nullptr) {
        g_file = nullptr;
        FreeBuffer();
        return;
    }
    if (file != g_file)
        cogo_text_detach();
    else
        FreeBuffer();
    // A piece must hold at least one character, or reading never advances.
    g_size = size < 2 ? 2 : size;
    g_line = static_cast<char*>(std::calloc(static_cast<size_t>(g_size) + 1, 1));
    if (g_line == nullptr)
        g_size = 0;
    g_comment = comment != 0 ? comment : ';';
    g_section = section != 0 ? section : '[';
    g_file = file;
    g_skipLong = false;
    g_nextLine = 1;
    g_atFileStart = true;
    g_longLines.clear();
}

void cogo_text_skip_long_lines(int skip)
{
    g_skipLong = skip != 0;
}

const std::vector<cogo_text_long_line>& cogo_text_long_lines()
{
    return g_longLines;
}

void cogo_text_detach()
{
    FreeBuffer();
    if (g_file != nullptr)
        std::fclose(g_file);
    g_file = nullptr;
}

int cogo_text_read_line()
{
    if (!Attached())
        return 0;
    for (;;) {
        const int number = g_nextLine;
        if (!ReadPiece()) {
            g_line[0] = '\0';
            return 0;
        }
        if (g_skipLong && !PieceIsWholeLine(g_pieceLength)) {
            SkipLongLine(number);
            continue;
        }
        // The test comes before any trimming: an indented comment is a line.
        if (g_line[0] == g_comment)
            continue;
        // A piece that starts with a NUL byte holds no text.
        if (g_line[0] == '\0')
            continue;
        break;
    }
    size_t length = std::strlen(g_line);
    if (length > 0 && g_line[length - 1] == '\n')
        g_line[length - 1] = '\0';
    cogo_trim_white(g_line);
    StripValueQuotes(g_line);
    return 1;
}

int cogo_text_find_section(const char* pattern, int whole_name)
{
    if (!Attached() || pattern == nullptr)
        return 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            std::rewind(g_file);
            g_line[0] = '\0';
            g_nextLine = 1;
            g_atFileStart = true;
        }
        do {
            if (g_line[0] == g_section) {
                bool match = whole_name ? SectionNameIs(pattern) : std::strstr(g_line, pattern) != nullptr;
                if (match)
                    return 1;
            }
        } while (cogo_text_read_line());
    }
    return 0;
}

int cogo_text_read_section_name(char* buffer, int size)
{
    if (!Attached() || buffer == nullptr || size < 1)
        return 0;
    while (g_line[0] != g_section) {
        if (!cogo_text_read_line())
            return 0;
    }
    size_t length = std::strlen(g_line);
    size_t nameLength = length >= 2 ? length - 2 : 0;
    if (nameLength > static_cast<size_t>(size - 1))
        nameLength = static_cast<size_t>(size - 1);
    std::memcpy(buffer, g_line + 1, nameLength);
    buffer[nameLength] = '\0';
    return 1;
}

int cogo_text_read_entry(char** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (!cogo_text_read_line() || g_line[0] == g_section)
        return 0;
    size_t length = std::strlen(g_line) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, g_line, length);
    *out = copy;
    return 1;
}
