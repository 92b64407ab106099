#include "records/CFeatureList.h"

#include "foundation/LoadStr.h"
#include "platform/base/CommaFields.h"
#include "platform/base/FeatureListRules.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "platform/win/WinLayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The one context of tests and programs without an application object.
Code4& FallbackEngine()
{
    static Code4 engine;
    return engine;
}

} // namespace

CFeatureList::CFeatureList() = default;

CFeatureList::~CFeatureList()
{
    Clear();
}

Code4& CFeatureList::Engine() const
{
    CKestrelwickApp* app = GetApp();
    CDbfContext* context = app != nullptr ? app->GetDbfContext() : nullptr;
    return context != nullptr ? context->GetCode4() : FallbackEngine();
}

int CFeatureList::Clear()
{
    for (FeatureDef& feature : m_features)
        CloseFeatureTable(feature);
    m_features.clear();
    m_loaded = 0;
    return 0;
}

int CFeatureList::CountFields(const char* line)
{
    if (line == nullptr || line[0] == '\0')
        return 0;
    int commas = 0;
    for (const char* p = line; *p != '\0'; ++p)
        if (*p == ',')
            ++commas;
    return commas + 1;
}

const char* CFeatureList::GetField(CString& out, const char* line, int index)
{
    out.Empty();
    if (line == nullptr || line[0] == '\0' || index < 0)
        return out;
    const char* start = line;
    for (int comma = 0; comma < index; ++comma) {
        start = std::strchr(start, ',');
        if (start == nullptr)
            return out;
        ++start;
    }
    const char* end = std::strchr(start, ',');
    if (end == nullptr)
        return out; // the last field of a line without a comma after it
    out = CString(std::string(start, static_cast<size_t>(end - start)).c_str());
    return out;
}

int CFeatureList::GetInt(const char* line, int index)
{
    CString field;
    GetField(field, line, index);
    return field.IsEmpty() ? 0 : static_cast<int>(std::strtol(field, nullptr, 10));
}

double CFeatureList::GetDouble(const char* line, int index)
{
    CString field;
    GetField(field, line, index);
    const double value = field.IsEmpty() ? 0.0 : std::strtod(field, nullptr);
    // "inf", "nan" or a value beyond a double's range is no number of an
    // attribute: it reads as 0, as text that is no number does.
    return std::isfinite(value) ? value : 0.0;
}

CString CFeatureList::MakeDbfFieldName(const CString& text)
{
    return CString(featurelist::MakeFieldName(text.str()));
}

bool CFeatureList::IsValidTableName(const CString& name)
{
    return featurelist::IsValidTableName(name.str());
}

// ------------------------------------------------------------ reading

int CFeatureList::Parse(const char* fileName)
{
    Clear();
    CString found = fileName != nullptr ? ResolvePathNoCase(CString(fileName)) : CString();
    std::string bytes;
    std::string text;
    bool sound = true;
    if (!found.IsEmpty() && ReadWholeFile(found, bytes)) {
        // A list another program saved as UTF-8 or UTF-16 reads as its text.
        sound = featurelist::DecodeFeatureListBytes(bytes, text);
        bool featureLineNext = false;
        bool inAttributes = false;
        size_t start = 0;
        // Whole lines: a long line is one line, never a run of fake ones.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            const size_t next = end == std::string::npos ? text.size() : end + 1;
            if (end == std::string::npos)
                end = text.size();
            std::string raw = text.substr(start, end - start);
            start = next;
            while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n'))
                raw.pop_back();
            CString line(raw.c_str());
            // The line after a feature heading is the feature's, whatever
            // its description begins with ("$F" too).
            if (featureLineNext) {
                ReadFeatureLine(line);
                featureLineNext = false;
                inAttributes = true;
                continue;
            }
            if (!line.IsEmpty() && line[0] == '$')
                inAttributes = false;
            if (line.GetLength() >= 2 && line[0] == '$' && line[1] == 'F') {
                // A feature header. Its number is normally the next one; a
                // gap in the numbering (a feature removed by hand) does not
                // cost the features after it.
                int number = static_cast<int>(std::strtol(line.c_str() + 2, nullptr, 10));
                if (number > 0)
                    featureLineNext = true;
                continue;
            }
            if (inAttributes)
                ReadAttributeLine(line);
        }
        m_loaded = 1;
    }
    if (!m_loaded)
        return 0;
    // What the tables cannot keep is named once, here, before any point is
    // taken; a table name that could reach outside the project folder
    // leaves its feature for the entry dialog without a table.
    std::vector<std::string> problems = CheckFeatureList();
    if (!sound)
        problems.insert(problems.begin(), "The file holds characters that a feature list cannot hold.");
    else if (!featurelist::EndsWithEndMark(text))
        problems.insert(problems.begin(),
            "The file ends before its last line (" + std::string(featurelist::kEndMark)
                + "): it was cut short, and the features after the last one read are missing.");
    if (!problems.empty()) {
        CMessageDlg box(CString("Feature List"));
        box.ShowOk(CString(featurelist::DescribeProblems(
            "The feature list " + std::string(found.str())
                + " needs attention: as it stands, not every point's attributes can be stored whole.",
            problems)));
    }
    // Every table field is made and written under the name the rule cuts
    // from the list's (a list made elsewhere may have longer ones), and a
    // text entry is never longer than its field.
    for (FeatureDef& feature : m_features) {
        for (AttributeDef& def : *feature.attributes) {
            def.fieldName = CString(featurelist::TableFieldName(def.fieldName.str()));
            if (def.textOptions)
                for (TextOption& option : *def.textOptions)
                    option.maximumLength = std::min(option.maximumLength, featurelist::kMaxTextLength);
        }
    }
    return m_loaded;
}

