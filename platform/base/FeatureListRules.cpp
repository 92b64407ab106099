/*
 * Checks a feature list against what its attribute tables can hold, derives the tables' field
 * names and widths, and decodes the bytes of the list's file. CheckFeatureList runs the list
 * through the smaller rules and collects a sentence per breach instead of stopping at the first;
 * DescribeProblems joins those sentences into a message. On the reading side
 * DecodeFeatureListBytes picks a decoder from the first bytes. EndsWithEndMark compares
 * single-byte text, so it belongs after the decoding. No state is kept between calls.
 */
#include "platform/base/FeatureListRules.h"

#include "platform/base/CString.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace featurelist {

const char kEndMark[] = "$End of File";

namespace {

bool IsAsciiLetter(char c)
{
    // Plain ranges, not isalpha, so the result does not depend on the locale and bytes above 127
    // do not count.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only a to z change. Accented Windows-1252 letters stay as they are, so names that differ only in
// the case of such a letter count as different.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string Number(long long value)
{
    return std::to_string(value);
}

// Appends the code point as Windows-1252; false when it has no byte there.
bool AppendCodePoint(std::string& out, char32_t cp)
{
    // A zero code point is refused like one that has no byte; the '?' keeps the lost character's
    // place in the text.
    const int byte = cp == 0 ? -1 : CodePointToCp1252(cp);
    if (byte < 0) {
        out += '?';
        return false;
    }
    out += static_cast<char>(byte);
    return true;
}

bool DecodeUtf16(std::string_view bytes, bool littleEndian, std::string& text)
{
    bool whole = bytes.size() % 2 == 0;
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(littleEndian ? (a | (b << 8)) : ((a << 8) | b));
    };
    for (size_t i = 0; i < units; ++i) {
        char32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            // A high and a low surrogate make one character: 0xD83D and 0xDE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. A surrogate without its partner goes on as it is.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        // The &= makes the call each time, so decoding goes on after a lost character; a
        // short-circuiting && would stop appending.
        whole &= AppendCodePoint(text, cp);
    }
    return whole;
}

bool DecodeUtf8(std::string_view bytes, std::string& text)
{
    bool whole = true;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The number of bytes that should follow the lead byte. Bytes 80 to C1 and F5 upwards
        // cannot start a sequence and give 0, which is treated as broken below.
        const int extra = (c >= 0xF0 && c < 0xF5) ? 3 : (c >= 0xE0 && c < 0xF0) ? 2 : (c >= 0xC2 && c < 0xE0) ? 1 : 0;
        if (c < 0x80) {
            whole &= AppendCodePoint(text, c);
            ++i;
            continue;
        }
        // The shift leaves the lead byte's own bits: 5 with one byte to follow, 4 with two, 3 with
        // three. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        char32_t cp = c & (0x3F >> extra);
        bool sound = extra > 0;
        for (int k = 1; sound && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= bytes.size()) {
                sound = false;
                break;
            }
            const auto cc = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            sound = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!sound) {
            text += '?';
            whole = false;
            // Only one byte is skipped, so a good character right after a broken lead byte is
            // still read.
            ++i;
            continue;
        }
        whole &= AppendCodePoint(text, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return whole;
}

} // namespace

