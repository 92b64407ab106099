// The feature list file (".fea") as Quorrin reads it (`ReadFeatureListText`):
// any bytes read into a list of features, which is then written, read back
// and written again. What was read is written and read back the same (the
// second writing equals the first); no more features than the input has
// "$F" lines; numbers are finite and decimal places 0 to 6; and nothing
// read holds a comma, which the file could not carry.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "featureeditor/FeatureListFile.h"

#include <cmath>
#include <string>
#include <string_view>

namespace {

size_t CountHeadings(std::string_view bytes)
{
    size_t count = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '$' && bytes[i + 1] == 'F' && (i == 0 || bytes[i - 1] == '\n'))
            ++count;
    return count;
}

void CheckText(const CString& text)
{
    if (text.Find(',') >= 0 || text.Find('\n') >= 0)
        kwfuzz::Fail("a text read holds a comma or a line end");
}

void CheckList(const quorrin::FeatureList& list)
{
    for (const quorrin::FeatureItem& feature : list) {
        CheckText(feature.description);
        CheckText(feature.databaseFile);
        for (const quorrin::AttributeItem& item : feature.attributes) {
            CheckText(item.description);
            CheckText(item.databaseField);
            switch (item.Kind()) {
            case quorrin::AttributeKind::Numeric: {
                const quorrin::NumericSettings& n = item.Numeric();
                if (!std::isfinite(n.minimum) || !std::isfinite(n.maximum) || !std::isfinite(n.defaultValue))
                    kwfuzz::Fail("a numeric attribute holds a value that is not a finite number");
                if (n.decimalPlaces < 0 || n.decimalPlaces > 6)
                    kwfuzz::Fail("decimal places outside 0 to 6");
                break;
            }
            case quorrin::AttributeKind::Text:
                CheckText(item.Text().defaultText);
                break;
            case quorrin::AttributeKind::Menu:
                for (const quorrin::MenuItem& menuItem : item.Menu())
                    CheckText(menuItem.text);
                break;
            case quorrin::AttributeKind::TrueFalse:
                break;
            }
        }
    }
}

} // namespace

extern "C" int KW_FUZZ_TEST_ONE_INPUT(quorrin_fea_fuzz)(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quorrin::FeatureList list = quorrin::ReadFeatureListText(bytes);
    if (list.size() > CountHeadings(bytes))
        kwfuzz::Fail("more features than the input has \"$F\" lines");
    CheckList(list);
    const std::string written = quorrin::WriteFeatureListText(list);
    const quorrin::FeatureList again = quorrin::ReadFeatureListText(written);
    if (again.size() != list.size())
        kwfuzz::Fail("a written list reads back with another number of features");
    if (quorrin::WriteFeatureListText(again) != written)
        kwfuzz::Fail("a written list does not read back the same");
    return 0;
}
