/*
 * Keeps the selected keys in the order they were chosen and the kit's highlighting in step with
 * them: adding a key turns its highlight on, removing it turns it off. Colours, edge weight and
 * marker size are held here and sent to the kit together after each setter call.
 */
#include "platform/scene/HSelectionSet.h"

#include "platform/scene/SceneSelection.h"

#include <algorithm>

HSelectionSet::~HSelectionSet()
{
    DeSelectAll();
}

void HSelectionSet::Init()
{
    DeSelectAll();
    applyStyle();
}

void HSelectionSet::Select(SceneKey key, int includeCount, const SceneKey* includes, bool)
{
    // A key is held once, so selecting it again with other includes keeps the path stored first.
    if (key == kSceneNoKey || IsSelected(key))
        return;
    Item item { key, {} };
    if (includes && includeCount > 0)
        item.includes.assign(includes, includes + includeCount);
    items_.push_back(std::move(item));
    scene_set_highlight(key, true);
}

void HSelectionSet::DeSelect(SceneKey key, bool)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].key == key) {
            items_.erase(items_.begin() + static_cast<long>(i));
            scene_set_highlight(key, false);
            return;
        }
    }
}

void HSelectionSet::DeSelectAll()
{
    // Highlights go off before the list is emptied, as the list is the record of which keys have
    // one.
    for (const Item& item : items_)
        scene_set_highlight(item.key, false);
    items_.clear();
}

bool HSelectionSet::IsSelected(SceneKey key) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const Item& i) { return i.key == key; });
}

SceneKey HSelectionSet::GetAt(unsigned index) const
{
    // An index past the end gives no key rather than an error.
    return index < items_.size() ? items_[index].key : kSceneNoKey;
}

std::vector<SceneKey> HSelectionSet::GetIncludePath(unsigned index) const
{
    return index < items_.size() ? items_[index].includes : std::vector<SceneKey> {};
}

namespace {
void toUnit(float out[3], int r, int g, int b)
{
    // Values are clamped before scaling: 51 becomes 0.2, 300 becomes 1 and -5 becomes 0.
    auto c = [](int v) { return static_cast<float>(std::clamp(v, 0, 255)) / 255.0f; };
    out[0] = c(r);
    out[1] = c(g);
    out[2] = c(b);
}
} // namespace

void HSelectionSet::SetSelectionFaceColor(int red, int green, int blue, int)
{
    toUnit(faces_, red, green, blue);
    applyStyle();
}

void HSelectionSet::SetSelectionEdgeColor(int red, int green, int blue, int)
{
    toUnit(edges_, red, green, blue);
    applyStyle();
}

void HSelectionSet::SetSelectionMarkerColor(int red, int green, int blue, int)
{
    toUnit(markers_, red, green, blue);
    applyStyle();
}

void HSelectionSet::SetSelectionEdgeWeight(float weight)
{
    // Zero or a negative weight keeps the previous one; the style is sent again either way.
    if (weight > 0.0f)
        edgeWeight_ = weight;
    applyStyle();
}

void HSelectionSet::SetSelectionMarkerSize(float factor)
{
    if (factor > 0.0f)
        markerSize_ = factor;
    applyStyle();
}

void HSelectionSet::applyStyle()
{
    scene_set_highlight_style(faces_, edges_, markers_, edgeWeight_, markerSize_);
}
