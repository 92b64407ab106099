// The feature list file (".fea"): read whole into the list of features, then
// every feature, its attribute definitions and their options walked as the
// attribute entry dialog walks them.
// The file is only read. Every feature comes from a "$F" line; every
// attribute carries exactly the option array of its kind; a number read
// from a field is finite; and what is read fits what the line holds (no
// more menu entries than the line has fields).
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "platform/base/ResourceText.h"
#include "records/CFeatureList.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <string>

namespace {

CKestrelwickApp* FeaApp()
{
    static CKestrelwickApp app;
    return &app;
}

void CheckAttribute(const AttributeDef& def, size_t size)
{
    const bool numeric = def.numericOptions != nullptr;
    const bool text = def.textOptions != nullptr;
    const bool menu = def.menuItems != nullptr;
    const bool truth = def.trueFalseOptions != nullptr;
    if (numeric + text + menu + truth != 1)
        kwfuzz::Fail("an attribute does not have exactly one option array");
    switch (def.kind) {
    case AttributeNumeric:
        if (!numeric)
            kwfuzz::Fail("a numeric attribute has no numeric options");
        for (const NumericOption& o : *def.numericOptions)
            if (!std::isfinite(o.minimum) || !std::isfinite(o.maximum) || !std::isfinite(o.defaultValue))
                kwfuzz::Fail("a numeric attribute holds a value that is not a finite number");
        break;
    case AttributeText:
        if (!text)
            kwfuzz::Fail("a text attribute has no text options");
        break;
    case AttributeMenu:
        if (!menu)
            kwfuzz::Fail("a menu attribute has no menu items");
        for (const MenuItem& item : *def.menuItems)
            if (item.text.GetLength() > static_cast<int>(2 * size + 3))
                kwfuzz::Fail("a menu item's text is longer than the file could give it");
        break;
    case AttributeTrueFalse:
        if (!truth)
            kwfuzz::Fail("a true/false attribute has no options");
        break;
    default:
        kwfuzz::Fail("an attribute of no known kind");
    }
    if (def.fieldName.GetLength() > static_cast<int>(size))
        kwfuzz::Fail("an attribute's field name is longer than the file");
}

size_t CountFeatureLines(const uint8_t* data, size_t size)
{
    size_t count = 0;
    for (size_t i = 0; i + 1 < size; ++i)
        if (data[i] == '$' && data[i + 1] == 'F' && (i == 0 || data[i - 1] == '\n' || data[i - 1] == '\r'))
            ++count;
    return count;
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(fea_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    FeaApp();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(fea_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("list.fea", data, size);
    {
        CFeatureList list;
        if (list.Parse(path.c_str()) != 1 || !list.IsLoaded())
            kwfuzz::Fail("a feature list file that exists was not read");
        kwfuzz::ExpectFileUnchanged(path, data, size);
        if (static_cast<size_t>(list.GetFeatureCount()) > CountFeatureLines(data, size))
            kwfuzz::Fail("more features than the file has \"$F\" lines");
        for (int i = 0; i < list.GetFeatureCount(); ++i) {
            FeatureDef feature;
            list.GetFeature(feature, i);
            if (feature.attributes == nullptr)
                kwfuzz::Fail("a feature read has no attribute array");
            if (feature.shapeType != 11 && feature.shapeType != 13 && feature.shapeType != 15)
                kwfuzz::Fail("a feature of no shape type");
            for (const AttributeDef& def : *feature.attributes)
                CheckAttribute(def, size);
        }
        CStringArray texts;
        CArray<int, int> itemData;
        int selected = -1;
        list.FillFeatureList(texts, itemData, selected);
        if (texts.GetSize() != list.GetFeatureCount() + 1 || selected < 0
            || selected > list.GetFeatureCount())
            kwfuzz::Fail("the entry dialog's feature list does not list the features");
        list.Clear();
    }
    return 0;
}