std::vector<std::string> CFeatureList::CheckFeatureList() const
{
    std::vector<featurelist::Feature> facts;
    facts.reserve(m_features.size());
    for (const FeatureDef& feature : m_features) {
        featurelist::Feature fact;
        fact.description = feature.description.str();
        fact.tableName = feature.tableName.str();
        for (const AttributeDef& def : *feature.attributes) {
            featurelist::Attribute attribute;
            attribute.description = def.name.str();
            attribute.fieldName = def.fieldName.str();
            switch (def.kind) {
            case AttributeText:
                attribute.kind = featurelist::Kind::Text;
                if (def.textOptions && !def.textOptions->empty())
                    attribute.textLength = def.textOptions->front().maximumLength;
                break;
            case AttributeNumeric:
                attribute.kind = featurelist::Kind::Numeric;
                if (def.numericOptions && !def.numericOptions->empty()) {
                    attribute.minimum = def.numericOptions->front().minimum;
                    attribute.maximum = def.numericOptions->front().maximum;
                    attribute.decimals = def.numericOptions->front().decimals;
                }
                break;
            case AttributeMenu:
                attribute.kind = featurelist::Kind::Menu;
                if (def.menuItems)
                    for (const MenuItem& item : *def.menuItems)
                        attribute.menuItems.push_back(item.text.str());
                break;
            default:
                attribute.kind = featurelist::Kind::TrueFalse;
                break;
            }
            fact.attributes.push_back(std::move(attribute));
        }
        facts.push_back(std::move(fact));
    }
    return featurelist::CheckFeatureList(facts);
}

void CFeatureList::ReadFeatureLine(const CString& line)
{
    FeatureDef feature;
    GetField(feature.description, line, 0);
    GetField(feature.tableName, line, 6);
    if (feature.tableName.IsEmpty())
        feature.tableName = feature.description;
    int kind = GetInt(line, 2);
    feature.shapeType = kind == 2 ? 13 : (kind == 3 ? 15 : 11);
    feature.attributes = std::make_shared<std::vector<AttributeDef>>();
    m_features.push_back(feature);
}