std::string MakeFieldName(std::string_view description)
{
    if (description.empty())
        return std::string();
    std::string name = Upper(description);
    std::replace(name.begin(), name.end(), ' ', '_');
    // The digit test comes before the removal, so "-1AB" keeps its digit
    // (and the dialogs then refuse it).
    if (IsAsciiDigit(name[0]))
        name.erase(0, 1);
    // "2nd pole 12" has become "ND_POLE_12" by now, exactly 10 characters. The result is empty
    // when the description holds nothing that may stay.
    std::string kept;
    for (char c : name)
        if (kept.size() < static_cast<size_t>(kMaxFieldNameLength) && (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'))
            kept += c;
    return kept;
}

std::string TableFieldName(std::string_view fieldName)
{
    // "Tree_Height" and "Tree_Height2" both give "TREE_HEIGH", a clash that CheckFeatureList
    // reports within one feature.
    return Upper(fieldName.substr(0, std::min(fieldName.size(), static_cast<size_t>(kMaxFieldNameLength))));
}

bool IsTableFieldName(std::string_view name)
{
    if (name.empty() || name.size() > static_cast<size_t>(kMaxFieldNameLength) || !IsAsciiLetter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

int NumericFieldWidth(double minimum, double maximum, int decimals)
{
    // snprintf returns the full length even when the text is cut, so the width does not depend on
    // the buffer size. For -10 to 100 with 2 places both texts are 6 long and the width is 7.
    char text[400];
    const int places = std::max(decimals, 0);
    const int low = std::snprintf(text, sizeof text, "%.*f", places, minimum);
    const int high = std::snprintf(text, sizeof text, "%.*f", places, maximum);
    return std::max(low, high) + 1;
}

bool IsValidTableName(std::string_view name)
{
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    // The table is a file of this name with ".dbf" after it.
    if (!FileNameFits(CString(std::string(name) + ".dbf")))
        return false;
    return std::none_of(name.begin(), name.end(), [](char ch) {
        // Unsigned, because a byte above 127 in a signed char would be negative and fall under the
        // c < 32 test.
        const auto c = static_cast<unsigned char>(ch);
        return c < 32 || c == 127 || std::strchr("/\\<>:\"|?*", c) != nullptr;
    });
}

std::vector<std::string> CheckFeatureList(const std::vector<Feature>& list)
{
    std::vector<std::string> problems;
    std::map<std::string, std::string> descriptions; // in capitals: as written
    std::map<std::string, std::string> tables; // in capitals: the feature that has it
    for (const Feature& feature : list) {
        const std::string name = Quoted(feature.description);
        const std::string lead = "Feature " + name + ": ";
        const std::string description = Upper(feature.description);
        if (!descriptions.emplace(description, feature.description).second)
            problems.push_back("The feature " + name + " is in the list twice; only the first can be chosen.");
        if (feature.description.find(',') != std::string::npos || feature.tableName.find(',') != std::string::npos)
            problems.push_back(lead + "its description or database file holds a comma, which the file cannot carry.");
        if (!IsValidTableName(feature.tableName)) {
            problems.push_back(lead + "the database file " + Quoted(feature.tableName)
                + " cannot name a file of the project folder.");
        } else {
            // emplace keeps the first owner of a table. A feature repeated in the same spelling is
            // already reported as a duplicate, so it is not reported again for sharing its own
            // table.
            const auto [at, added] = tables.emplace(Upper(feature.tableName), feature.description);
            if (!added && at->second != feature.description)
                problems.push_back("The features " + Quoted(at->second) + " and " + name + " share the database file "
                    + feature.tableName + "; each feature needs a file of its own.");
        }
        if (feature.attributes.size() > static_cast<size_t>(kMaxAttributes))
            problems.push_back(lead + "it has " + Number(static_cast<long long>(feature.attributes.size()))
                + " attributes; a table holds " + Number(kMaxAttributes) + ".");
        // Starts empty for each feature: two features may use the same field names, as each is to
        // have its own table.
        std::map<std::string, std::string> fields; // table field: attribute
        for (const Attribute& attribute : feature.attributes) {
            const std::string what = lead + "the attribute " + Quoted(attribute.description);
            const std::string field = TableFieldName(attribute.fieldName);
            if (attribute.description.find(',') != std::string::npos || attribute.fieldName.find(',') != std::string::npos)
                problems.push_back(what + " holds a comma, which the file cannot carry.");
            // The order matters: only a field that passes the earlier tests enters the map, so a
            // bad name gives one field problem and not a clash as well.
            if (attribute.fieldName.empty()) {
                problems.push_back(what + " has no database field.");
            } else if (!IsTableFieldName(field)) {
                problems.push_back(what + " has the database field " + attribute.fieldName
                    + ", which a table cannot take (a letter A-Z first, then letters, digits and _).");
            } else if (field == "NAME") {
                problems.push_back(what + " has the database field NAME, which holds the point ID.");
            } else if (const auto [at, added] = fields.emplace(field, attribute.description); !added) {
                problems.push_back(lead + "the attributes " + Quoted(at->second) + " and " + Quoted(attribute.description)
                    + " share the database field " + field + " (a field name keeps its first "
                    + Number(kMaxFieldNameLength) + " characters).");
            }
            switch (attribute.kind) {
            case Kind::Text:
                if (attribute.textLength > kMaxTextLength)
                    problems.push_back(what + " takes up to " + Number(attribute.textLength) + " characters; a table field holds "
                        + Number(kMaxTextLength) + ".");
                break;
            case Kind::Numeric: {
                const int width = NumericFieldWidth(attribute.minimum, attribute.maximum, attribute.decimals);
                if (width > kMaxNumericWidth)
                    problems.push_back(what + " needs " + Number(width) + " characters for its range with "
                        + Number(attribute.decimals) + " decimals; a table field holds " + Number(kMaxNumericWidth) + ".");
                break;
            }
            case Kind::Menu:
                // The first bad item ends the loop, so a menu gives at most one item problem
                // however many items break the rule.
                for (const std::string& item : attribute.menuItems) {
                    if (item.size() > static_cast<size_t>(kMaxTextLength)) {
                        problems.push_back(what + " has a menu item longer than " + Number(kMaxTextLength) + " characters.");
                        break;
                    }
                    if (item.find(',') != std::string::npos) {
                        problems.push_back(what + " has a menu item that holds a comma, which the file cannot carry.");
                        break;
                    }
                }
                break;
            case Kind::TrueFalse:
                break;
            }
        }
    }
    return problems;
}

std::string DescribeProblems(const std::string& lead, const std::vector<std::string>& problems, size_t shown)
{
    std::string text = lead;
    for (size_t i = 0; i < problems.size() && i < shown; ++i)
        text += "\n" + problems[i];
    // With 15 problems and `shown` at 12 the last line counts 3. The test also keeps the unsigned
    // subtraction from wrapping.
    if (problems.size() > shown)
        text += "\n... and " + Number(static_cast<long long>(problems.size() - shown)) + " more.";
    return text;
}

bool DecodeFeatureListBytes(std::string_view bytes, std::string& text)
{
    text.clear();
    auto starts = [&bytes](const char* mark, size_t n) { return bytes.size() >= n && std::memcmp(bytes.data(), mark, n) == 0; };
    if (starts("\xFF\xFE", 2))
        return DecodeUtf16(bytes.substr(2), true, text);
    if (starts("\xFE\xFF", 2))
        return DecodeUtf16(bytes.substr(2), false, text);
    if (starts("\xEF\xBB\xBF", 3))
        return DecodeUtf8(bytes.substr(3), text);
    // UTF-16 without a mark: its text is mostly ASCII, every other byte zero.
    if (bytes.size() >= 4 && bytes[0] != '\0' && bytes[1] == '\0' && bytes[2] != '\0' && bytes[3] == '\0')
        return DecodeUtf16(bytes, true, text);
    if (bytes.size() >= 4 && bytes[0] == '\0' && bytes[1] != '\0' && bytes[2] == '\0' && bytes[3] != '\0')
        return DecodeUtf16(bytes, false, text);
    // Nothing points to UTF-16 or marked UTF-8, so the bytes are taken as they stand; UTF-8 needs
    // its mark to be converted.
    text.assign(bytes);
    return text.find('\0') == std::string::npos;
}

bool EndsWithEndMark(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ' || text[end - 1] == '\x1A'))
        --end;
    // Trailing blanks and line ends are gone, so this finds the newline before the last line with
    // text. In "A\n$End of File\r\n" end is 14, the newline is at 1 and the 12 characters from 2
    // are compared. A text of blanks alone leaves an empty line, which does not match.
    const size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    return text.substr(start, end - start) == std::string_view(kEndMark);
}

} // namespace featurelist
