#include "cogo_text_reader.h"

#include "cogo_values.h"

#include <cstdlib>
#include <cstring>

namespace {

std::FILE* g_file = nullptr;
char* g_line = nullptr;
int g_size = 0;
char g_comment = ';';
char g_section = '[';

void FreeBuffer()
{
    std::free(g_line);
    g_line = nullptr;
    g_size = 0;
}

// Reads at most g_size - 1 characters, up to and including a line feed. A
// carriage return right before a line feed is folded into it, so CR LF and
// LF files read alike and a line end counts as one character. 0 when the end
// of the file comes before any character.
int ReadPiece()
{
    // The reader is used from one thread at a time (its state is
    // module-wide), so the stream needs no lock per character.
    int length = 0;
    while (length < g_size - 1) {
        int c = ::getc_unlocked(g_file);
        if (c == EOF)
            break;
        if (c == '\r') {
            int next = ::getc_unlocked(g_file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, g_file);
        }
        g_line[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    g_line[length] = '\0';
    return length > 0 ? 1 : 0;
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
        if (!ReadPiece()) {
            g_line[0] = '\0';
            return 0;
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
