// The feature list Quorrin edits: an ordered list of GIS features, each with
// an ordered list of typed attributes that the field program asks the crew
// to fill in when a point is coded with the feature. The feature list file
// is the only storage of these records.
//
// The records live in namespace quorrin: the field program has records of
// its own for the same file (records/CFeatureList.h), and the two programs'
// tests meet in one test program.
#pragma once

#include "platform/base/CString.h"

#include <variant>
#include <vector>

namespace quorrin {

// The kind is the settings variant's index: Numeric 0, Text 1, Menu 2, TrueFalse 3.
enum class AttributeKind { Numeric = 0, Text = 1, Menu = 2, TrueFalse = 3 };
enum class EntryType { Normal = 0, Required = 1, NotPermitted = 2 };

struct NumericSettings {
    double minimum = 0.0;
    double maximum = 0.0;
    int decimalPlaces = 2; // 0 to 6
    double defaultValue = 0.0;
};

struct TextSettings {
    int maximumLength = 30; // 0 to 1000
    CString defaultText;
};

struct MenuItem {
    CString text;
    bool isDefault = false;

    bool operator==(const MenuItem& other) const { return text == other.text && isDefault == other.isDefault; }
};
using MenuSettings = std::vector<MenuItem>;

struct TrueFalseSettings {
    bool defaultValue = false;
};

using AttributeSettings = std::variant<NumericSettings, TextSettings, MenuSettings, TrueFalseSettings>;

struct AttributeItem {
    CString description;
    CString databaseField;
    // Kept as read: a file may carry a value outside 0 to 2.
    int entryType = static_cast<int>(EntryType::Normal);
    AttributeSettings settings;

    AttributeKind Kind() const { return static_cast<AttributeKind>(settings.index()); }
    NumericSettings& Numeric() { return std::get<NumericSettings>(settings); }
    const NumericSettings& Numeric() const { return std::get<NumericSettings>(settings); }
    TextSettings& Text() { return std::get<TextSettings>(settings); }
    const TextSettings& Text() const { return std::get<TextSettings>(settings); }
    MenuSettings& Menu() { return std::get<MenuSettings>(settings); }
    const MenuSettings& Menu() const { return std::get<MenuSettings>(settings); }
    TrueFalseSettings& TrueFalse() { return std::get<TrueFalseSettings>(settings); }
    const TrueFalseSettings& TrueFalse() const { return std::get<TrueFalseSettings>(settings); }

    // A new attribute of a kind with the defaults Add Attribute starts from.
    static AttributeItem MakeNew(AttributeKind kind);

    bool operator==(const AttributeItem& other) const;
};

struct FeatureItem {
    CString description;
    CString databaseFile;
    std::vector<AttributeItem> attributes;

    bool operator==(const FeatureItem& other) const;
};

using FeatureList = std::vector<FeatureItem>;

// Grid labels of a kind and of an entry type (empty for a value outside them).
CString DataTypeName(AttributeKind kind);
CString EntryTypeName(int entryType);

// The column name derived from a description: capitals, spaces as
// underscores, one leading digit dropped, every character a table's field
// name cannot hold removed (the field character set among them), at most
// 10 characters (featurelist::MakeFieldName, the field program's rule too).
CString MakeDatabaseField(const CString& text);
// The characters a database field may not hold (the grave accent first, a
// backslash last).
extern const char kFieldCharacterSet[];

// The editing rules of a menu's default mark.
void AddMenuItem(MenuSettings& items, const CString& text);
// Removes the item; when it carried the mark and items remain, the first
// one gets it.
void DeleteMenuItem(MenuSettings& items, int index);
void SetMenuDefault(MenuSettings& items, int index);
// Exchanges two neighbouring elements of any of the list's arrays.
template <class T> void ExchangeNeighbours(std::vector<T>& items, int first)
{
    if (first >= 0 && first + 1 < static_cast<int>(items.size()))
        std::swap(items[static_cast<size_t>(first)], items[static_cast<size_t>(first) + 1]);
}
// Removes every comma (the file cannot carry one inside a text).
CString RemoveCommas(const CString& text);

} // namespace quorrin
