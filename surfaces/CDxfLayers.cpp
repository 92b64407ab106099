#include "surfaces/CDxfLayers.h"

#include "exchange/CDxfFile.h"
#include "foundation/LoadStr.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "model/CLandXmlDocument.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>

namespace {

// The type id of a DXF layer element.
constexpr int32_t kDxfAttachTypeId = 61;

void UpdateMap()
{
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->Update(0);
}

bool IsSegment(SceneKey key)
{
    return key != 0 && scene_show_key_type(key) == "segment";
}

}  // namespace

CDxfAttach::CDxfAttach(CLandXmlElement* parent, const CString& layerName, const CString& filePath)
    : CLandXmlElement(parent), m_layerName(layerName), m_filePath(filePath)
{
    SetTypeId(kDxfAttachTypeId);
    SetVisible();
}

// The segment is deleted by Unload, not here: the document that holds the
// layers outlives the map at the program's end.
CDxfAttach::~CDxfAttach() = default;

void CDxfAttach::GetDescription(CString& text)
{
    text += LoadStr(27826, "DXF entity\r\n");
    text += LoadStr(27827, "layer: ");
    text += m_layerName;
    text += "\r\n";
}

void CDxfAttach::Unload()
{
    if (IsSegment(GetSegmentKey())) {
        dp_delete_by_key(GetSegmentKey());
    }
    SetSegmentKey(0);
    SetFlags(GetFlags() & ~kLoaded);
}

CDxfLayers::CDxfLayers() : CLandXmlElement(&theLandXmlDocument) {}

CDxfLayers::~CDxfLayers() = default;

CDxfFile& CDxfLayers::GetDxfFile()
{
    if (!m_file)
        m_file = std::make_unique<CDxfFile>(*this);
    return *m_file;
}

bool CDxfLayers::EnsureSegment()
{
    if (GetSegmentKey() != 0 && IsSegment(GetSegmentKey()))
        return true;
    SetSegmentKey(0);
    const SceneKey parent = theLandXmlDocument.GetSegmentKey();
    if (parent == 0 || scene_open_segment_by_key(parent) == kSceneNoKey)
        return false;
    const SceneKey key = scene_open_segment("DXF Layers");
    if (key != kSceneNoKey) {
        SetSegmentKey(key);
        scene_set_visibility(m_textVisible == 1 ? "text=on" : "text=off");
        scene_close_segment();
    }
    scene_close_segment();
    SetDisplayed();
    return GetSegmentKey() != 0;
}

CDxfAttach* CDxfLayers::AddLayer(const CString& layerName, const CString& filePath)
{
    if (!EnsureSegment())
        return nullptr;
    auto layer = std::make_unique<CDxfAttach>(this, layerName, filePath);
    layer->CreateDisplaySegment(layerName);
    if (layer->GetSegmentKey() == 0)
        return nullptr;
    layer->SetDisplayed();
    layer->MarkLoaded();
    layer->ShowEdges();
    layer->ShowLines();
    layer->ShowMarkers();
    layer->ShowText();
    CDxfAttach* made = layer.get();
    m_byName[{std::string(layerName.c_str()), std::string(filePath.c_str())}] = made;
    m_layers.push_back(std::move(layer));
    return made;
}

CDxfAttach* CDxfLayers::FindLayer(const CString& layerName, const CString& filePath) const
{
    auto it = m_byName.find({std::string(layerName.c_str()), std::string(filePath.c_str())});
    return it == m_byName.end() ? nullptr : it->second;
}

void CDxfLayers::RemoveFileLayers(const CString& filePath)
{
    const std::string file(filePath.c_str());
    for (auto it = m_byName.begin(); it != m_byName.end();)
        it = it->first.second == file ? m_byName.erase(it) : std::next(it);
    auto removed = std::remove_if(m_layers.begin(), m_layers.end(), [&](const std::unique_ptr<CDxfAttach>& layer) {
        if (file != layer->GetFile().c_str())
            return false;
        layer->Unload();
        return true;
    });
    m_layers.erase(removed, m_layers.end());
    UpdateMap();
}

void CDxfLayers::RemoveAllLayers()
{
    for (auto& layer : m_layers)
        layer->Unload();
    m_layers.clear();
    m_byName.clear();
    if (GetSegmentKey() != 0 && IsSegment(GetSegmentKey()) &&
        scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        dp_flush_contents(".", "everything");
        scene_close_segment();
    }
    UpdateMap();
}

void CDxfLayers::SetTextVisible(int on)
{
    m_textVisible = on;
    if (GetSegmentKey() != 0 && IsSegment(GetSegmentKey()) &&
        scene_open_segment_by_key(GetSegmentKey()) != kSceneNoKey) {
        scene_set_visibility(on == 1 ? "text=on" : "text=off");
        scene_close_segment();
    }
    UpdateMap();
}
