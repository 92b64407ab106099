// The file viewer's reader: any bytes as a file, read with the delimiter
// and decimals the first two bytes choose. The reader must not crash, must
// refuse binary data, and the table must keep its promises: no line end in
// a cell, no row wider than the column count, no unformatted cell longer
// than a line piece, an empty field (with a delimiter other than a blank)
// only at the end of its row, and every line of the text a row.
// fuzz-options: -max_len=8192
#include "FuzzSupport.h"

#include "exchange/FileViewerText.h"

#include <algorithm>
#include <string>

extern "C" int KW_FUZZ_TEST_ONE_INPUT(file_viewer_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const char kDelimiters[] = { ',', ' ', ';', '\t' };
    const char delimiter = kDelimiters[data[0] % 4];
    const int decimals = static_cast<int>(data[1] % 8) - 1;
    const std::string path = kwfuzz::WriteInput("viewer.csv", data + 2, size - 2);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    FileViewerTable table;
    const FileViewerError error = FileViewerReadTable(CString(path.c_str()), delimiter, decimals, table);
    kwfuzz::ExpectFileUnchanged(path, data + 2, size - 2);
    const bool binary = text.find('\0') != std::string::npos;
    if (binary != (error == FileViewerError::NotText))
        kwfuzz::Fail("binary data was shown, or text was refused as binary");
    if (error != FileViewerError::None && error != FileViewerError::NotText)
        kwfuzz::Fail("a small regular file could not be read");
    if (binary) {
        if (!table.rows.empty())
            kwfuzz::Fail("a refused file left rows behind");
        return 0;
    }

    // Lines by the line ends the reader takes ("\n", "\r\n", a lone "\r").
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        ++lines;
    if (table.rows.size() < lines)
        kwfuzz::Fail("a line of the file has no row");

    for (const std::vector<std::string>& row : table.rows) {
        if (static_cast<int>(row.size()) > table.columnCount)
            kwfuzz::Fail("a row is wider than the column count");
        for (size_t i = 0; i < row.size(); ++i) {
            const std::string& cell = row[i];
            if (cell.find_first_of("\r\n") != std::string::npos)
                kwfuzz::Fail("a line end in a cell");
            if (decimals < 0 && cell.size() > kFileViewerLineLimit)
                kwfuzz::Fail("a cell longer than a line piece");
            if (delimiter != ' ' && cell.empty() && i + 1 != row.size())
                kwfuzz::Fail("an empty field that is not the last of its row");
            if (delimiter == ' ' && (cell.empty() || cell.find(' ') != std::string::npos) && decimals < 0)
                kwfuzz::Fail("a blank-separated field that is empty or holds a blank");
        }
    }
    kwfuzz::RemoveTemp("viewer.csv");
    return 0;
}
