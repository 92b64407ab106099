// The selection of a view: keys picked by its operators, each shown in the
// highlight colours while selected.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <vector>

class HBaseView;

class HSelectionSet {
public:
    explicit HSelectionSet(HBaseView* view)
        : view_(view)
    {
    }
    virtual ~HSelectionSet();
    HSelectionSet(const HSelectionSet&) = delete;
    HSelectionSet& operator=(const HSelectionSet&) = delete;

    // Applies the highlight colours and empties the set.
    virtual void Init();
    // Adds a key (with the include keys through which it was reached,
    // innermost first); a key already selected is not added twice.
    virtual void Select(
        SceneKey key, int includeCount = 0, const SceneKey* includes = nullptr, bool emitMessage = false);
    virtual void DeSelect(SceneKey key, bool emitMessage = false);
    virtual void DeSelectAll();

    bool IsSelected(SceneKey key) const;
    unsigned GetSize() const { return static_cast<unsigned>(items_.size()); }
    // The key at an index, -1 outside the set.
    SceneKey GetAt(unsigned index) const;
    std::vector<SceneKey> GetIncludePath(unsigned index) const;
    HBaseView* GetView() const { return view_; }

    // Highlight colours, red, green, blue and alpha from 0 to 255.
    void SetSelectionFaceColor(int red, int green, int blue, int alpha = 0);
    void SetSelectionEdgeColor(int red, int green, int blue, int alpha = 0);
    void SetSelectionMarkerColor(int red, int green, int blue, int alpha = 0);
    // Weight in pixels of highlighted lines and factor on highlighted markers.
    void SetSelectionEdgeWeight(float weight);
    void SetSelectionMarkerSize(float factor);

private:
    void applyStyle();

    struct Item {
        SceneKey key;
        std::vector<SceneKey> includes;
    };
    HBaseView* view_;
    std::vector<Item> items_;
    float faces_[3] = { 0, 0, 1 };
    float edges_[3] = { 0, 0, 1 };
    float markers_[3] = { 0, 0, 1 };
    float edgeWeight_ = 1.0f;
    float markerSize_ = 1.0f;
};
