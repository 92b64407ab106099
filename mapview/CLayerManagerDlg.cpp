#include "mapview/CLayerManagerDlg.h"

#include "exchange/CDxfFile.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "mapview/WorldFile.h"
#include "mapview/dp_geometry.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "platform/image/RgbImage.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "surfaces/CDxfLayers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct LayerState {
    std::vector<std::unique_ptr<CLayerItem>> items;
    std::vector<CLayerItem*> view;  // the same items, for callers
    int imageCounter = 0;
    CString hiddenDatabaseLayers;
    LayerExtents extents {0, 0.0, 0.0, 0.0, 0.0};
};

LayerState& state()
{
    static LayerState s;
    return s;
}

CLayerItem* addItem(int type, const CString& name, const CString& path, CLayerItem* parent)
{
    auto item = std::make_unique<CLayerItem>();
    item->type = type;
    item->name = name;
    item->path = path;
    item->parent = parent;
    CLayerItem* made = item.get();
    state().items.push_back(std::move(item));
    state().view.push_back(made);
    return made;
}

CString afterLastSlash(const CString& path)
{
    const std::string p(path.c_str());
    const std::size_t slash = p.find_last_of("/\\");
    return CString(slash == std::string::npos ? p : p.substr(slash + 1));
}

bool hasPath(const CString& path)
{
    for (CLayerItem* item : state().view)
        if (item->path == path && item->type != kLayerDatabase && item->type != kLayerDatabaseLayer)
            return true;
    return false;
}

// ",name," within "," + list + ",".
bool namedIn(const CString& list, const CString& name)
{
    const std::string haystack = "," + std::string(list.c_str()) + ",";
    return haystack.find("," + std::string(name.c_str()) + ",") != std::string::npos;
}

CNDCModel* mapModel()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetMapModel() : nullptr;
}

void updateMap()
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->Update(0);
}

// Opens the model segment, "orthophoto" and the named child; false (nothing
// left open) when the model or a segment is missing.
bool openOrthophoto(const char* child)
{
    CNDCModel* model = mapModel();
    if (model == nullptr || scene_open_segment_by_key(model->GetModelKey()) == kSceneNoKey)
        return false;
    if (scene_open_segment("orthophoto") == kSceneNoKey) {
        scene_close_segment();
        return false;
    }
    if (child != nullptr && scene_open_segment(child) == kSceneNoKey) {
        scene_close_segment();
        scene_close_segment();
        return false;
    }
    return true;
}

void closeOrthophoto(bool child)
{
    if (child)
        scene_close_segment();
    scene_close_segment();
    scene_close_segment();
}

void defineTexture(const CLayerItem* item)
{
    char options[200];
    std::snprintf(options, sizeof options,
        "source=%s, interpolation filter=off, parameterization source=uv, no tiling, value scale=(%.1f, 1.0)",
        item->imageName.c_str(), (100 - item->opacity) / 100.0);
    scene_define_texture(item->textureName.c_str(), options);
}

// Inserts the item's pixels as the named image in the open segment and
// defines its texture from them; the image item is deleted again, the
// texture keeping its picture.
void insertTexture(const CLayerItem* item)
{
    char format[80];
    std::snprintf(format, sizeof format, "rgb,name=%s", item->imageName.c_str());
    const SceneKey image = dp_insert_image(".", 0.0, 0.0, 0.0, format, item->width, item->height, item->pixels.data());
    defineTexture(item);
    if (image != kSceneNoKey)
        dp_delete_by_key(image);
}

void growExtents(SceneKey segment)
{
    double minimum[3], maximum[3];
    if (segment == 0 || !scene_compute_bounding_box_by_key(segment, minimum, maximum))
        return;
    CNDCModel* model = mapModel();
    const double ox = model ? model->GetOriginX() : 0.0, oy = model ? model->GetOriginY() : 0.0;
    LayerExtents& e = state().extents;
    const double minEast = std::min(minimum[0], maximum[0]) + ox, maxEast = std::max(minimum[0], maximum[0]) + ox;
    const double minNorth = std::min(minimum[1], maximum[1]) + oy, maxNorth = std::max(minimum[1], maximum[1]) + oy;
    if (!e.valid) {
        e = LayerExtents {1, maxNorth, minNorth, minEast, maxEast};
        return;
    }
    e.maxNorth = std::max(e.maxNorth, maxNorth);
    e.minNorth = std::min(e.minNorth, minNorth);
    e.minEast = std::min(e.minEast, minEast);
    e.maxEast = std::max(e.maxEast, maxEast);
}

} // namespace