void CFeatureList::ReadAttributeLine(const CString& line)
{
    if (m_features.empty())
        return;
    std::vector<AttributeDef>& attributes = *m_features.back().attributes;
    AttributeDef* last = attributes.empty() ? nullptr : &attributes.back();
    // Split once: a menu line of many thousand items is read field by field.
    const CommaFields fields(std::string_view(line.c_str(), static_cast<size_t>(line.GetLength())));
    auto text = [&fields](int index) {
        const std::string_view field = fields.Field(index);
        return CString(field.data(), static_cast<int>(field.size()));
    };
    auto integer = [&fields](int index) {
        const std::string field(fields.Field(index));
        return field.empty() ? 0 : static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
    };
    auto number = [&fields](int index) {
        const std::string field(fields.Field(index));
        const double value = field.empty() ? 0.0 : std::strtod(field.c_str(), nullptr);
        // "inf", "nan" or a value beyond a double's range is no number of
        // an attribute: it reads as 0, as text that is no number does.
        return std::isfinite(value) ? value : 0.0;
    };
    switch (integer(0)) {
    case 1: {
        AttributeDef def;
        def.name = text(1);
        def.fieldName = MakeDbfFieldName(def.name);
        def.kind = AttributeText;
        TextOption option;
        option.maximumLength = integer(2);
        def.textOptions = std::make_shared<std::vector<TextOption>>(1, option);
        attributes.push_back(def);
        break;
    }
    case 2: {
        AttributeDef def;
        def.name = text(1);
        def.fieldName = MakeDbfFieldName(def.name);
        def.kind = AttributeNumeric;
        NumericOption option;
        option.decimals = integer(2);
        option.maximum = number(3);
        option.minimum = number(4);
        option.defaultValue = number(5);
        def.numericOptions = std::make_shared<std::vector<NumericOption>>(1, option);
        attributes.push_back(def);
        break;
    }
    case 3: {
        AttributeDef def;
        def.name = text(1);
        def.fieldName = MakeDbfFieldName(def.name);
        def.kind = AttributeMenu;
        def.menuItems = std::make_shared<std::vector<MenuItem>>();
        int count = integer(2);
        int defaultNumber = integer(3);
        int fieldCount = fields.Count();
        // A count the line cannot hold (compared by division: 3 * count
        // overflows for a count near the largest int).
        if (count < 0 || count > (fieldCount - 4) / 3)
            count = fieldCount > 4 ? (fieldCount - 4) / 3 : 0;
        for (int i = 0; i < count; ++i) {
            const CString itemText = text(4 + 3 * i);
            int subCount = integer(5 + 3 * i);
            if (subCount <= 0) {
                MenuItem item;
                item.text = itemText;
                item.isDefault = defaultNumber == i + 1 ? 1 : 0;
                def.menuItems->push_back(item);
                continue;
            }
            // Every item with sub-items takes the same names after the
            // item list; the menu never holds more items than the line has
            // fields, so that a line of many such items stays a line's work.
            subCount = std::min(subCount, fieldCount);
            for (int j = 0; j < subCount && static_cast<int>(def.menuItems->size()) < fieldCount; ++j) {
                MenuItem item;
                item.text = itemText + " - " + text(4 + 3 * count + j);
                item.isDefault = (j == 0 && defaultNumber == i + 1) ? 1 : 0;
                def.menuItems->push_back(item);
            }
        }
        attributes.push_back(def);
        break;
    }
    case 500: {
        AttributeDef def;
        def.name = text(1);
        def.fieldName = text(2);
        def.kind = AttributeTrueFalse;
        def.entryType = integer(3);
        TrueFalseOption option;
        option.defaultValue = fields.Field(4) == std::string_view("TRUE") ? 1 : 0;
        def.trueFalseOptions = std::make_shared<std::vector<TrueFalseOption>>(1, option);
        attributes.push_back(def);
        break;
    }
    case 100:
    case 200:
    case 300:
        // A second line needs the attribute it completes; a text default
        // needs a text attribute.
        if (last == nullptr)
            return;
        last->fieldName = text(1);
        last->entryType = integer(2);
        if (integer(0) == 100 && last->textOptions && !last->textOptions->empty())
            last->textOptions->back().defaultText = text(3);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ selection

void CFeatureList::ResetSelection()
{
    m_currentFeature = -1;
    m_selectedFeature = -1;
    m_pointId.Empty();
    m_defaultFeature.Empty();
}

FeatureDef& CFeatureList::GetFeature(FeatureDef& out, int index) const
{
    if (index < 0 || index >= GetFeatureCount()) {
        out = FeatureDef();
        out.shapeType = 0;
        return out;
    }
    out = m_features[static_cast<size_t>(index)];
    return out;
}

int CFeatureList::FillFeatureList(CStringArray& texts, CArray<int, int>& itemData, int& selected) const
{
    texts.RemoveAll();
    itemData.RemoveAll();
    texts.Add(LoadStr(21897, "<None>"));
    itemData.Add(-1);
    selected = 0;
    if (!m_loaded)
        return 1;
    int match = -1;
    for (int i = 0; i < GetFeatureCount(); ++i) {
        texts.Add(m_features[static_cast<size_t>(i)].description);
        itemData.Add(i);
        if (m_features[static_cast<size_t>(i)].description.CompareNoCase(m_defaultFeature) == 0)
            match = i;
    }
    if (match >= 0 && !m_defaultFeature.IsEmpty()) {
        selected = match + 1;
        return 1;
    }
    int feature = m_selectedFeature >= 0 ? m_selectedFeature : m_currentFeature;
    selected = feature >= 0 && feature < GetFeatureCount() ? feature + 1 : 0;
    return 0;
}

int CFeatureList::FillFeatureCombo(CComboBox& combo) const
{
    CStringArray texts;
    CArray<int, int> itemData;
    int selected = 0;
    const int chosenByDefault = FillFeatureList(texts, itemData, selected);
    combo.ResetContent();
    for (int i = 0; i < texts.GetSize(); ++i) {
        const int index = combo.AddString(texts[i]);
        combo.SetItemData(index, static_cast<DWORD_PTR>(static_cast<intptr_t>(itemData[i])));
    }
    combo.SetCurSel(selected);
    return chosenByDefault;
}
