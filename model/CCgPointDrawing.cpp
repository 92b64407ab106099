// Points on the map: each point is a marker in the style sub-segment of its
// feature code, inside its collection's map segment, so that the map draws
// it with the code's symbol, size and colour.
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/dp_geometry.h"
#include "platform/base/ResourceText.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

void CCgPoint::EraseMarker()
{
    if (GetSegmentKey() == 0)
        return;
    if (scene_show_key_status(GetSegmentKey()) != "invalid")
        dp_delete_by_key(GetSegmentKey());
    SetSegmentKey(0);
}

void CCgPoint::DrawMarker()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || scene_show_open_segment() == kSceneNoKey)
        return;
    // A point that only refers to another has no place of its own to mark.
    if (!HasEasting() || !HasNorthing())
        return;
    // At the stored easting, northing and elevation, as the point's record
    // would give them, without making the record: a file brings hundreds
    // of thousands of points.
    const SceneKey key = app->GetMapModel()->InsertMarker(GetX(), GetY(), GetZ(), 1);
    if (key != kSceneNoKey)
        SetSegmentKey(key);
}

namespace {

// The "No Desc" text of the program's language, looked up again only when
// the application or its language changes: an import draws a million
// points, and many of their codes may be missing from the list.
const CString& NoDescText()
{
    struct Cached {
        const CKestrelwickApp* app = nullptr;
        WORD language = 0;
        bool attached = false;
        bool made = false;
        CString text;
    };
    thread_local Cached cached;
    const CKestrelwickApp* app = GetApp();
    const WORD language = app != nullptr ? app->GetLanguage() : 0;
    const bool attached = ResourceTableAttached();
    if (!cached.made || cached.app != app || cached.language != language || cached.attached != attached) {
        cached.text = LoadStr(22087, "No Desc");
        cached.app = app;
        cached.language = language;
        cached.attached = attached;
        cached.made = true;
    }
    return cached.text;
}

} // namespace

void CCgPoint::DrawStyled()
{
    const CString styleKey = HasCode() ? GetCode() : CString();
    if (m_featureCode == nullptr) {
        m_featureCode = cogo_fcf_find(styleKey);
        // Points whose code is not in the library take the "No Desc" record.
        if (m_featureCode == nullptr)
            m_featureCode = cogo_fcf_find(NoDescText());
    }
    CKestrelwickApp* app = GetApp();
    CLandXmlElement* parent = GetParent();
    if (app == nullptr || parent == nullptr || parent->GetTypeId() != kLandXmlTypeCgPoints
        || parent->GetSegmentKey() == 0)
        return;
    auto* collection = static_cast<CCgPoints*>(parent);
    const SceneKey style = collection->GetStyleSegment(styleKey, m_featureCode);
    if (style == kSceneNoKey || scene_open_segment_by_key(style) == kSceneNoKey)
        return;
    EraseMarker();
    // Without an elevation the map draws the point in plan only.
    const double elevation = HasElevation() ? GetZ() : cogo_no_value;
    const SceneKey key = app->GetMapModel()->InsertMarker(GetX(), GetY(), elevation, 1);
    if (key != kSceneNoKey)
        SetSegmentKey(key);
    scene_close_segment();
}

void CCgPoints::CreateDisplay(const char* name)
{
    CreateDisplaySegment(name);
    if (GetSegmentKey() == 0 || scene_open_segment_by_key(GetSegmentKey()) == kSceneNoKey)
        return;
    m_styleSegments.clear();
    CKestrelwickApp* app = GetApp();
    scene_set_color_by_index("text", app != nullptr ? app->GetForegroundColor() : 0);
    scene_set_visibility("text=off");
    scene_style_segment("?style library/mapfont");
    scene_close_segment();
}

int32_t CCgPoints::GetStyleSegment(const CString& styleKey, fcf_feature_rec* code, int32_t parent)
{
    if (parent == 0)
        parent = GetSegmentKey();
    if (parent == 0)
        return kSceneNoKey;
    // Points without a code, or with one the library does not hold, share
    // the "No Desc" sub-segment. Known keys are answered from the map, per
    // parent (the figures ask for their own style segments under theirs).
    const std::string under = std::to_string(parent) + "/";
    auto known = m_styleSegments.find(under + styleKey.str());
    if (known != m_styleSegments.end() && scene_show_key_type(known->second) == "segment")
        return known->second;
    const CString noDesc = LoadStr(22087, "No Desc");
    const bool own
        = !styleKey.IsEmpty() && styleKey != " " && styleKey != noDesc && cogo_fcf_find(styleKey) != nullptr;
    const std::string name = own ? styleKey.str() : noDesc.str();
    auto found = m_styleSegments.find(under + name);
    if (found != m_styleSegments.end() && scene_show_key_type(found->second) == "segment") {
        m_styleSegments[under + styleKey.str()] = found->second;
        return found->second;
    }
    if (scene_open_segment_by_key(parent) == kSceneNoKey)
        return kSceneNoKey;
    const SceneKey key = scene_open_segment("");
    if (key != kSceneNoKey) {
        // A pick on the code's geometry leads back to the collection.
        scene_set_user_index(0, reinterpret_cast<intptr_t>(this));
        if (code != nullptr && code->style_key != 0 && scene_show_key_type(code->style_key) == "segment")
            scene_style_segment_by_key(code->style_key);
        else
            scene_style_segment("?style library/fcode/nocode");
        if (code != nullptr) {
            code->point_segment_key = key;
            code->in_use = 1;
        }
        scene_close_segment();
        m_styleSegments[under + name] = key;
        m_styleSegments[under + styleKey.str()] = key;
    }
    scene_close_segment();
    return key;
}
