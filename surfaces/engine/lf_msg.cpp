#include "surfaces/engine/lf_msg.h"

#include "platform/base/FileIo.h"
#include "platform/base/NumberText.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Each conversion keeps its last eight results.
constexpr int kNumRing = 8;
constexpr int kNumText = sizeof lf_state.num_text[0][0];

char* lf_num_next(int ring)
{
    int& next = lf_state.num_text_next[ring];
    char* buffer = lf_state.num_text[ring][next];
    next = (next + 1) % kNumRing;
    return buffer;
}

const char* lf_num_text(double value, int ring, bool allowExponent)
{
    char* text = lf_num_next(ring);
    if (value == 0.0) {
        std::strcpy(text, "0");
        return text;
    }
    const double magnitude = std::fabs(value);
    if (allowExponent && (magnitude >= 1000000.0 || magnitude < 0.001)) {
        std::snprintf(text, kNumText, "%g", value);
        return text;
    }
    // Six decimals; a value that shows zero at them is "0", without a sign.
    std::snprintf(text, kNumText, "%s", FixedText(value, 6).c_str());
    if (std::strchr(text, '.') != nullptr) {
        size_t length = std::strlen(text);
        while (length > 0 && text[length - 1] == '0')
            text[--length] = '\0';
        if (length > 0 && text[length - 1] == '.')
            text[--length] = '\0';
    }
    return text;
}

// One message line as the table keeps it: "\n" becomes a line break (CR LF)
// and "\t" two blanks; a doubled backslash stays and starts no escape.
void lf_msg_unescape(std::string& line)
{
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != '\\')
            continue;
        if (line[i + 1] == 'n') {
            line[i] = '\r';
            line[i + 1] = '\n';
        } else if (line[i + 1] == 't') {
            line[i] = ' ';
            line[i + 1] = ' ';
        }
        ++i;
    }
}

} // namespace

bool lf_msg_parse(const char* bytes, size_t size)
{
    lf_msg_free();
    // Ctrl-Z ends the text.
    const void* stop = std::memchr(bytes, 26, size);
    if (stop != nullptr)
        size = static_cast<const char*>(stop) - bytes;
    std::vector<char> text;
    std::vector<int> offsets;
    // The file's first character stands where every other line has the LF
    // of the line end before it, and is dropped like that LF: the file
    // begins with a comment line.
    size_t pos = size > 0 ? 1 : 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        // CR LF, LF alone and a last line without a line end read the same.
        std::string line(bytes + pos, end - pos);
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            ++end;
        pos = end + 1;
        if (line.find('#') != std::string::npos || line.find_first_not_of(' ') == std::string::npos)
            continue;
        lf_msg_unescape(line);
        offsets.push_back(static_cast<int>(text.size()));
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\0');
    }
    lf_state.msg_text = std::move(text);
    lf_state.msg_offset = std::move(offsets);
    lf_state.msg_count = static_cast<int>(lf_state.msg_offset.size());
    return true;
}

bool lf_msg_load()
{
    std::string path;
    if (cad_findfile("msgfile.qlb", path) != RTNORM) {
        cad_printf("\nUnable to find file \"msgfile.qlb\".");
        return false;
    }
    std::string content;
    if (!ReadWholeFile(CString(path.c_str()), content)) {
        cad_printf("\nUnable to open file \"msgfile.qlb\" to read messages");
        return false;
    }
    lf_msg_parse(content.data(), content.size());
    // A file that stops short of the numbers the library prints would give
    // message 0 for "Yes" and "No" alike, and the settings file written
    // with them would read back every switch the same: it is not used.
    if (lf_state.msg_count <= LF_MSG_HIGHEST) {
        lf_msg_free();
        cad_printf("\nERROR: Reading messages");
        return false;
    }
    return true;
}

void lf_msg_free()
{
    lf_state.msg_text.clear();
    lf_state.msg_text.shrink_to_fit();
    lf_state.msg_offset.clear();
    lf_state.msg_offset.shrink_to_fit();
    lf_state.msg_count = 0;
}

const char* lf_msg(int number)
{
    if (lf_state.msg_count <= 0 || lf_state.msg_text.empty() || lf_state.msg_offset.empty())
        return " ";
    if (number < 0 || number >= lf_state.msg_count)
        number = 0;
    return lf_state.msg_text.data() + lf_state.msg_offset[number];
}

int lf_msg_count()
{
    return lf_state.msg_count;
}

int lf_no_memory()
{
    return cad_printf(lf_msg(196));
}

const char* lf_num_text_g(double value)
{
    return lf_num_text(value, 0, true);
}

const char* lf_num_text_f(double value)
{
    return lf_num_text(value, 1, false);
}
