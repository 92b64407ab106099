#include "cogotools/PointPattern.h"

#include "foundation/LoadStr.h"
#include "platform/base/FileIo.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"
#include "ui/FileBrowserDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pointpattern {

namespace {

constexpr size_t kPatternLineLimit = 299;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One decimal number at `at` (a sign, digits with at most one point, an
// exponent), ended by a blank, a comma or the end of the line. Hexadecimal,
// "inf" and "nan" are no offsets a program writes.
bool ReadNumber(const std::string& line, size_t& at, double& value)
{
    const size_t start = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != ',')
        ++at;
    const std::string token = line.substr(start, at - start);
    if (token.empty() || token.find_first_not_of("0123456789+-.eE") != std::string::npos
        || token.find_first_of("0123456789") == std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && std::isfinite(value);
}

void SkipBlanks(const std::string& line, size_t& at)
{
    while (at < line.size() && IsBlank(line[at]))
        ++at;
}

// A data line is X and Y and nothing else, apart by one comma or by blanks.
// Anything else is another program's layout (decimal commas, a number
// column, semicolons) whose numbers would be read as other offsets.
bool ReadOffsets(const std::string& line, double& x, double& y)
{
    size_t at = 0;
    SkipBlanks(line, at);
    if (!ReadNumber(line, at, x))
        return false;
    SkipBlanks(line, at);
    if (at < line.size() && line[at] == ',') {
        ++at;
        SkipBlanks(line, at);
    }
    if (!ReadNumber(line, at, y))
        return false;
    SkipBlanks(line, at);
    return at == line.size();
}

} // namespace

bool Read(const CString& path, std::vector<PatternPoint>& points, CString& error)
{
    points.clear();
    std::string content;
    if (path.IsEmpty() || !ReadWholeFile(path, content)) {
        error = LoadStr(0, "The pattern file could not be read.");
        return false;
    }
    std::vector<PatternPoint> read;
    size_t start = 0;
    int lineNumber = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++lineNumber;
        bool text = line.size() <= kPatternLineLimit;
        for (char c : line)
            if (static_cast<unsigned char>(c) < 32 && c != '\t')
                text = false;
        if (!text) {
            error = LoadStr(0, "The file is not a point pattern file.");
            return false;
        }
        if (lineNumber == 1) {
            // The header is skipped whatever it holds, unless it is itself
            // an offset: a file another program wrote without the header
            // would otherwise lose its first point without a word.
            PatternPoint point;
            if (ReadOffsets(line, point.x, point.y)) {
                point.xSet = 1;
                point.ySet = 1;
                read.push_back(point);
            }
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue; // a blank line holds no offset
        PatternPoint point;
        if (!ReadOffsets(line, point.x, point.y)) {
            std::string shown = line.substr(0, 40);
            if (shown.size() < line.size())
                shown += "...";
            error.Format(LoadFormatStr(0, "Line %d of the pattern file is not an offset X,Y: \"%s\". The pattern was not loaded.").c_str(),
                lineNumber, shown.c_str());
            return false;
        }
        point.xSet = 1;
        point.ySet = 1;
        read.push_back(point);
    }
    points = std::move(read);
    return true;
}

bool Write(const CString& path, const std::vector<PatternPoint>& points, CString& error)
{
    std::string content = "Point pattern version=1\r\n";
    for (const PatternPoint& p : points) {
        if (!p.IsComplete())
            continue;
        // Room for any two finite values; a line the reader would refuse
        // (an offset beyond some hundred digits) is not written at all.
        char line[1024];
        const int length
            = std::snprintf(line, sizeof(line), "%.3f,%.3f", ShownValue(p.x, 3), ShownValue(p.y, 3));
        if (length < 0 || static_cast<size_t>(length) > kPatternLineLimit) {
            error = LoadStr(0, "An offset of the pattern is too large to be written.");
            return false;
        }
        content.append(line, static_cast<size_t>(length));
        content += "\r\n";
    }
    if (path.IsEmpty() || !WriteFileAtomic(path, content)) {
        error = path.IsEmpty() ? LoadStr(0, "The pattern file could not be written.")
                               : "The pattern file " + UnsavedFileText(path);
        return false;
    }
    return true;
}

void Place(const PatternPoint& point, double insertEast, double insertNorth, double rotationRadians, double& east,
    double& north)
{
    const double c = std::cos(rotationRadians);
    const double s = std::sin(rotationRadians);
    east = insertEast + point.x * c + point.y * s;
    north = insertNorth + point.y * c - point.x * s;
}

bool BrowsePatternFile(CWnd* parent, int mode, CString& path)
{
    CFileBrowserDlg dialog(parent);
    dialog.SetMode(mode);
    if (CKestrelwickApp* app = GetApp())
        dialog.SetFolder(app->GetProjectFolder());
    dialog.SetFilter("*.pattern");
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPath();
    return true;
}

} // namespace pointpattern
