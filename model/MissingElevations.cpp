/*
 * Collects the IDs of points whose elevation cogo_is_valid rejects and turns them into one message
 * sentence; the set filters out repeats, while the vector keeps the order in which the IDs were
 * first met.
 */
#include "model/MissingElevations.h"

#include "foundation/cogo_values.h"

namespace {

// A message box lists this many IDs; the rest are counted.
constexpr size_t kNamedIds = 20;

} // namespace

bool CMissingElevations::Has(const char* id, double elevation)
{
    if (cogo_is_valid(elevation))
        return true;
    const std::string text = id != nullptr ? id : "";
    if (m_seen.insert(text).second)
        m_ids.push_back(text);
    return false;
}

CString CMissingElevations::Text(const CString& consequence) const
{
    if (m_ids.empty())
        return CString();
    std::string text = "These points have no elevation: ";
    for (size_t i = 0; i < m_ids.size() && i < kNamedIds; ++i) {
        if (i > 0)
            text += ", ";
        text += m_ids[i];
    }
    // With 23 IDs noted, the first 20 are listed and " and 3 more" follows.
    if (m_ids.size() > kNamedIds)
        text += " and " + std::to_string(m_ids.size() - kNamedIds) + " more";
    text += ".\n";
    return CString(text.c_str()) + consequence;
}
