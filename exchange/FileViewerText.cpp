/*
 * Turns a delimited text file into rows of display strings. The reader loads the file and refuses
 * one that is too big or holds binary data; the table builder then cuts the text into lines,
 * splits each line into fields and formats each field. Fields are views into the loaded text until
 * the formatter copies them into the table's own strings, so the text has to live only until the
 * build returns.
 */
#include "exchange/FileViewerText.h"

#include "platform/base/NumberText.h"
#include "platform/base/PathUtil.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void FileViewerSplitLine(std::string_view line, char delimiter, std::vector<std::string_view>& fields)
{
    fields.clear();
    if (line.empty())
        return;
    if (delimiter == ' ') {
        size_t pos = 0;
        while (pos < line.size()) {
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            // Only trailing blanks were left, so they add no field.
            if (pos == line.size())
                break;
            size_t end = line.find(' ', pos);
            if (end == std::string_view::npos)
                end = line.size();
            fields.push_back(line.substr(pos, end - pos));
            pos = end;
        }
        return;
    }
    // An empty field shows as one blank so that its cell is told apart from
    // a missing one; a delimiter at the very end leaves an empty field.
    static constexpr std::string_view kBlank = " ";
    size_t pos = 0;
    for (;;) {
        // After a delimiter at the end, pos equals line.size(); substr accepts that and gives the
        // empty last field. Split at commas, "a,,b," gives "a", " ", "b" and "".
        size_t end = line.find(delimiter, pos);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(pos));
            return;
        }
        fields.push_back(end == pos ? kBlank : line.substr(pos, end - pos));
        pos = end + 1;
    }
}

std::string FileViewerFormatField(std::string_view field, int decimals)
{
    // strchr also finds the NUL that ends its list, so a field starting with a NUL byte is ruled
    // out first.
    if (decimals < 0 || field.empty() || field.front() == '\0'
        || std::strchr("0123456789+-.", field.front()) == nullptr)
        return std::string(field);
    // Read as the number at the start of the field, without the locale; a
    // '+' sign is allowed, and nothing readable counts as 0.
    const char* first = field.data();
    const char* last = field.data() + field.size();
    bool negative = false;
    // from_chars takes a '-' but no '+', so one sign is read by hand. A second one, as in "+-5",
    // has to be caught below, or from_chars would read it as -5.
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
    }
    double value = 0.0;
    if (first == last || *first == '+' || *first == '-') {
        negative = false;
    } else {
        // Reading stops at the first character that does not fit: "12.5m" gives 12.5 and the rest
        // is dropped.
        auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ec == std::errc::invalid_argument)
            negative = false; // nothing read: 0, without a sign
        else if (result.ec == std::errc::result_out_of_range)
            return std::string(field); // beyond a double: shown as written
    }
    if (negative)
        value = -value;
    value = ShownValue(value, decimals);
    // to_chars rounds exactly as "%.*f" does, without the cost of printf.
    char buffer[400];
    // The largest double has 309 digits before the point; with a sign, the point and 60 decimals
    // that makes 371 characters, which fit the buffer.
    if (decimals <= 60) {
        auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        if (written.ec == std::errc())
            return std::string(buffer, written.ptr);
    }
    // The first call only measures; the NUL of the second falls on the string's own terminator.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    return text;
}

void FileViewerBuildTable(std::string_view text, char delimiter, int decimals, FileViewerTable& table)
{
    table.rows.clear();
    table.columnCount = 0;
    std::vector<std::string_view> fields;
    auto addRow = [&](std::string_view line) {
        FileViewerSplitLine(line, delimiter, fields);
        std::vector<std::string>& row = table.rows.emplace_back();
        row.reserve(fields.size());
        for (std::string_view field : fields)
            row.push_back(FileViewerFormatField(field, decimals));
        if (static_cast<int>(fields.size()) > table.columnCount)
            table.columnCount = static_cast<int>(fields.size());
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        size_t next;
        if (end == std::string_view::npos) {
            end = text.size();
            next = end;
        } else {
            next = end + 1;
            // CR LF is one line end, but LF CR counts as two, with an empty row between them.
            if (text[end] == '\r' && next < text.size() && text[next] == '\n')
                ++next;
        }
        std::string_view line = text.substr(pos, end - pos);
        // A line longer than the limit is shown in pieces, each a row.
        do {
            // An empty line passes here once and gives a row without cells. A line of 2000
            // characters gives pieces of 998, 998 and 4, cut without regard to delimiters.
            addRow(line.substr(0, kFileViewerLineLimit));
            line.remove_prefix(std::min(line.size(), kFileViewerLineLimit));
        } while (!line.empty());
        pos = next;
    }
}

FileViewerError FileViewerReadTable(const CString& path, char delimiter, int decimals, FileViewerTable& table)
{
    // Cleared before anything can fail, so that each error return leaves an empty table.
    table.rows.clear();
    table.columnCount = 0;
    const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileViewerError::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileViewerError::CannotOpen;
    }
    if (info.st_size >= kFileViewerSizeLimit) {
        ::close(fd);
        return FileViewerError::TooLarge;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t have = 0;
    for (;;) {
        // A full buffer must grow before the next read: a read of length 0 returns 0, which would
        // look like the end of the file.
        if (have == text.size())
            text.resize(have + 4096); // the file may have grown since
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0) {
            ::close(fd);
            return FileViewerError::CannotOpen;
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
        if (static_cast<std::int64_t>(have) >= kFileViewerSizeLimit) {
            ::close(fd);
            return FileViewerError::TooLarge;
        }
    }
    ::close(fd);
    // The unread tail of the buffer is all NUL bytes and would make any text look binary in the
    // search below.
    text.resize(have);
    if (text.find('\0') != std::string::npos)
        return FileViewerError::NotText;
    FileViewerBuildTable(text, delimiter, decimals, table);
    return FileViewerError::None;
}
