/*
 * Keeps the map's layer list and its tree window in step with the scene and the LandXML document.
 * The list is one static state shared by the static methods and the window: loaders add CLayerItem
 * entries, callers change the entries' visible flags, and ApplyVisibility carries the flags into
 * the scene, recomputes the extents and syncs the tree. AddLayerFile picks the loader by file
 * kind, while GetLayerFile and GetLayerConfig turn the list back into stored text. Items are freed
 * on removal, so loops that remove run over a copy of the list.
 */
#include "mapview/CLayerManagerDlg.h"

#include "exchange/CDxfFile.h"
#include "foundation/cogo_fcf.h"
#include "mapview/CDxfLayerDlg.h"
#include "mapview/CImageLayerDlg.h"
#include "mapview/MapToolIcons.h"
#include "model/CAutomapLibrary.h"
#include "ui/FileBrowserDlg.h"
#include "platform/scene/SceneAttributes.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "mapview/WorldFile.h"
#include "mapview/dp_geometry.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlRootCollections.h"
#include "ui/ProgressWindow.h"
#include "platform/image/RgbImage.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "surfaces/CDxfLayers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// The items vector owns the entries and view holds the same pointers in the same order. The two
// must change together, as they do in addItem, RemoveItem and Clear; a pointer left in view after
// its owner is gone would dangle in the next loop.
struct LayerState {
    std::vector<std::unique_ptr<CLayerItem>> items;
    std::vector<CLayerItem*> view;  // the same items, for callers
    int imageCounter = 0;
    CString hiddenDatabaseLayers;
    // Stored layers that could not be loaded when the project opened: kept
    // so that the next save writes them back as they were.
    std::vector<std::pair<CString, CString>> unloaded;
    // Valid flag, north maximum, north minimum, east minimum, east maximum. The flag at 0 makes
    // growExtents take the first box as it is instead of merging it with these zeros.
    LayerExtents extents {0, 0.0, 0.0, 0.0, 0.0};
    CLayerManagerDlg* window = nullptr;
};

// The one state, built on first use. It does not depend on a window, so layers can be added and
// queried before the manager is ever shown.
LayerState& state()
{
    static LayerState s;
    return s;
}

// Returns a pointer that stays good while the vectors grow, since each item has its own
// allocation. It is dead once RemoveItem or Clear has run. The tree is not touched here; SyncTree
// notices the new item by its null treeItem.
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

// The item of a fixed entry of the tree (a group, "Database" or
// "Undefined"), made when missing.
CLayerItem* fixedItem(int type, const char* name = nullptr)
{
    // With no name the first item of the type matches, which is enough for the groups and the
    // database, as each of them is made only here when missing.
    for (CLayerItem* item : state().view)
        if (item->type == type && (name == nullptr || item->name == name))
            return item;
    switch (type) {
    case kLayerGroupDxf: return addItem(type, LoadStr(28842, "DXF Files"), CString(), nullptr);
    case kLayerGroupImage: return addItem(type, LoadStr(28844, "Image Files"), CString(), nullptr);
    case kLayerGroupUserData: return addItem(type, LoadStr(28837, "User Data"), CString(), nullptr);
    case kLayerGroupLandXml: return addItem(type, LoadStr(28843, "LandXML Files"), CString(), nullptr);
    case kLayerDatabase: return addItem(type, LoadStr(28838, "Database"), "Database", nullptr);
    // Other types have no fixed entry, so a caller asking for one gets null and nothing is added.
    default: return nullptr;
    }
}

CString undefinedName()
{
    return LoadStr(28840, "Undefined");
}

// Accepts both slash kinds; a path without any is returned whole.
CString afterLastSlash(const CString& path)
{
    const std::string p(path.c_str());
    const std::size_t slash = p.find_last_of("/\\");
    return CString(slash == std::string::npos ? p : p.substr(slash + 1));
}

// Compares the full path exactly. A file's own layers carry the file's path and match as well; the
// database entries are left out because their path is the word "Database" and not a file.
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
    // The added commas make whole names match: in "A,BC" the name "B" is looked for as ",B,"
    // within ",A,BC," and is not found, while "BC" is. The comparison is case-sensitive.
    const std::string haystack = "," + std::string(list.c_str()) + ",";
    return haystack.find("," + std::string(name.c_str()) + ",") != std::string::npos;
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
    // Each successful open must be undone before a false return, or the segments would stay open
    // for whatever draws next. A caller that gets true owes one closeOrthophoto.
    CNDCModel* model = GetAppMapModel();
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

// Pass true while the child is still open, which closes three segments, and false when there was
// none or it has been closed already, which closes two.
void closeOrthophoto(bool child)
{
    if (child)
        scene_close_segment();
    scene_close_segment();
    scene_close_segment();
}

void defineTexture(const CLayerItem* item)
{
    // The first scale value is the share of wash, the inverse of the opacity: opacity 60 gives 0.4
    // and opacity 100 gives 0.0. It is written with one decimal, so 62 also gives 0.4.
    char options[200];
    std::snprintf(options, sizeof options,
        "source=%s, interpolation filter=off, parameterization source=uv, no tiling, value scale=(%.1f, 1.0)",
        item->imageName.c_str(), (100 - item->opacity) / 100.0);
    scene_define_texture(item->textureName.c_str(), options);
}