const std::vector<CLayerItem*>& CLayerManagerDlg::GetItems()
{
    return state().view;
}

CString CLayerManagerDlg::LayerFileKind(const CString& path)
{
    const std::string name(afterLastSlash(path).c_str());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return CString();
    std::string kind = name.substr(dot + 1);
    for (char& ch : kind)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return CString(kind);
}

int CLayerManagerDlg::GetConfField(const CString& config, int field)
{
    const std::string text(config.c_str());
    if (text.empty() || text[0] == '\r' || text[0] == '\n')
        return -1;
    std::size_t at = 0;
    for (int i = 0; i < field; ++i) {
        at = text.find(',', at);
        if (at == std::string::npos)
            return -1;
        ++at;
    }
    const std::string value = text.substr(at, text.find(',', at) - at);
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str())
        return -1;
    return static_cast<int>(number);
}

CString CLayerManagerDlg::GetLandXmlFile()
{
    for (CLayerItem* item : state().view)
        if (item->type == kLayerLandXmlFile)
            return item->path;
    return CString();
}

void CLayerManagerDlg::SetLandXmlFile(const CString& path)
{
    const CString old = GetLandXmlFile();
    if (!old.IsEmpty())
        for (CLayerItem* item : std::vector<CLayerItem*>(state().view))
            if (item->path == old && (item->type == kLayerLandXmlFile || item->type == kLayerLandXmlCollection))
                RemoveItem(item);
    if (!path.IsEmpty())
        AddLandXmlLayer(path, CString(), false, nullptr);
}

void CLayerManagerDlg::RemoveItem(CLayerItem* item)
{
    LayerState& s = state();
    s.view.erase(std::remove(s.view.begin(), s.view.end(), item), s.view.end());
    s.items.erase(std::remove_if(s.items.begin(), s.items.end(),
                      [item](const std::unique_ptr<CLayerItem>& p) { return p.get() == item; }),
        s.items.end());
}

bool CLayerManagerDlg::RemoveLayer(const CString& path)
{
    CLayerItem* file = nullptr;
    for (CLayerItem* item : state().view)
        if (item->path == path &&
            (item->type == kLayerDxfFile || item->type == kLayerImageFile || item->type == kLayerLandXmlFile))
            file = item;
    if (file == nullptr)
        return false;
    const int type = file->type;
    // The LandXML layer's roads and parcels live in the project's one
    // document: taking the layer away takes them too, so ask first.
    if (type == kLayerLandXmlFile) {
        const bool holdsRoads = !theLandXmlDocument.GetAlignmentCollection()->IsEmpty() ||
                                !theLandXmlDocument.GetRoadwayCollection()->IsEmpty() ||
                                !theLandXmlDocument.GetParcelCollection()->IsEmpty();
        if (holdsRoads &&
            CMessageDlg(LoadStr(28839, "Layer Manager"))
                    .AskYesNo("Removing the LandXML file also removes the roads and parcels it holds from the "
                              "project. Remove it?") != 1)
            return false;
    }
    if (type == kLayerImageFile) {
        if (openOrthophoto("texture")) {
            scene_undefine_texture(file->textureName.c_str());
            scene_close_segment();
            dp_delete_segment(file->shellName.c_str());
            closeOrthophoto(false);
        }
        RemoveItem(file);
    } else {
        for (CLayerItem* item : std::vector<CLayerItem*>(state().view))
            if (item->path == path)
                RemoveItem(item);
        if (type == kLayerDxfFile)
            theLandXmlDocument.GetDxfLayers()->RemoveFileLayers(path);
        else
            theLandXmlDocument.ClearLandXmlData();
    }
    updateMap();
    return true;
}

int CLayerManagerDlg::GetLayerCount()
{
    int count = 0;
    for (CLayerItem* item : state().view)
        count += item->type == kLayerDxfFile || item->type == kLayerImageFile || item->type == kLayerLandXmlFile;
    return count;
}

