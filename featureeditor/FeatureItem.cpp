/*
 * Makes and compares the records of the feature list, labels them for the grids and keeps a menu's
 * default mark. The settings alternative that AttributeItem::MakeNew picks is what fixes the
 * attribute's kind; no separate field holds it. Comparing two features goes down through their
 * attributes, in order, to SameSettings, so the same attributes in another order are unequal. The
 * menu functions work on the item list in place and ignore an index outside it.
 */
#include "featureeditor/FeatureItem.h"

#include "platform/base/FeatureListRules.h"

#include <cstring>
#include <string>

namespace quorrin {

const char kFieldCharacterSet[] = "`~., ;:!@#$%^&*()-+={}[]<>\\";

AttributeItem AttributeItem::MakeNew(AttributeKind kind)
{
    AttributeItem item;
    switch (kind) {
    case AttributeKind::Numeric:
        item.settings = NumericSettings {};
        break;
    case AttributeKind::Text:
        item.settings = TextSettings {};
        break;
    case AttributeKind::Menu:
        item.settings = MenuSettings {};
        break;
    case AttributeKind::TrueFalse:
        item.settings = TrueFalseSettings {};
        break;
    }
    return item;
}

namespace {

// The index test comes first because std::get throws when the other variant holds a different
// alternative. Past it, one get_if on a settles the type of both.
bool SameSettings(const AttributeSettings& a, const AttributeSettings& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* n = std::get_if<NumericSettings>(&a)) {
        const NumericSettings& m = std::get<NumericSettings>(b);
        return n->minimum == m.minimum && n->maximum == m.maximum && n->decimalPlaces == m.decimalPlaces
            && n->defaultValue == m.defaultValue;
    }
    if (const auto* t = std::get_if<TextSettings>(&a)) {
        const TextSettings& u = std::get<TextSettings>(b);
        return t->maximumLength == u.maximumLength && t->defaultText == u.defaultText;
    }
    if (const auto* items = std::get_if<MenuSettings>(&a))
        return *items == std::get<MenuSettings>(b);
    return std::get<TrueFalseSettings>(a).defaultValue == std::get<TrueFalseSettings>(b).defaultValue;
}

} // namespace

bool AttributeItem::operator==(const AttributeItem& other) const
{
    return description == other.description && databaseField == other.databaseField
        && entryType == other.entryType && SameSettings(settings, other.settings);
}

bool FeatureItem::operator==(const FeatureItem& other) const
{
    return description == other.description && databaseFile == other.databaseFile
        && attributes == other.attributes;
}

CString DataTypeName(AttributeKind kind)
{
    switch (kind) {
    case AttributeKind::Numeric:
        return "Numeric";
    case AttributeKind::Text:
        return "Text";
    case AttributeKind::Menu:
        return "Menu";
    case AttributeKind::TrueFalse:
        return "True/False";
    }
    return CString();
}

CString EntryTypeName(int entryType)
{
    // Takes an int, not EntryType, since a file's value is kept as read: 7 gives an empty label.
    switch (entryType) {
    case 0:
        return "Normal";
    case 1:
        return "Required";
    case 2:
        return "Not Permitted";
    default:
        return CString();
    }
}

CString MakeDatabaseField(const CString& text)
{
    return CString(featurelist::MakeFieldName(text.str()));
}

void AddMenuItem(MenuSettings& items, const CString& text)
{
    MenuItem item;
    item.text = text;
    // Tested before the push, so only the first item of an empty menu gets the mark.
    item.isDefault = items.empty();
    items.push_back(item);
}

void DeleteMenuItem(MenuSettings& items, int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // Read before the erase destroys the item. With A, B (marked) and C, deleting index 1 leaves A
    // and C, and A takes the mark.
    const bool wasDefault = items[static_cast<size_t>(index)].isDefault;
    items.erase(items.begin() + index);
    if (wasDefault && !items.empty())
        items.front().isDefault = true;
}

void SetMenuDefault(MenuSettings& items, int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // Every mark is cleared first, so exactly one remains even if several items carried it.
    for (MenuItem& item : items)
        item.isDefault = false;
    items[static_cast<size_t>(index)].isDefault = true;
}

CString RemoveCommas(const CString& text)
{
    CString out = text;
    out.Remove(',');
    return out;
}

} // namespace quorrin