// Merges a segment's bounding box into the shared extents. A zero or missing key, or a segment
// without a box, changes nothing, so callers may pass what they have without checking.
void growExtents(SceneKey segment)
{
    double minimum[3], maximum[3];
    if (segment == 0 || segment == kSceneNoKey || !scene_compute_bounding_box_by_key(segment, minimum, maximum))
        return;
    // The scene works in coordinates local to the model's origin, while the extents are kept in
    // full ones: a box from 10 to 30 east with an origin of 5000 becomes 5010 to 5030.
    CNDCModel* model = GetAppMapModel();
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

// The members of the document's collection that a LandXML layer item
// stands for ("Points", "Alignments", "Parcels"; the chains of a LandXML
// file are not drawn on the map); the project's own points are never among
// them.
std::vector<CLandXmlElement*> landXmlMembers(const CString& name)
{
    // A name other than the three handled below, such as "Chains", gives an empty list; its layer
    // item can still be switched, with nothing drawn to follow it.
    std::vector<CLandXmlElement*> members;
    auto collect = [&members](const auto* map, const CLandXmlElement* skip) {
        if (map == nullptr)
            return;
        POSITION pos = map->GetStartPosition();
        while (pos != nullptr) {
            CString key;
            // The collections map to different element types, so the value's pointer type is taken
            // from the map's own Find; it starts as null.
            auto* value = decltype(map->Find(key)) {};
            map->GetNextAssoc(pos, key, value);
            if (value != nullptr && value != skip)
                members.push_back(value);
        }
    };
    if (name == "Points") {
        CCgPointsCollection* points = theLandXmlDocument.GetCgPointsCollection();
        collect(points, points != nullptr ? points->GetProjectCollection() : nullptr);
    } else if (name == "Alignments") {
        collect(theLandXmlDocument.GetAlignmentCollection(), nullptr);
    } else if (name == "Parcels") {
        collect(theLandXmlDocument.GetParcelCollection(), nullptr);
    }
    return members;
}

// The segment that styles a database layer's points: the code's style
// segment, or the map's style of points without a code for "Undefined".
SceneKey databaseLayerSegment(const CLayerItem* item, CAutomapEntry** entry)
{
    *entry = nullptr;
    if (item->name == undefinedName()) {
        // Opened by its path only to learn the key, then closed again, so the caller finds the
        // open segments as they were.
        scene_open_segment("?style library/fcode/nocode");
        const SceneKey key = scene_show_open_segment();
        scene_close_segment();
        return key;
    }
    CAutomapLibrary* library = theLandXmlDocument.GetAutomapLibrary();
    *entry = library != nullptr ? library->FindEntry(item->name) : nullptr;
    // A code without a library entry gives key 0, which the caller treats as having nothing to
    // style.
    return *entry != nullptr ? (*entry)->GetSegmentKey() : 0;
}

// Database layers: a hidden code's points lose their markers, lines and
// text through the code's style segment; a shown one takes that setting
// away again. "Database" shows as its layers do.
void applyDatabaseVisibility()
{
    CLayerItem* database = nullptr;
    int count = 0, shown = 0;
    std::string hidden;
    for (CLayerItem* item : state().view) {
        if (item->type == kLayerDatabase)
            database = item;
        if (item->type != kLayerDatabaseLayer)
            continue;
        ++count;
        shown += item->visible;
        // The hidden list is rebuilt from the flags on each run, since the items are the truth
        // once they are listed.
        if (!item->visible)
            hidden += (hidden.empty() ? "" : ",") + std::string(item->name.c_str());
        CAutomapEntry* entry = nullptr;
        const SceneKey key = databaseLayerSegment(item, &entry);
        // The entry can only be toggled, so its state is compared first; an unconditional call
        // would flip it on each pass.
        if (entry != nullptr && (item->visible != 0) != entry->IsVisible())
            entry->ToggleVisible();
        if (key == 0 || key == kSceneNoKey || scene_open_segment_by_key(key) == kSceneNoKey)
            continue;
        // Shown layers have the settings unset, not set to on, so that the points inherit from the
        // segments above again.
        if (item->visible) {
            scene_unset_one_visibility("markers");
            scene_unset_one_visibility("lines");
            scene_unset_one_visibility("text");
        } else {
            scene_set_visibility("markers=off, lines=off, text=off");
        }
        scene_close_segment();
        // Only shown codes with drawn points count towards the extents, so hiding a far-off code
        // lets the zoom close in on the rest.
        if (item->visible && entry != nullptr && entry->GetFeatureRecord() != nullptr &&
            entry->GetFeatureRecord()->point_segment_key != 0)
            growExtents(entry->GetFeatureRecord()->point_segment_key);
    }
    // With no layers listed yet the database counts as shown.
    if (database != nullptr)
        database->visible = shown > 0 || count == 0;
    // Returning here keeps the stored hidden list whole while the codes are not listed yet; going
    // on would serve no item and the text must survive until RefreshDatabaseLayers reads it.
    if (count == 0)
        return;
    // Names the setting text holds of layers not listed (yet) stay in it.
    const std::string old(state().hiddenDatabaseLayers.c_str());
    // Walks the old text name by name. With "TREE,WALL" stored and only WALL listed and now shown,
    // WALL drops out and TREE is carried over, so TREE is hidden when its code appears later.
    std::size_t at = 0;
    while (at <= old.size() && !old.empty()) {
        const std::size_t comma = old.find(',', at);
        const std::string name = old.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        bool listed = false;
        for (CLayerItem* item : state().view)
            listed = listed || (item->type == kLayerDatabaseLayer && name == item->name.c_str());
        if (!name.empty() && !listed)
            hidden += (hidden.empty() ? "" : ",") + name;
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    state().hiddenDatabaseLayers = hidden.c_str();
}

} // namespace

const std::vector<CLayerItem*>& CLayerManagerDlg::GetItems()
{
    return state().view;
}

// Only the name after the last slash is searched, so a dot in a folder does not count.
// "plan.v2.DXF" gives "dxf"; a name without a dot gives an empty kind, which AddLayerFile refuses.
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

// Reads one comma-separated number, counted from 0, with -1 for missing or not a number. From
// "1,75" field 1 gives 75 and field 2 gives -1. A stored -1 looks the same as a missing field.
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
    // When no further comma follows, the length becomes huge and substr takes the rest of the
    // text.
    const std::string value = text.substr(at, text.find(',', at) - at);
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str())
        return -1;
    return static_cast<int>(number);
}

// The first match is enough, because AddLandXmlLayer refuses a second LandXML file. Empty when
// none is listed.
CString CLayerManagerDlg::GetLandXmlFile()
{
    for (CLayerItem* item : state().view)
        if (item->type == kLayerLandXmlFile)
            return item->path;
    return CString();
}

// Changes the list only: the old entries go through RemoveItem, which leaves the document's data
// alone, and the new ones are added with reading switched off. An empty path just drops the old
// entries. The new collections start out shown, as no hidden names are passed.
void CLayerManagerDlg::SetLandXmlFile(const CString& path)
{
    const CString old = GetLandXmlFile();
    // The loop runs over a copy because RemoveItem erases from the list being read.
    if (!old.IsEmpty())
        for (CLayerItem* item : std::vector<CLayerItem*>(state().view))
            if (item->path == old && (item->type == kLayerLandXmlFile || item->type == kLayerLandXmlCollection))
                RemoveItem(item);
    if (!path.IsEmpty())
        AddLandXmlLayer(path, CString(), false, nullptr);
    // The layer list names the file the project's LandXML now lives in.
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetProjectDoc() != nullptr)
        app->GetProjectDoc()->WriteProjectSettings();
}

void CLayerManagerDlg::RemoveItem(CLayerItem* item)
{
    // The view pointer is compared and erased first, then the owner, whose removal frees the item.
    // Children are not followed, so a caller removing a file must remove its layers too, or their
    // parent pointers would dangle.
    LayerState& s = state();
    s.view.erase(std::remove(s.view.begin(), s.view.end(), item), s.view.end());
    s.items.erase(std::remove_if(s.items.begin(), s.items.end(),
                      [item](const std::unique_ptr<CLayerItem>& p) { return p.get() == item; }),
        s.items.end());
}