void CLayerManagerDlg::GetLayerExtents(LayerExtents* extents)
{
    if (extents == nullptr)
        return;
    CNDCUpdateLock lock;
    lock.SuppressUpdate(1);
    ApplyVisibility();
    LayerExtents e = state().extents;
    if (e.valid && e.maxNorth == e.minNorth && e.minEast == e.maxEast)
        e.valid = 0;
    *extents = e;
}

void CLayerManagerDlg::Clear()
{
    for (CLayerItem* item : std::vector<CLayerItem*>(state().view))
        if (item->type == kLayerImageFile)
            RemoveLayer(item->path);
    if (CDxfLayers* dxf = theLandXmlDocument.GetDxfLayers(); dxf != nullptr && !dxf->GetLayers().empty())
        dxf->RemoveAllLayers();
    state().items.clear();
    state().view.clear();
    state().hiddenDatabaseLayers = CString();
    state().extents = LayerExtents {0, 0.0, 0.0, 0.0, 0.0};
}

CString CLayerManagerDlg::GetHiddenDatabaseLayers()
{
    return state().hiddenDatabaseLayers;
}

// ---- adding layers ----

int CLayerManagerDlg::AddLayerFile(const CString& givenPath, const CString& config, CString* error)
{
    CString path = givenPath;
    const std::string p(path.c_str());
    CKestrelwickApp* app = GetApp();
    if (p.find('.') != std::string::npos && p.find_first_of("/\\") == std::string::npos && app != nullptr)
        path = app->GetProjectFolder() + path;
    if (path == "Database") {
        state().hiddenDatabaseLayers = config;
        ApplyVisibility();
        return 1;
    }
    if (hasPath(path)) {
        if (error)
            *error = "Cannot add a file which has already been loaded.";
        return 0;
    }
    const CString kind = LayerFileKind(path);
    if (kind == "dxf")
        return AddDxfLayer(path, config, error);
    if (kind == "xml")
        return AddLandXmlLayer(path, config, true, error);
    if (kind == "jpg" || kind == "tif")
        return AddImageLayer(path, kind, config, error);
    if (error) {
        *error = "The file ";
        *error += afterLastSlash(path);
        *error += " is not of a layer type (DXF, XML, JPG or TIF).";
    }
    return 0;
}

int CLayerManagerDlg::AddDxfLayer(const CString& path, const CString& config, CString* error)
{
    CDxfLayers* dxf = theLandXmlDocument.GetDxfLayers();
    CString text;
    if (dxf->GetDxfFile().Load(mapModel(), path, &text) != 1) {
        if (error)
            *error = text;
        return 0;
    }
    const std::string conf(config.c_str());
    const std::size_t comma = conf.find(',');
    const CString hiddenNames = comma == std::string::npos ? CString() : CString(conf.substr(comma + 1));
    CLayerItem* file = nullptr;
    for (const auto& layer : dxf->GetLayers()) {
        if (layer->GetFile() != path)
            continue;
        if (file == nullptr)
            file = addItem(kLayerDxfFile, afterLastSlash(path), path, nullptr);
        CLayerItem* item = addItem(kLayerDxfLayer, layer->GetName(), path, file);
        item->element = layer.get();
        // The names follow the show-text field, which is not a name: a
        // layer called "0" is not hidden by a show-text flag of 0.
        if (!hiddenNames.IsEmpty() && namedIn(hiddenNames, layer->GetName()))
            item->visible = 0;
    }
    if (file == nullptr)
        file = addItem(kLayerDxfFile, afterLastSlash(path), path, nullptr);
    if (!config.IsEmpty() && GetConfField(config, 0) == 0)
        file->showText = 0;
    // What the drawing held that the map does not show is said, not hidden.
    if (error)
        *error = dxf->GetDxfFile().GetSkippedSummary().c_str();
    ApplyVisibility();
    return 1;
}

