// The LandXML "PntList2D": a flat list of numbers read in pairs. In a cross
// section surface the pairs are (offset, elevation), in a surface profile
// (station, elevation). A trailing odd number stays in the list and is
// written back, but never forms a pair.
#pragma once

#include "model/CLandXmlElement.h"

#include <string_view>
#include <vector>

class CPntList2D : public CLandXmlElement {
public:
    static constexpr int32_t kTypeId = 32;

    explicit CPntList2D(CLandXmlElement* parent = nullptr);
    ~CPntList2D() override;

    // "<PntList2D>", every value as "%.8lf ", "</PntList2D>".
    void WriteXml(CLandXmlWriter& writer) override;

    // The element's character data: tokens separated by XML white space
    // (blank, tab, line feed, carriage return), each read as one number.
    // A token that is no finite number (or 64 characters and longer) adds
    // nothing; the numbers read are appended.
    void ParseText(std::string_view text);
    // Orders the complete pairs by ascending first value; pairs with equal
    // first values keep their order. A trailing odd value stays last.
    void SortByOffset();

    std::vector<double>& GetValues() { return m_values; }
    const std::vector<double>& GetValues() const { return m_values; }
    void Append(double value) { m_values.push_back(value); }
    size_t GetSize() const { return m_values.size(); }
    double GetAt(size_t index) const { return m_values[index]; }
    // The number of complete pairs.
    int GetPairCount() const { return static_cast<int>(m_values.size() / 2); }

private:
    std::vector<double> m_values;
};