// Takes a file, its layers and its drawn or stored content away. False means that no such file is
// listed or that the user kept it. The tree is left as it is; the caller syncs it. For DXF files
// the path is read after the items are freed, so it must not refer to an item's own field.
bool CLayerManagerDlg::RemoveLayer(const CString& path)
{
    CLayerItem* file = nullptr;
    for (CLayerItem* item : state().view)
        if (item->path == path &&
            (item->type == kLayerDxfFile || item->type == kLayerImageFile || item->type == kLayerLandXmlFile))
            file = item;
    if (file == nullptr)
        return false;
    // Kept aside because the item is freed before the type is last needed.
    const int type = file->type;
    // The LandXML layer's roads and parcels live in the project's one
    // document: taking the layer away takes them too, so ask first.
    if (type == kLayerLandXmlFile) {
        const bool holdsRoads = !theLandXmlDocument.GetAlignmentCollection()->IsEmpty() ||
                                !theLandXmlDocument.GetRoadwayCollection()->IsEmpty() ||
                                !theLandXmlDocument.GetParcelCollection()->IsEmpty();
        if (holdsRoads &&
            CMessageDlg(LoadStr(28839, "Layer Manager"))
                    .AskBeforeLosing("Removing the LandXML file also removes the roads and parcels it holds from the "
                              "project. Remove it?") != 1)
            return false;
    }
    if (type == kLayerImageFile) {
        // The texture goes before the picture it draws from. Closing "texture" leaves "orthophoto"
        // open, which is where the shell segment lies, and closeOrthophoto(false) then closes the
        // remaining two.
        if (openOrthophoto("texture")) {
            scene_undefine_texture(file->textureName.c_str());
            scene_undefine_texture_image(file->imageName.c_str());
            scene_close_segment();
            dp_delete_segment(file->shellName.c_str());
            closeOrthophoto(false);
        }
        RemoveItem(file);
    } else {
        // The file and its layers share one path, so this takes them all in one pass; the copy
        // keeps the loop valid while items are erased.
        for (CLayerItem* item : std::vector<CLayerItem*>(state().view))
            if (item->path == path)
                RemoveItem(item);
        if (type == kLayerDxfFile)
            theLandXmlDocument.GetDxfLayers()->RemoveFileLayers(path);
        else if (CKestrelwickApp* app = GetApp())
            // Windows, the staking and the tool bars hold the layer's roads,
            // surfaces, parcels and points: they let go first.
            app->ReleaseDesign([] { theLandXmlDocument.ClearLandXmlData(); });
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
    // ApplyVisibility redraws the map at its end; the lock holds that back, since only the extents
    // are wanted here.
    CNDCUpdateLock lock;
    lock.SuppressUpdate(1);
    ApplyVisibility();
    // The instrument's orientation and the navigation target belong to
    // what the surveyor wants to see as well.
    if (CNDCView* view = GetAppMapView(); view != nullptr && scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey) {
        // The key is looked up while the view's segment is open, and the segment is closed before
        // the boxes are measured by key.
        const SceneKey orientation = scene_find_segment("workarea/orientation");
        scene_close_segment();
        growExtents(orientation);
        growExtents(view->GetTargetKey());
    }
    // Works on a copy, so the shared extents keep their flag. A single point, with no size either
    // way, is reported as invalid because there is nothing to zoom to; a line running due east,
    // with size in one direction, stays valid.
    LayerExtents e = state().extents;
    if (e.valid && e.maxNorth == e.minNorth && e.minEast == e.maxEast)
        e.valid = 0;
    *extents = e;
}

void CLayerManagerDlg::Clear()
{
    // Images go through RemoveLayer first, as their textures and shells can only be found by the
    // names in the items. Passing the item's own path is possible because the image branch does
    // not read it after freeing the item.
    for (CLayerItem* item : std::vector<CLayerItem*>(state().view))
        if (item->type == kLayerImageFile)
            RemoveLayer(item->path);
    if (CDxfLayers* dxf = theLandXmlDocument.GetDxfLayers(); dxf != nullptr && !dxf->GetLayers().empty())
        dxf->RemoveAllLayers();
    state().items.clear();
    state().view.clear();
    state().hiddenDatabaseLayers = CString();
    state().unloaded.clear();
    state().extents = LayerExtents {0, 0.0, 0.0, 0.0, 0.0};
    // The tree's entries carry item addresses, so they go together with the items.
    if (CLayerManagerDlg* window = state().window; window != nullptr && window->GetTree().GetSafeHwnd())
        window->GetTree().DeleteAllItems();
}

CString CLayerManagerDlg::GetHiddenDatabaseLayers()
{
    return state().hiddenDatabaseLayers;
}

// ---- adding layers ----

int CLayerManagerDlg::AddLayerFile(const CString& givenPath, const CString& config, CString* error, bool importNotes)
{
    CString path = givenPath;
    const std::string p(path.c_str());
    CKestrelwickApp* app = GetApp();
    // A bare file name is taken to lie in the project folder: "site.dxf" gets the folder put in
    // front. "Database" has no dot and passes unchanged to the test below.
    if (p.find('.') != std::string::npos && p.find_first_of("/\\") == std::string::npos && app != nullptr)
        path = app->GetProjectFolder() + path;
    if (path == "Database") {
        // For the database the config is the list of hidden codes. It is stored as well as
        // applied, because codes not listed yet look themselves up in it when
        // RefreshDatabaseLayers adds them.
        state().hiddenDatabaseLayers = config;
        for (CLayerItem* item : state().view)
            if (item->type == kLayerDatabaseLayer)
                item->visible = namedIn(config, item->name) ? 0 : 1;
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
        return AddLandXmlLayer(path, config, true, error, importNotes);
    if (kind == "jpg" || kind == "tif")
        return AddImageLayer(path, kind, config, error);
    if (error) {
        *error = "The file ";
        *error += afterLastSlash(path);
        *error += " is not of a layer type (DXF, XML, JPG or TIF).";
    }
    return 0;
}

// Loads a layer named in the project settings and keeps it for the next save if that fails.
// Returns 1 only when the layer is really on the map; a kept one still returns 0 with the reason
// in the error text.
int CLayerManagerDlg::RestoreLayerFile(const CString& path, const CString& config, CString* error)
{
    CString message;
    // The import said its notes when the file was added.
    if (AddLayerFile(path, config, &message, false) == 1)
        return 1;
    if (error != nullptr)
        *error = message;
    // A file listed twice is loaded once and stored once.
    if (hasPath(path))
        return 0;
    for (const auto& kept : state().unloaded)
        if (kept.first == path)
            return 0;
    // The config is kept unparsed beside the path, so GetLayerFile and GetLayerConfig can hand
    // both back as they came.
    state().unloaded.emplace_back(path, config);
    return 0;
}

int CLayerManagerDlg::AddDxfLayer(const CString& path, const CString& config, CString* error)
{
    CDxfLayers* dxf = theLandXmlDocument.GetDxfLayers();
    CString text;
    if (dxf->GetDxfFile().Load(GetAppMapModel(), path, &text) != 1) {
        if (error)
            *error = text;
        return 0;
    }
    const std::string conf(config.c_str());
    // The config is the show-text flag followed by hidden names: "0,WALL,TREE" turns the text off
    // and hides WALL and TREE. Without a comma there are no names.
    const std::size_t comma = conf.find(',');
    const CString hiddenNames = comma == std::string::npos ? CString() : CString(conf.substr(comma + 1));
    CLayerItem* file = nullptr;
    // The document holds the layers of all DXF files together, so each is checked against this
    // path. The file item is made before its first layer, which needs it as parent.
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
    // A drawing without layers still gets an entry, so that the user can see and remove it.
    if (file == nullptr)
        file = addItem(kLayerDxfFile, afterLastSlash(path), path, nullptr);
    // Only an explicit 0 turns the text off; a missing or unreadable field gives -1 and keeps the
    // default of 1.
    if (!config.IsEmpty() && GetConfField(config, 0) == 0) {
        file->showText = 0;
        ApplyDxfTextSetting(file);
    }
    // What the drawing held that the map does not show is said, not hidden.
    if (error)
        *error = dxf->GetDxfFile().GetSkippedSummary().c_str();
    ApplyVisibility();
    return 1;
}

int CLayerManagerDlg::AddLandXmlLayer(
    const CString& path, const CString& hidden, bool read, CString* error, bool importNotes)
{
    // The project has one LandXML document, so a second file is refused before anything is read.
    for (CLayerItem* item : state().view)
        if (item->type == kLayerLandXmlFile) {
            if (error)
                *error = "Only one LandXML file can be loaded per instance. Remove the existing file prior to "
                         "loading a new file.";
            return 0;
        }
    // With read false the data is already in the document and only the list entries are made, as
    // SetLandXmlFile needs.
    if (read) {
        CLandXmlReader reader;
        reader.SetImportNotesShown(importNotes);
        if (reader.ReadFile(path, &theLandXmlDocument) != 1) {
            if (error)
                *error = "An error occurred while loading the LandXML file.";
            return 0;
        }
    }
    CLayerItem* file = addItem(kLayerLandXmlFile, afterLastSlash(path), path, nullptr);
    // The collections are found by name when visibility is applied: the
    // document replaces its collection objects when it is cleared.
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
    // Loaded into a separate item first, so that a failed load leaves nothing behind in the list.
    auto item = std::make_unique<CLayerItem>();
    if (!LoadImageLayer(path, kind, item.get(), error))
        return 0;
    CLayerItem* added = addItem(kLayerImageFile, afterLastSlash(path), path, nullptr);
    *added = std::move(*item);
    // The assignment above overwrote what addItem had set with the loaded item's defaults, such as
    // type 0, so these fields are put back.
    added->type = kLayerImageFile;
    added->name = afterLastSlash(path);
    added->path = path;
    added->visible = 1;
    added->opacity = 100;
    if (!config.IsEmpty()) {
        // The config is visible, then opacity: "0,40" hides the image at opacity 40, and "1,250"
        // is clamped to 100. The loader defined the texture at full opacity, hence the second
        // definition for a stored value.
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

// Reads the world file, decodes the picture, works out its corners and puts a textured shell into
// the scene. False leaves the reason in the error text and no scene content. True is also returned
// when there is no map: the item then has its size and corners but nothing drawn.
bool CLayerManagerDlg::LoadImageLayer(const CString& path, const CString& kind, CLayerItem* item, CString* error)
{
    // Over the main frame (the program's main window when the frame has no
    // window yet); closed when the load ends, whichever way.
    CWnd* frame = GetAppMainFrame();
    CProgressWindow progress(frame != nullptr && frame->GetSafeHwnd() != nullptr ? frame : nullptr, "Loading Image");
    const CString fileName = afterLastSlash(path);
    auto fail = [error](const std::string& text) {
        if (error)
            *error = text.c_str();
        return false;
    };
    WorldFile world;
    std::string message;
    // The small world file is read before the picture, so an image that cannot be placed fails
    // without the long decode.
    if (!ReadWorldFile(WorldFilePathFor(path.c_str(), kind.c_str()), world, message))
        return fail(message);
    // The picture is decoded straight into the pixels the map draws it
    // from, so it is held once, even while it loads. The bar advances a row
    // at a time; the window is repainted at each whole percent (the load
    // does not pump the program's messages).
    progress.SetMessage("%s\r\nReading file", fileName.c_str());
    // The callback captures nothing and gets its state through the context pointer. Percent starts
    // at -1 so that the first row already repaints.
    struct RowProgress {
        CProgressWindow* window;
        int percent;
    } rows {&progress, -1};
    kwimage::XrgbImage image;
    if (!kwimage::LoadImageFileXrgb(path.c_str(), image, message,
            [](int row, int height, void* context) {
                auto* p = static_cast<RowProgress*>(context);
                if (row == 0)
                    p->window->SetRange(0, height, 1);
                p->window->StepIt();
                // For 200 rows, row 0 gives 0, row 1 gives 1 and row 199 gives 100, so there are
                // 101 repaints rather than 200. The wide type keeps the product from overflowing
                // on tall images.
                const int percent = static_cast<int>((static_cast<long long>(row) + 1) * 100 / height);
                if (percent != p->percent && p->window->GetSafeHwnd() != nullptr) {
                    p->percent = percent;
                    p->window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                }
            },
            &rows))
        return fail(message);
    WorldCorners corners;
    if (!ImageCorners(world, image.width, image.height, corners, message))
        return fail(message);
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    double xyz[4][3];
    for (int i = 0; i < 4; ++i) {
        // The corners are passed on as metres; without units settings they are used as they are.
        xyz[i][0] = units ? units->ConvertDistance(corners.x[i], CUnitsSettings::kUnitMetre, 0) : corners.x[i];
        xyz[i][1] = units ? units->ConvertDistance(corners.y[i], CUnitsSettings::kUnitMetre, 0) : corners.y[i];
        xyz[i][2] = 0.0;
    }
    item->width = image.width;
    item->height = image.height;
    // Corner 3 is the north-west one and corner 1 the south-east one. They are stored before
    // ToLocal shifts the array, so the settings dialog shows full coordinates.
    item->northWestEast = xyz[3][0];
    item->northWestNorth = xyz[3][1];
    item->southEastEast = xyz[1][0];
    item->southEastNorth = xyz[1][1];
    // The counter only grows, and Clear leaves it alone, so a new image cannot take over the scene
    // names of one loaded earlier in the run.
    const int number = state().imageCounter++;
    item->imageName = ("image" + std::to_string(number)).c_str();
    item->textureName = ("texture" + std::to_string(number)).c_str();
    item->shellName = ("shell" + std::to_string(number)).c_str();

    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return true;
    // Needed before the shell is built, as the scene holds coordinates relative to the model's
    // origin.
    for (auto& corner : xyz)
        model->ToLocal(&corner[0], &corner[1], &corner[2]);
    if (!openOrthophoto("texture"))
        return true;
    scene_set_visibility("off");
    // The scene takes the pixels over as its drawing surface.
    progress.SetMessage("%s\r\nApplying file", fileName.c_str());
    progress.SetRange(0, image.height, 1);
    progress.SetPos(image.height);
    // The pixels are moved out here, so the image may be asked only for its size from now on. The
    // picture must be defined before the texture that names it as source.
    scene_define_texture_pixels(item->imageName.c_str(), image.width, image.height, std::move(image.pixels));
    defineTexture(item);
    // Leaves "texture" so that the shell segment opens beside it under "orthophoto".
    scene_close_segment();
    if (scene_open_segment(item->shellName.c_str()) != kSceneNoKey) {
        const double points[12] = {xyz[0][0], xyz[0][1], xyz[0][2], xyz[1][0], xyz[1][1], xyz[1][2],
            xyz[2][0], xyz[2][1], xyz[2][2], xyz[3][0], xyz[3][1], xyz[3][2]};
        // One face of four vertices, listed as a count and then the indices.
        const int faces[5] = {4, 0, 1, 2, 3};
        const SceneKey shell = dp_insert_shell(".", 4, points, 5, faces);
        // Three values a vertex: corner 1, south-east, gets (1, 0) and corner 3, north-west, gets
        // (0, 1). The order must match the points above, or the picture would lie turned or
        // mirrored on the map.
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

// Does nothing for an item that was never loaded as an image. The map is not redrawn here; callers
// do that afterwards.
void CLayerManagerDlg::ApplyImageOpacity(CLayerItem* item)
{
    // The texture is defined again over the same picture with the new wash.
    if (item == nullptr || item->textureName.IsEmpty() || !openOrthophoto("texture"))
        return;
    defineTexture(item);
    closeOrthophoto(true);
}

// Sets rather than flips. A DXF or LandXML file passes the value to its layers, because
// ApplyVisibility works out the file's own flag from them; groups have no state of their own and
// return without a redraw.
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

// Brings the scene in line with the items' flags and measures what is shown. It can be run at any
// time and repeats no toggles, since element states are compared first. Each change to a visible
// flag must end here to take effect.
void CLayerManagerDlg::ApplyVisibility()
{
    LayerState& s = state();
    // Starts from nothing on each run, as extents that only grew would still cover layers that
    // have since been hidden.
    s.extents = LayerExtents {0, 0.0, 0.0, 0.0, 0.0};
    for (CLayerItem* file : s.view) {
        if (file->type == kLayerDxfFile || file->type == kLayerLandXmlFile) {
            int shown = 0;
            for (CLayerItem* child : s.view) {
                if (child->parent != file)
                    continue;
                // Counts the shown layers; the file's own flag below is 1 as soon as one of them
                // is shown and 0 for a file without layers.
                shown += child->visible;
                // A LandXML collection is shown through its members, which
                // hold the map segments.
                std::vector<CLandXmlElement*> elements;
                if (child->type == kLayerLandXmlCollection)
                    elements = landXmlMembers(child->name);
                else if (child->element != nullptr)
                    elements.push_back(child->element);
                for (CLandXmlElement* element : elements) {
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
            // Opening the shell fails for an image that has no picture in the scene, which is then
            // skipped with its flag unchanged.
            if (openOrthophoto(file->shellName.c_str())) {
                const SceneKey key = scene_show_open_segment();
                if (file->visible)
                    growExtents(key);
                scene_set_visibility(file->visible ? "faces=on" : "faces=off");
                closeOrthophoto(true);
            }
        }
    }
    // Runs after the reset above because it adds the database's points to the same extents.
    applyDatabaseVisibility();
    if (s.window != nullptr)
        s.window->SyncTree();
    updateMap();
}

// ---- stored layers ----

namespace {

// The files in the order they were added. GetLayerFile and GetLayerConfig both index into this
// list, which is what keeps a path and its config paired.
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
    // The database comes first, then the listed files, then the stored
    // layers that could not be loaded.
    if (index == 0)
        return "Database";
    const std::vector<CLayerItem*> stored = storedItems();
    const int listed = static_cast<int>(stored.size());
    const int unloaded = static_cast<int>(state().unloaded.size());
    // With two files and one unloaded layer, index 0 is the database, 1 and 2 the files, 3 the
    // unloaded one, and 4 gives an empty text.
    if (index < 0 || index > listed + unloaded)
        return CString();
    const std::string path(index <= listed ? stored[index - 1]->path.c_str() : state().unloaded[index - 1 - listed].first.c_str());
    CKestrelwickApp* app = GetApp();
    const std::string folder = app != nullptr ? std::string(app->GetProjectFolder().c_str()) : std::string();
    // The project folder is cut off without regard to case, so a file lying in it is stored by its
    // bare name, to which AddLayerFile puts the folder back. This lets the project be moved.
    if (!folder.empty() && path.size() > folder.size() &&
        std::equal(folder.begin(), folder.end(), path.begin(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
        return CString(path.substr(folder.size()));
    return CString(path);
}

// Writes the text that the loaders parse: an image gives "1,75" for visible at opacity 75, a DXF
// file "1,WALL" for text shown and WALL hidden, and a LandXML file only the hidden names, such as
// "Points,Parcels", with no flag in front.
CString CLayerManagerDlg::GetLayerConfig(int index)
{
    if (index == 0)
        return state().hiddenDatabaseLayers;
    const std::vector<CLayerItem*> stored = storedItems();
    const int listed = static_cast<int>(stored.size());
    if (index > listed && index <= listed + static_cast<int>(state().unloaded.size()))
        return state().unloaded[index - 1 - listed].second;
    if (index < 0 || index > listed)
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

// ---- database layers and toggling ----

void CLayerManagerDlg::RefreshDatabaseLayers()
{
    // Adds codes that are missing and does not remove any, so it can be called again whenever the
    // library may have grown.
    CLayerItem* database = fixedItem(kLayerDatabase);
    fixedItem(kLayerGroupUserData);
    auto listed = [](const CString& name) {
        // Case is ignored here, so codes that differ only in case share the first one's entry.
        for (CLayerItem* item : state().view)
            if (item->type == kLayerDatabaseLayer && strcasecmp(item->name.c_str(), name.c_str()) == 0)
                return true;
        return false;
    };
    auto add = [database](const CString& name) {
        CLayerItem* item = addItem(kLayerDatabaseLayer, name, "Database", database);
        // The stored text decides the start: a code hidden when the project was saved comes up
        // hidden.
        item->visible = namedIn(state().hiddenDatabaseLayers, name) ? 0 : 1;
    };
    if (!listed(undefinedName()))
        add(undefinedName());
    if (CAutomapLibrary* library = theLandXmlDocument.GetAutomapLibrary()) {
        CArray<CAutomapEntry*, CAutomapEntry*> entries;
        library->GetEntries(entries);
        for (int i = 0; i < entries.GetSize(); ++i) {
            CAutomapEntry* entry = entries[i];
            // A code without a segment has no style to switch and is left out until it has one.
            if (entry != nullptr && entry->GetSegmentKey() != 0 && !listed(entry->GetCode()))
                add(entry->GetCode());
        }
    }
    ApplyVisibility();
    if (state().window != nullptr && state().window->GetSafeHwnd())
        state().window->Invalidate();
}

void CLayerManagerDlg::ToggleItem(CLayerItem* item)
{
    if (item == nullptr)
        return;
    switch (item->type) {
    case kLayerDxfFile:
    case kLayerLandXmlFile:
    case kLayerDatabase: {
        // A file or the database counts as visible when at least one layer is shown, so the first
        // click on a partly shown one hides all its layers and the next shows them all.
        const int visible = item->visible ? 0 : 1;
        for (CLayerItem* child : state().view)
            if (child->parent == item)
                child->visible = visible;
        break;
    }
    case kLayerImageFile:
    case kLayerDxfLayer:
    case kLayerDatabaseLayer:
    case kLayerLandXmlCollection:
        item->visible = item->visible ? 0 : 1;
        break;
    default:
        return;
    }
    ApplyVisibility();
}

// Carries the file's showText flag to its layers and redraws. The flag itself is set beforehand,
// by the settings dialog or by AddDxfLayer.
void CLayerManagerDlg::ApplyDxfTextSetting(CLayerItem* file)
{
    if (file == nullptr)
        return;
    // The text switch is one of the layer's own flags, so that showing or
    // hiding the layer later keeps it.
    for (CLayerItem* child : state().view) {
        if (child->parent != file || child->element == nullptr)
            continue;
        if (file->showText == 1)
            child->element->ShowText();
        else
            child->element->HideText();
        child->element->ApplyVisibility();
    }
    updateMap();
}

int CLayerManagerDlg::GetItemIcon(const CLayerItem* item)
{
    if (item == nullptr)
        return kIconHidden;
    switch (item->type) {
    case kLayerGroupDxf:
    case kLayerGroupImage:
    case kLayerGroupUserData:
    case kLayerGroupLandXml:
        return kIconGroup;
    case kLayerDxfFile:
    case kLayerLandXmlFile:
    case kLayerDatabase: {
        // With three layers, three shown gives the visible icon, one or two the partly icon, and
        // none the hidden icon. A parent without layers uses its own flag.
        int count = 0, shown = 0;
        for (CLayerItem* child : state().view)
            if (child->parent == item)
                ++count, shown += child->visible ? 1 : 0;
        if (count == 0)
            return item->visible ? kIconVisible : kIconHidden;
        return shown == count ? kIconVisible : shown == 0 ? kIconHidden : kIconPartly;
    }
    default:
        return item->visible ? kIconVisible : kIconHidden;
    }
}

// ---- the window ----

namespace {

DialogTemplate MakeLayerManagerTemplate()
{
    // The positions are only a start, as Layout moves the tree and the buttons to fit the window.
    DialogTemplate t;
    t.id = CLayerManagerDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("SysTreeView32", "", CLayerManagerDlg::IDC_TREE, 2, 22, 156, 100,
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "Add File", CLayerManagerDlg::IDC_ADD_FILE, 2, 128, 38, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Remove File", CLayerManagerDlg::IDC_REMOVE_FILE, 42, 128, 38, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "File Settings", CLayerManagerDlg::IDC_FILE_SETTINGS, 82, 128, 38, 18,
        BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLayerManagerTemplate);

// Where an item hangs in the tree.
CLayerItem* treeParent(const CLayerItem* item)
{
    // Files and the database are added with a null parent, so their place is found by type; a
    // layer of a file uses its parent field. A group has no parent and goes to the root.
    switch (item->type) {
    case kLayerDxfFile: return fixedItem(kLayerGroupDxf);
    case kLayerImageFile: return fixedItem(kLayerGroupImage);
    case kLayerLandXmlFile: return fixedItem(kLayerGroupLandXml);
    case kLayerDatabase: return fixedItem(kLayerGroupUserData);
    case kLayerDatabaseLayer: return fixedItem(kLayerDatabase);
    default: return item->parent;
    }
}

void showMessage(const CString& text)
{
    CMessageDlg(LoadStr(28839, "Layer Manager")).ShowOk(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CLayerManagerDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CLayerManagerDlg::IDC_ADD_FILE, OnAddFile)
ON_BN_CLICKED(CLayerManagerDlg::IDC_REMOVE_FILE, OnRemoveFile)
ON_BN_CLICKED(CLayerManagerDlg::IDC_FILE_SETTINGS, OnFileSettings)
ON_NOTIFY(NM_CLICK, CLayerManagerDlg::IDC_TREE, OnTreeClick)
ON_NOTIFY(NM_DBLCLK, CLayerManagerDlg::IDC_TREE, OnTreeDblClick)
END_MESSAGE_MAP()

CLayerManagerDlg::CLayerManagerDlg(CWnd* parent) : CXGDialog(IDD, parent)
{
    RegisterMapToolIcons();
    // From here on ApplyVisibility syncs this window's tree; until the tree control exists
    // SyncTree simply returns.
    state().window = this;
}

CLayerManagerDlg::~CLayerManagerDlg()
{
    // The layers go with the one window that lists them.
    if (state().window == this)
        Clear();
    // Dropped only after Clear, which still empties the tree through this pointer.
    if (state().window == this)
        state().window = nullptr;
    if (GetSafeHwnd())
        DestroyWindow();
}

CLayerManagerDlg* CLayerManagerDlg::GetInstance()
{
    return state().window;
}

void CLayerManagerDlg::Show(int addFile)
{
    if (CKestrelwickApp* app = GetApp())
        app->GetLayerManager()->Show(1, addFile);
}

// Before the first showing there is nothing to refresh, since OnInitDialog does it. The file
// browser comes last, so that it opens over the manager.
void CLayerManagerDlg::Show(int show, int add)
{
    if (m_treeBuilt)
        RefreshDatabaseLayers();
    ShowModeless(show);
    if (add == 1)
        OnAddFile();
}

void CLayerManagerDlg::RemoveAllLayers()
{
    Clear();
    if (GetSafeHwnd())
        CloseModeless();
    // Clear took the fixed entries too; this makes the next showing build them again.
    m_treeBuilt = 0;
}

BOOL CLayerManagerDlg::OnInitDialog()
{
    SetCaption(LoadStr(28839, "Layer Manager"));
    SetHelpTopic("DXF_Layer_Manager.htm");
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    // The tree has to be attached before RefreshDatabaseLayers and SyncTree, and the image list
    // set before entries are inserted with icon indexes.
    m_tree.SubclassDlgItem(IDC_TREE, this);
    m_addButton.SubclassDlgItem(IDC_ADD_FILE, this);
    m_removeButton.SubclassDlgItem(IDC_REMOVE_FILE, this);
    m_settingsButton.SubclassDlgItem(IDC_FILE_SETTINGS, this);
    m_addButton.Configure(this, IDC_ADD_FILE, 0, "", FALSE, FALSE, 0, FALSE);
    m_removeButton.Configure(this, IDC_REMOVE_FILE, 0, "", FALSE, FALSE, 0, FALSE);
    m_settingsButton.Configure(this, IDC_FILE_SETTINGS, 0, "", FALSE, FALSE, 0, FALSE);
    m_addButton.SetWindowText(LoadStr(28846, "Add File"));
    m_removeButton.SetWindowText(LoadStr(28847, "Remove File"));
    m_settingsButton.SetWindowText(LoadStr(28848, "File Settings"));
    MakeVisibilityImageList(m_images);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    if (!m_treeBuilt)
        BuildTree();
    RefreshDatabaseLayers();
    SyncTree();
    return TRUE;
}

// Makes the items of the fixed entries, not the tree control's rows; SyncTree inserts those. Items
// that exist already are kept, as layers may have been loaded before the window was opened.
void CLayerManagerDlg::BuildTree()
{
    fixedItem(kLayerGroupUserData);
    CLayerItem* database = fixedItem(kLayerDatabase);
    bool undefined = false;
    for (CLayerItem* item : state().view)
        undefined = undefined || (item->type == kLayerDatabaseLayer && item->name == undefinedName());
    if (!undefined)
        addItem(kLayerDatabaseLayer, undefinedName(), "Database", database);
    fixedItem(kLayerGroupDxf);
    fixedItem(kLayerGroupLandXml);
    fixedItem(kLayerGroupImage);
    m_treeBuilt = 1;
}

HTREEITEM CLayerManagerDlg::GetTreeItem(const CLayerItem* item) const
{
    return item != nullptr ? static_cast<HTREEITEM>(item->treeItem) : nullptr;
}

CLayerItem* CLayerManagerDlg::GetLayerItem(HTREEITEM item) const
{
    if (item == nullptr || !m_tree.GetSafeHwnd())
        return nullptr;
    // The stored address is looked up among the live items and not used directly, so a row whose
    // item has been freed gives null instead of a dead pointer.
    const DWORD_PTR data = m_tree.GetItemData(item);
    for (CLayerItem* layer : state().view)
        if (reinterpret_cast<DWORD_PTR>(layer) == data)
            return layer;
    return nullptr;
}

// Updates icons in place when the rows still match the items and rebuilds the tree otherwise,
// keeping the selection and the opened branches. A rebuild on each toggle would lose the scroll
// position.
void CLayerManagerDlg::SyncTree()
{
    if (!m_tree.GetSafeHwnd())
        return;
    if (!m_treeBuilt)
        BuildTree();
    // Only the icons change when the tree already lists every item.
    bool complete = m_tree.GetCount() == state().view.size();
    // The count alone is not enough: after one item is removed and another added it is the same,
    // but the new item has no row yet.
    for (CLayerItem* item : state().view)
        complete = complete && item->treeItem != nullptr;
    if (complete) {
        for (CLayerItem* item : state().view) {
            const int icon = GetItemIcon(item);
            m_tree.SetItemImage(GetTreeItem(item), icon, icon);
        }
        return;
    }
    // Remembered as items, because the row handles end with DeleteAllItems.
    CLayerItem* selected = GetLayerItem(m_tree.GetSelectedItem());
    std::vector<CLayerItem*> expanded;
    for (CLayerItem* item : state().view)
        if (item->treeItem != nullptr && (m_tree.GetItemState(GetTreeItem(item), TVIS_EXPANDED) & TVIS_EXPANDED))
            expanded.push_back(item);
    m_tree.DeleteAllItems();
    for (CLayerItem* item : state().view)
        item->treeItem = nullptr;
    // Fixed order of the top: User Data (with the database), DXF, LandXML,
    // images; the files in the order added; a file's layers by name.
    std::vector<CLayerItem*> order;
    for (int type : {kLayerGroupUserData, kLayerGroupDxf, kLayerGroupLandXml, kLayerGroupImage})
        order.push_back(fixedItem(type));
    // Parents are put before their children throughout: groups, database, files, then layers. The
    // insert loop needs this, as it takes each parent's handle from its treeItem.
    order.push_back(fixedItem(kLayerDatabase));
    for (CLayerItem* item : state().view)
        if (item->type == kLayerDxfFile || item->type == kLayerImageFile || item->type == kLayerLandXmlFile)
            order.push_back(item);
    std::vector<CLayerItem*> children;
    for (CLayerItem* item : state().view)
        if (item->type == kLayerDxfLayer || item->type == kLayerDatabaseLayer || item->type == kLayerLandXmlCollection)
            children.push_back(item);
    std::stable_sort(children.begin(), children.end(), [](const CLayerItem* a, const CLayerItem* b) {
        // The LandXML collections keep their fixed order.
        if (a->type == kLayerLandXmlCollection || b->type == kLayerLandXmlCollection)
            return false;
        return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
    });
    order.insert(order.end(), children.begin(), children.end());
    for (CLayerItem* item : order) {
        CLayerItem* parent = treeParent(item);
        // A parent that has no row cannot hold one, so the item is left out.
        if (parent != nullptr && parent->treeItem == nullptr)
            continue;
        HTREEITEM under = parent != nullptr ? GetTreeItem(parent) : TVI_ROOT;
        const int icon = GetItemIcon(item);
        HTREEITEM made = m_tree.InsertItem(item->name.c_str(), icon, icon, under, TVI_LAST);
        m_tree.SetItemData(made, reinterpret_cast<DWORD_PTR>(item));
        item->treeItem = made;
    }
    // The groups open; a file or the database as the user left it.
    for (CLayerItem* item : order) {
        if (item->treeItem == nullptr)
            continue;
        // Relies on the four groups being the first values of LayerItemType; a new type must not
        // be put among them.
        const bool group = item->type <= kLayerGroupLandXml;
        if (group || std::find(expanded.begin(), expanded.end(), item) != expanded.end())
            m_tree.Expand(GetTreeItem(item), TVE_EXPAND);
    }
    if (selected != nullptr && selected->treeItem != nullptr)
        m_tree.SelectItem(GetTreeItem(selected));
}

// The layout is done before the base class paints, so the frame is drawn around controls that
// already stand in place.
void CLayerManagerDlg::OnPaint()
{
    if (IsArrangeRequested())
        Layout();
    CXGDialog::OnPaint();
}

void CLayerManagerDlg::Layout()
{
    if (!m_tree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    const CRect whole = client;
    ArrangeFrame(client);
    m_rearrange = 0;
    m_tree.MoveWindow(client.left, client.top, client.Width(), client.Height());
    // The three buttons side by side at the bottom, the framework's own
    // button taking the rest of the row.
    const int width = std::min(whole.Width() / 4 - 1, 100);
    const int top = client.bottom + 1;
    const int height = std::max(whole.bottom - top - 1, 1);
    int x = whole.left + 1;
    for (CToolButton* button : {&m_addButton, &m_removeButton, &m_settingsButton}) {
        button->MoveWindow(x, top, width, height);
        x += width + 1;
    }
    for (CToolButton* own : {GetButton1(), GetButton2()})
        if (own != nullptr && own->GetSafeHwnd() && own->IsWindowVisible())
            own->MoveWindow(x, top, std::max(whole.right - 1 - x, 1), height);
}

void CLayerManagerDlg::OnCancel()
{
    // Closing only hides the window, so the layers stay on the map; the settings are written now
    // because the layer list is stored in them.
    if (CKestrelwickApp* app = GetApp()) {
        if (app->GetProjectDoc() != nullptr)
            app->GetProjectDoc()->WriteProjectSettings();
        if (app->GetMainFrame() != nullptr)
            app->GetMainFrame()->PostCommand(2589);
    }
    HideModeless();
}

void CLayerManagerDlg::OnAddFile()
{
    CFileBrowserDlg browser(this);
    browser.SetMode(CFileBrowserDlg::FBM_OPEN);
    browser.SetCaption(LoadStr(28841, "Add Layer"));
    browser.SetFilter("*.dxf,*.xml,*.jpg,*.tif");
    if (CKestrelwickApp* app = GetApp())
        browser.SetFolder(app->GetDataPath());
    if (browser.DoModal() != IDOK)
        return;
    const CString path = browser.GetPath();
    // Checked before loading so that the user gets the translated text; AddLayerFile would refuse
    // the file too, but with its own.
    if (hasPath(path)) {
        showMessage(LoadStr(28849, "Cannot add a file which has already been loaded."));
        return;
    }
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->CheckFreeMemory(10240, 1) == 0)
        return;
    CString message;
    // The kind comes from the text after the last '.'; a file of no layer
    // kind is refused with a message, never dropped in silence.
    const int added = AddLayerFile(path, CString(), &message);
    // Reading the file shows and closes windows of its own (progress, a
    // changed view), which leave the activation to the main window: the
    // manager the user works in takes it back before its notice.
    if (IsWindowVisible() && ::GetActiveWindow() != GetSafeHwnd())
        SetActiveWindow();
    // A message can come with success as well: a DXF file reports what it held that the map does
    // not show. So the text is tested and not the result.
    if (!message.IsEmpty())
        showMessage(message);
    if (added == 1)
        SyncTree();
}

void CLayerManagerDlg::OnRemoveFile()
{
    CLayerItem* item = GetLayerItem(m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr);
    if (item == nullptr ||
        (item->type != kLayerDxfFile && item->type != kLayerImageFile && item->type != kLayerLandXmlFile)) {
        showMessage(LoadStr(28845, "A file must be selected from the layer tree."));
        return;
    }
    // A copy, because RemoveLayer frees the item and goes on reading the path.
    const CString path = item->path;
    // RemoveLayer does not update the tree, and after a refusal there is nothing to update.
    if (RemoveLayer(path))
        SyncTree();
}

void CLayerManagerDlg::OnFileSettings()
{
    CLayerItem* item = GetLayerItem(m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr);
    if (item != nullptr && item->type == kLayerDxfFile) {
        CDxfLayerDlg dialog(this);
        // The dialog has already written the flag into the item; this carries it to the layers and
        // redraws.
        if (dialog.DoModal(item) == IDOK)
            ApplyDxfTextSetting(item);
        return;
    }
    if (item != nullptr && item->type == kLayerImageFile) {
        CImageLayerDlg dialog(this);
        if (dialog.DoModal(item) == IDOK) {
            // Unlike the text setting, the opacity call does not redraw, so the map is updated
            // separately.
            ApplyImageOpacity(item);
            updateMap();
        }
        return;
    }
    showMessage(LoadStr(28845, "A file must be selected from the layer tree."));
}

void CLayerManagerDlg::ToggleItemAt(HTREEITEM item)
{
    ToggleItem(GetLayerItem(item));
}

void CLayerManagerDlg::OnTreeClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const DWORD position = ::GetMessagePos();
    // The position is in screen pixels and can be negative on a monitor left of the main one: the
    // low word 65526 has to become -10, which the cast to short does.
    CPoint point(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    m_tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(point, &flags);
    // Only a click on the icon switches the layer; a click on the name just selects the row.
    if (item != nullptr && (flags & TVHT_ONITEMICON) != 0)
        ToggleItemAt(item);
}

void CLayerManagerDlg::OnTreeDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    CLayerItem* item = GetLayerItem(m_tree.GetSelectedItem());
    // Other rows are passed over quietly, as OnFileSettings would answer them with its message
    // about selecting a file.
    if (item != nullptr && (item->type == kLayerDxfFile || item->type == kLayerImageFile))
        OnFileSettings();
}