int CLayerManagerDlg::AddLandXmlLayer(const CString& path, const CString& hidden, bool read, CString* error)
{
    for (CLayerItem* item : state().view)
        if (item->type == kLayerLandXmlFile) {
            if (error)
                *error = "Only one LandXML file can be loaded per instance. Remove the existing file prior to "
                         "loading a new file.";
            return 0;
        }
    if (read) {
        CLandXmlReader reader;
        if (reader.ReadFile(path, &theLandXmlDocument) != 1) {
            if (error)
                *error = "An error occurred while loading the LandXML file.";
            return 0;
        }
    }
    CLayerItem* file = addItem(kLayerLandXmlFile, afterLastSlash(path), path, nullptr);
    for (const char* name : {"Points", "Chains", "Alignments", "Parcels"}) {
        CLayerItem* item = addItem(kLayerLandXmlCollection, name, path, file);
        if (!hidden.IsEmpty() && namedIn(hidden, name))
            item->visible = 0;
    }
    ApplyVisibility();
    return 1;
}

int CLayerManagerDlg::AddImageLayer(const CString& path, const CString& kind, const CString& config, CString* error)
{
    auto item = std::make_unique<CLayerItem>();
    if (!LoadImageLayer(path, kind, item.get(), error))
        return 0;
    CLayerItem* added = addItem(kLayerImageFile, afterLastSlash(path), path, nullptr);
    *added = std::move(*item);
    added->type = kLayerImageFile;
    added->name = afterLastSlash(path);
    added->path = path;
    added->visible = 1;
    added->opacity = 100;
    if (!config.IsEmpty()) {
        if (GetConfField(config, 0) == 0)
            added->visible = 0;
        const int opacity = GetConfField(config, 1);
        if (opacity != -1) {
            added->opacity = std::clamp(opacity, 0, 100);
            ApplyImageOpacity(added);
        }
    }
    ApplyVisibility();
    return 1;
}

