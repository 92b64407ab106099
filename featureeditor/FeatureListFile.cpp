#include "featureeditor/FeatureListFile.h"

#include "platform/base/CommaFields.h"
#include "platform/base/FeatureListRules.h"
#include "platform/base/FileIo.h"
#include "platform/base/NumberText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorrin {

namespace {

constexpr const char kLineEnd[] = "\r\n";

// The decimal places a value is written with: the file's printf precision
// must stay a small number whatever a file said.
int WrittenDecimals(int decimals)
{
    return decimals < 0 ? 0 : (decimals > 6 ? 6 : decimals);
}

// Leading sign and digits of a text; no digits give 0, a value beyond an
// int is held at its end.
int LeadingInt(std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

void AppendLine(std::string& out, const CString& line)
{
    out += line.str();
    out += kLineEnd;
}

CString Field(std::string_view line, int n)
{
    return CString(ExtractField(line, n));
}

// The reader's state over the lines of one file.
class FeatureListReader {
public:
    explicit FeatureListReader(FeatureList& list)
        : m_list(list)
    {
    }

    void ReadLine(std::string_view line)
    {
        // The line after a feature heading is the feature's, whatever its
        // description begins with ("$F" too).
        if (m_expectFeature) {
            FeatureItem feature;
            feature.description = Field(line, 0);
            feature.databaseFile = Field(line, 6);
            if (feature.databaseFile.IsEmpty())
                feature.databaseFile = feature.description;
            m_list.push_back(std::move(feature));
            m_expectFeature = false;
            m_inFeature = true;
            return;
        }
        if (!line.empty() && line[0] == '$')
            m_inFeature = false;
        if (line.size() >= 2 && line[0] == '$' && line[1] == 'F') {
            // Features come only through consecutive numbers: a missing
            // number drops the rest, a repeated one only itself.
            const long long number = LeadingDigits(line.substr(2));
            if (number == static_cast<long long>(m_list.size()) + 1)
                m_expectFeature = true;
            else if (m_skippedHeading.empty())
                m_skippedHeading = std::string(line);
            return;
        }
        if (m_inFeature)
            ReadAttributeLine(line);
    }

private:
    // Digits only (no sign), as a feature heading's number is read; no
    // digits give 0.
    static long long LeadingDigits(std::string_view text)
    {
        long long value = 0;
        for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = std::min(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
        return value;
    }

    static AttributeItem FirstLine(std::string_view line, AttributeKind kind)
    {
        AttributeItem item = AttributeItem::MakeNew(kind);
        item.description = Field(line, 1);
        item.databaseField = MakeDatabaseField(item.description);
        return item;
    }

    static void ReadMenuItems(std::string_view line, MenuSettings& items)
    {
        // Split once: a menu line of many thousand items is read field by
        // field.
        const CommaFields fields(line);
        const int commas = fields.Count() - 1;
        // Only the items whose fields the line holds: a count of two
        // billion on a short line must not make two billion empty items.
        const int itemsHeld = commas >= 3 ? (commas - 3) / 3 : 0;
        const int count = std::min(LeadingInt(fields.Field(2)), itemsHeld);
        const int defaultPosition = LeadingInt(fields.Field(3));
        auto text = [&fields](int n) {
            const std::string_view field = fields.Field(n);
            return CString(field.data(), static_cast<int>(field.size()));
        };
        for (int k = 1; k <= count; ++k) {
            const int subCount = LeadingInt(fields.Field(3 * k + 2));
            if (subCount < 0)
                continue;
            const CString itemText = text(3 * k + 1);
            if (subCount == 0) {
                items.push_back({ itemText, k == defaultPosition });
                continue;
            }
            // An item with sub-items stands for one item per sub-name, the
            // sub-names following the item list; the field program reads
            // them the same way, and they are written back as plain items.
            // The menu never holds more items than the line has fields, so
            // that a line of many such items stays a line's work.
            const int firstName = 3 * count + 4;
            const int namesHeld = std::max(0, commas - firstName);
            for (int j = 0; j < std::min(subCount, namesHeld) && static_cast<int>(items.size()) <= commas; ++j)
                items.push_back({ itemText + " - " + text(firstName + j), j == 0 && k == defaultPosition });
        }
    }

    void ReadAttributeLine(std::string_view line)
    {
        std::vector<AttributeItem>& attributes = m_list.back().attributes;
        switch (FieldAsInt(line, 0)) {
        case 1: {
            AttributeItem item = FirstLine(line, AttributeKind::Text);
            item.Text().maximumLength = FieldAsInt(line, 2);
            attributes.push_back(std::move(item));
            break;
        }
        case 2: {
            AttributeItem item = FirstLine(line, AttributeKind::Numeric);
            NumericSettings& numeric = item.Numeric();
            // The dialog offers 0 to 6 places, and the writer's precision
            // must stay small whatever a file said.
            numeric.decimalPlaces = WrittenDecimals(FieldAsInt(line, 2));
            numeric.maximum = FieldAsDouble(line, 3);
            numeric.minimum = FieldAsDouble(line, 4);
            numeric.defaultValue = FieldAsDouble(line, 5);
            attributes.push_back(std::move(item));
            break;
        }
        case 3: {
            AttributeItem item = FirstLine(line, AttributeKind::Menu);
            ReadMenuItems(line, item.Menu());
            attributes.push_back(std::move(item));
            break;
        }
        case 100:
            CompleteAttribute(line, AttributeKind::Text);
            break;
        case 200:
            CompleteAttribute(line, AttributeKind::Numeric);
            break;
        case 300:
            CompleteAttribute(line, AttributeKind::Menu);
            break;
        case 500: {
            AttributeItem item = AttributeItem::MakeNew(AttributeKind::TrueFalse);
            item.description = Field(line, 1);
            item.databaseField = Field(line, 2);
            item.entryType = FieldAsInt(line, 3);
            item.TrueFalse().defaultValue = ExtractField(line, 4) == std::string_view("TRUE");
            attributes.push_back(std::move(item));
            break;
        }
        default:
            break;
        }
    }

    // A second line completes the attribute just read when it is of its
    // own kind; anywhere else it is ignored.
    void CompleteAttribute(std::string_view line, AttributeKind kind)
    {
        std::vector<AttributeItem>& attributes = m_list.back().attributes;
        if (attributes.empty() || attributes.back().Kind() != kind)
            return;
        AttributeItem& item = attributes.back();
        item.databaseField = Field(line, 1);
        item.entryType = FieldAsInt(line, 2);
        if (kind == AttributeKind::Text)
            item.Text().defaultText = Field(line, 3);
    }

public:
    // The first feature heading skipped for its number; empty when none.
    const std::string& SkippedHeading() const { return m_skippedHeading; }

private:
    FeatureList& m_list;
    std::string m_skippedHeading;
    bool m_expectFeature = false;
    bool m_inFeature = false;
};

} // namespace

int CountFields(std::string_view line)
{
    if (line.empty())
        return 0;
    int commas = 0;
    for (char c : line)
        if (c == ',')
            ++commas;
    return commas + 1;
}

std::string_view ExtractField(std::string_view line, int n)
{
    if (n < 0)
        return {};
    size_t start = 0;
    for (int comma = 0; comma < n; ++comma) {
        const size_t at = line.find(',', start);
        if (at == std::string_view::npos)
            return {};
        start = at + 1;
    }
    const size_t end = line.find(',', start);
    if (end == std::string_view::npos)
        return {};
    return line.substr(start, end - start);
}

int FieldAsInt(std::string_view line, int n)
{
    return LeadingInt(ExtractField(line, n));
}

double FieldAsDouble(std::string_view line, int n)
{
    const std::string field(ExtractField(line, n));
    if (field.empty())
        return 0.0;
    double value = 0.0;
    if (std::sscanf(field.c_str(), "%lf", &value) != 1 || !std::isfinite(value))
        return 0.0;
    return value;
}

std::string WriteFeatureListText(const FeatureList& list)
{
    std::string out;
    out.reserve(64 + list.size() * 256);
    AppendLine(out, "$Kestrelwick Feature File");
    AppendLine(out, "$Ver");
    AppendLine(out, "1.00");
    AppendLine(out, "$#Features:");
    CString line;
    line.Format("%d", static_cast<int>(list.size()));
    AppendLine(out, line);
    int number = 0;
    for (const FeatureItem& feature : list) {
        line.Format("$F%d", ++number);
        AppendLine(out, line);
        line.Format("%s,,1,,,,%s,", feature.description.c_str(), feature.databaseFile.c_str());
        AppendLine(out, line);
        for (const AttributeItem& item : feature.attributes) {
            const char* description = item.description.c_str();
            const char* field = item.databaseField.c_str();
            switch (item.Kind()) {
            case AttributeKind::Text:
                line.Format("1,%s,%d,", description, item.Text().maximumLength);
                AppendLine(out, line);
                line.Format("100,%s,%d,%s,", field, item.entryType, item.Text().defaultText.c_str());
                AppendLine(out, line);
                break;
            case AttributeKind::Numeric: {
                const NumericSettings& n = item.Numeric();
                const int places = WrittenDecimals(n.decimalPlaces);
                line.Format("2,%s,%d,%s,%s,%s,-1,", description, places, FixedText(n.maximum, places).c_str(),
                    FixedText(n.minimum, places).c_str(), FixedText(n.defaultValue, places).c_str());
                AppendLine(out, line);
                line.Format("200,%s,%d,", field, item.entryType);
                AppendLine(out, line);
                break;
            }
            case AttributeKind::Menu: {
                const MenuSettings& items = item.Menu();
                line.Format("3,%s,%d,", description, static_cast<int>(items.size()));
                // One position field always: 0 (no item) when none is
                // marked, which both readers take as no default.
                int position = 0;
                for (size_t k = 0; k < items.size() && position == 0; ++k)
                    if (items[k].isDefault)
                        position = static_cast<int>(k) + 1;
                line.AppendFormat("%d,", position);
                std::string text = line.str();
                for (const MenuItem& menuItem : items) {
                    text += menuItem.text.str();
                    text += ",0,1,";
                }
                AppendLine(out, CString(text));
                line.Format("300,%s,%d,", field, item.entryType);
                AppendLine(out, line);
                break;
            }
            case AttributeKind::TrueFalse:
                line.Format("500,%s,%s,%d,%s,", description, field, item.entryType,
                    item.TrueFalse().defaultValue ? "TRUE" : "FALSE");
                AppendLine(out, line);
                break;
            }
        }
    }
    AppendLine(out, "$End of File");
    return out;
}

FeatureList ReadFeatureListText(std::string_view encoded, std::string* notWhole)
{
    std::string decoded;
    const bool sound = featurelist::DecodeFeatureListBytes(encoded, decoded);
    const std::string_view bytes = decoded;
    FeatureList list;
    FeatureListReader reader(list);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        // Text mode: the line end is CR LF (a lone LF is taken too).
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The program's texts end at a zero byte; so does a line of a
        // binary file.
        const size_t zero = line.find('\0');
        if (zero != std::string_view::npos)
            line = line.substr(0, zero);
        reader.ReadLine(line);
        start = next;
    }
    if (notWhole != nullptr) {
        notWhole->clear();
        if (!sound)
            *notWhole = "it holds characters that a feature list cannot hold";
        else if (!reader.SkippedHeading().empty())
            *notWhole = "the feature heading " + reader.SkippedHeading() + " is out of order, and its feature is left out";
        else if (!featurelist::EndsWithEndMark(bytes))
            *notWhole = "it ends before its last line (" + std::string(featurelist::kEndMark) + "): it was cut short";
    }
    return list;
}

std::vector<std::string> FeatureListProblems(const FeatureList& list)
{
    std::vector<featurelist::Feature> facts;
    facts.reserve(list.size());
    for (const FeatureItem& feature : list) {
        featurelist::Feature fact;
        fact.description = feature.description.str();
        fact.tableName = feature.databaseFile.str();
        for (const AttributeItem& item : feature.attributes) {
            featurelist::Attribute attribute;
            attribute.description = item.description.str();
            attribute.fieldName = item.databaseField.str();
            switch (item.Kind()) {
            case AttributeKind::Text:
                attribute.kind = featurelist::Kind::Text;
                attribute.textLength = item.Text().maximumLength;
                break;
            case AttributeKind::Numeric:
                attribute.kind = featurelist::Kind::Numeric;
                attribute.minimum = item.Numeric().minimum;
                attribute.maximum = item.Numeric().maximum;
                attribute.decimals = WrittenDecimals(item.Numeric().decimalPlaces);
                break;
            case AttributeKind::Menu:
                attribute.kind = featurelist::Kind::Menu;
                for (const MenuItem& menuItem : item.Menu())
                    attribute.menuItems.push_back(menuItem.text.str());
                break;
            case AttributeKind::TrueFalse:
                attribute.kind = featurelist::Kind::TrueFalse;
                break;
            }
            fact.attributes.push_back(std::move(attribute));
        }
        facts.push_back(std::move(fact));
    }
    return featurelist::CheckFeatureList(facts);
}

bool SaveFeatureListFile(const CString& path, const FeatureList& list)
{
    return WriteFileAtomic(path, WriteFeatureListText(list));
}

bool LoadFeatureListFile(const CString& path, FeatureList& list, std::string* notWhole)
{
    list.clear();
    if (notWhole != nullptr)
        notWhole->clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    list = ReadFeatureListText(bytes, notWhole);
    return true;
}

} // namespace quorrin