bool CLayerManagerDlg::LoadImageLayer(const CString& path, const CString& kind, CLayerItem* item, CString* error)
{
    auto fail = [error](const std::string& text) {
        if (error)
            *error = text.c_str();
        return false;
    };
    WorldFile world;
    std::string message;
    if (!ReadWorldFile(WorldFilePathFor(path.c_str(), kind.c_str()), world, message))
        return fail(message);
    kwimage::RgbImage image;
    if (!kwimage::LoadImageFile(path.c_str(), image, message))
        return fail(message);
    WorldCorners corners;
    if (!ImageCorners(world, image.width, image.height, corners, message))
        return fail(message);
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    double xyz[4][3];
    for (int i = 0; i < 4; ++i) {
        xyz[i][0] = units ? units->ConvertDistance(corners.x[i], CUnitsSettings::kUnitMetre, 0) : corners.x[i];
        xyz[i][1] = units ? units->ConvertDistance(corners.y[i], CUnitsSettings::kUnitMetre, 0) : corners.y[i];
        xyz[i][2] = 0.0;
    }
    item->width = image.width;
    item->height = image.height;
    item->northWestEast = xyz[3][0];
    item->northWestNorth = xyz[3][1];
    item->southEastEast = xyz[1][0];
    item->southEastNorth = xyz[1][1];
    item->pixels = std::move(image.pixels);
    const int number = state().imageCounter++;
    item->imageName = ("image" + std::to_string(number)).c_str();
    item->textureName = ("texture" + std::to_string(number)).c_str();
    item->shellName = ("shell" + std::to_string(number)).c_str();

    CNDCModel* model = mapModel();
    if (model == nullptr)
        return true;
    for (auto& corner : xyz)
        model->ToLocal(&corner[0], &corner[1], &corner[2]);
    if (!openOrthophoto("texture"))
        return true;
    scene_set_visibility("off");
    insertTexture(item);
    scene_close_segment();
    if (scene_open_segment(item->shellName.c_str()) != kSceneNoKey) {
        const double points[12] = {xyz[0][0], xyz[0][1], xyz[0][2], xyz[1][0], xyz[1][1], xyz[1][2],
            xyz[2][0], xyz[2][1], xyz[2][2], xyz[3][0], xyz[3][1], xyz[3][2]};
        const int faces[5] = {4, 0, 1, 2, 3};
        const SceneKey shell = dp_insert_shell(".", 4, points, 5, faces);
        const float uv[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        scene_set_shell_vertex_parameters(shell, 0, 4, uv);
        scene_set_color(("faces=" + std::string(item->textureName.c_str())).c_str());
        scene_set_visibility("edges=off, lines=off, markers=off");
        scene_set_rendering_options("no color interpolation, no lighting interpolation, quantization=threshold");
        scene_close_segment();
    }
    closeOrthophoto(false);
    return true;
}

void CLayerManagerDlg::ApplyImageOpacity(CLayerItem* item)
{
    if (item == nullptr || item->pixels.empty() || !openOrthophoto("texture"))
        return;
    scene_undefine_texture(item->textureName.c_str());
    insertTexture(item);
    closeOrthophoto(true);
}

void CLayerManagerDlg::SetItemVisible(CLayerItem* item, int visible)
{
    if (item == nullptr)
        return;
    switch (item->type) {
    case kLayerDxfFile:
    case kLayerLandXmlFile:
        for (CLayerItem* child : state().view)
            if (child->parent == item)
                child->visible = visible;
        break;
    case kLayerGroupDxf:
    case kLayerGroupImage:
    case kLayerGroupUserData:
    case kLayerGroupLandXml:
        return;
    default:
        item->visible = visible;
        break;
    }
    ApplyVisibility();
}

void CLayerManagerDlg::ApplyVisibility()
{
    LayerState& s = state();
    s.extents = LayerExtents {0, 0.0, 0.0, 0.0, 0.0};
    for (CLayerItem* file : s.view) {
        if (file->type == kLayerDxfFile || file->type == kLayerLandXmlFile) {
            int shown = 0;
            for (CLayerItem* child : s.view) {
                if (child->parent != file)
                    continue;
                shown += child->visible;
                if (CLandXmlElement* element = child->element) {
                    if (child->visible) {
                        growExtents(element->GetSegmentKey());
                        if (!element->IsVisible())
                            element->SetVisible();
                    } else if (element->IsVisible()) {
                        element->ToggleVisible();
                    }
                }
            }
            file->visible = shown > 0;
        } else if (file->type == kLayerImageFile) {
            if (openOrthophoto(file->shellName.c_str())) {
                const SceneKey key = scene_show_open_segment();
                if (file->visible)
                    growExtents(key);
                scene_set_visibility(file->visible ? "faces=on" : "faces=off");
                closeOrthophoto(true);
            }
        }
    }
    updateMap();
}

// ---- stored layers ----

namespace {

std::vector<CLayerItem*> storedItems()
{
    std::vector<CLayerItem*> stored;
    for (CLayerItem* item : state().view)
        if (item->type == kLayerDxfFile || item->type == kLayerImageFile || item->type == kLayerLandXmlFile)
            stored.push_back(item);
    return stored;
}

} // namespace

CString CLayerManagerDlg::GetLayerFile(int index)
{
    // The database comes first.
    if (index == 0)
        return "Database";
    const std::vector<CLayerItem*> stored = storedItems();
    if (index < 0 || index > static_cast<int>(stored.size()))
        return CString();
    const std::string path(stored[index - 1]->path.c_str());
    CKestrelwickApp* app = GetApp();
    const std::string folder = app != nullptr ? std::string(app->GetProjectFolder().c_str()) : std::string();
    if (!folder.empty() && path.size() > folder.size() &&
        std::equal(folder.begin(), folder.end(), path.begin(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
        return CString(path.substr(folder.size()));
    return CString(path);
}

CString CLayerManagerDlg::GetLayerConfig(int index)
{
    if (index == 0)
        return state().hiddenDatabaseLayers;
    const std::vector<CLayerItem*> stored = storedItems();
    if (index < 0 || index > static_cast<int>(stored.size()))
        return CString();
    CLayerItem* file = stored[index - 1];
    std::string text;
    if (file->type == kLayerImageFile)
        return CString((std::to_string(file->visible) + "," + std::to_string(file->opacity)).c_str());
    if (file->type == kLayerDxfFile)
        text = std::to_string(file->showText);
    for (CLayerItem* child : state().view)
        if (child->parent == file && !child->visible) {
            if (!text.empty())
                text += ",";
            text += child->name.c_str();
        }
    return CString(text);
}
