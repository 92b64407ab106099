/*
 * Loads a DXF drawing into map layers and draws its entities. Load runs a CDxfReader, which calls
 * back into this object: DefineLayer and SelectLayer find or make layers, and the Draw methods put
 * geometry into the layer selected last. The model and the current layer are held only while Load
 * runs, and without either of them a Draw call does nothing. Each Draw method brackets its work
 * with OpenPiece and ClosePiece, which keep the scene's open segments balanced.
 */
#include "exchange/CDxfFile.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCModel.h"
#include "mapview/dp_geometry.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/CDxfLayers.h"
#include "ui/ProgressWindow.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr const char* kInvalidStructure = "The DXF file has an invalid structure.";
constexpr const char* kLayerColourKinds = "markers,text,edges,lines,faces,polylines";

int DefaultDrawColour()
{
    const CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetForegroundColor() : 0;
}

}  // namespace

CDxfFile::CDxfFile(CDxfLayers& layers) : m_layers(layers) {}

CDxfFile::~CDxfFile() = default;

int CDxfFile::MapColour(int index)
{
    const CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return index;
    // Colours that would vanish against the map are replaced. On a white background index 7
    // becomes the foreground colour, while on another background it stays 7 unless that is the
    // background's own index.
    if (app->GetMonoDisplay() == 1 || ((index == 7 || index == 255) && app->GetWhiteBackground() == 1) ||
        index == app->GetMapBackgroundColor())
        return DefaultDrawColour();
    return index;
}

int CDxfFile::Load(CNDCModel* model, const CString& path, CString* errorText)
{
    m_model = model;
    m_path = path;
    m_current = nullptr;
    m_skipped.clear();
    // Set in advance, so a failed read needs no further step. The text is still there after a
    // successful load, so callers must go by the return value.
    if (errorText != nullptr)
        *errorText = kInvalidStructure;
    struct stat status {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr || fstat(fileno(file), &status) != 0) {
        if (file != nullptr)
            std::fclose(file);
        if (errorText != nullptr)
            *errorText = "Failed to open DXF file.";
        return 0;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);

    CProgressWindow progress(AfxGetMainWnd(), LoadStr(28193, "Loading DXF"), 0, 1);
    progress.SetRange(0, 99, 1);
    CDxfReader reader(*this, DefaultDrawColour());
    reader.SetProgress([&](std::uint64_t bytesRead) {
        // Held at 99, the top of the range, and at 0 for an empty file, which avoids a division by
        // zero. 500 of 2000 bytes give 25.
        const int percent = size > 0 ? static_cast<int>(std::min<std::uint64_t>(99, bytesRead * 100 / size)) : 0;
        progress.SetPos(percent);
        // Lets a click on Cancel arrive during the read; the callback then returns false.
        progress.PumpMessages();
        return progress.IsCancelled() == 0;
    });
    const bool ok = reader.Read(file);
    std::fclose(file);
    m_skipped = reader.SkippedSummary();
    // A failed load takes away what it drew and nothing else.
    if (!ok)
        m_layers.RemoveFileLayers(path);
    progress.SetPos(99);
    progress.Hide();
    progress.DestroyWindow();
    // The model belongs to the caller, so the pointer is not kept beyond the load.
    m_model = nullptr;
    m_current = nullptr;
    return ok ? 1 : 0;
}

void CDxfFile::DefineLayer(const DxfLayerEntry& entry)
{
    CDxfAttach* layer = m_layers.AddLayer(entry.name.c_str(), m_path);
    if (layer == nullptr)
        return;
    // A negative colour marks a layer that is switched off, and its absolute value is still the
    // colour: -3 gives a hidden layer in colour 3.
    const bool hidden = entry.flags == 65 || entry.colour < 0;
    if (scene_open_segment_by_key(layer->GetSegmentKey()) != kSceneNoKey) {
        if (hidden)
            scene_set_visibility("everything=off");
        scene_set_color_by_index(kLayerColourKinds, MapColour(std::abs(entry.colour)));
        scene_close_segment();
    }
    if (hidden)
        layer->ToggleVisible();
    else
        layer->SetVisible();
}

void CDxfFile::SelectLayer(const std::string& name)
{
    m_current = m_layers.FindLayer(name.c_str(), m_path);
    if (m_current != nullptr)
        return;
    // An entity may name a layer that was never defined; it is made here in the default drawing
    // colour. If that fails too, m_current stays null and drawing is skipped until another layer
    // is selected.
    m_current = m_layers.AddLayer(name.c_str(), m_path);
    if (m_current != nullptr && scene_open_segment_by_key(m_current->GetSegmentKey()) != kSceneNoKey) {
        scene_set_color_by_index(kLayerColourKinds, DefaultDrawColour());
        scene_close_segment();
    }
}

// Leaves one segment open for colour 256 and two for any other. The null tests come before the
// segment is opened, so a false result leaves nothing open and must not be followed by ClosePiece.
bool CDxfFile::OpenPiece(int colour)
{
    if (m_current == nullptr || m_model == nullptr ||
        scene_open_segment_by_key(m_current->GetSegmentKey()) == kSceneNoKey)
        return false;
    if (colour != 256) {
        scene_open_segment("");
        scene_set_color_by_index("geometry", MapColour(std::abs(colour)));
    }
    return true;
}

// Needs the same colour that OpenPiece was given, since that alone tells whether there is an inner
// segment to close first.
void CDxfFile::ClosePiece(int colour)
{
    if (colour != 256)
        scene_close_segment();
    scene_close_segment();
}

void CDxfFile::DrawPolyline(int colour, const std::vector<DxfPoint>& points)
{
    if (!OpenPiece(colour))
        return;
    // The model takes the points as one flat run of x, y, z: two points make six numbers.
    std::vector<double> xyz;
    xyz.reserve(points.size() * 3);
    for (const DxfPoint& p : points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    m_model->InsertPolylineDP(static_cast<int>(points.size()), xyz.data(), 1);
    ClosePiece(colour);
}

void CDxfFile::DrawArc(int colour, const DxfPoint& start, const DxfPoint& middle, const DxfPoint& end)
{
    if (!OpenPiece(colour))
        return;
    const double s[3] = {start.x, start.y, start.z}, m[3] = {middle.x, middle.y, middle.z},
                 e[3] = {end.x, end.y, end.z};
    m_model->InsertThreePointArcDP(s, m, e, 1);
    ClosePiece(colour);
}

void CDxfFile::DrawCircle(int colour, const DxfPoint& first, const DxfPoint& second, const DxfPoint& third)
{
    if (!OpenPiece(colour))
        return;
    // The circle goes straight to the scene and not through a model insert call, so its three
    // points are converted to the local frame here, in a copy.
    double p[3][3] = {{first.x, first.y, first.z}, {second.x, second.y, second.z}, {third.x, third.y, third.z}};
    for (auto& point : p)
        m_model->ToLocal(&point[0], &point[1], &point[2]);
    // A DXF circle is a curve: the kit's circle is drawn by its edge only,
    // never as a disc over what lies below. The setting lives in a segment
    // of its own, so the layer's visibility switches leave it alone.
    if (scene_open_segment("circles") != kSceneNoKey) {
        scene_set_visibility("faces=off");
        dp_insert_circle(".", p[0], p[1], p[2]);
        scene_close_segment();
    }
    ClosePiece(colour);
}

void CDxfFile::DrawMarker(int colour, const DxfPoint& point)
{
    if (!OpenPiece(colour))
        return;
    m_model->InsertMarkerDP(point.x, point.y, point.z, 1);
    ClosePiece(colour);
}

void CDxfFile::DrawText(const DxfPoint& point, const std::string& text)
{
    // Texts go into the layer's segment and take its colour.
    if (!OpenPiece(256))
        return;
    // A text goes through the same conversion to the local frame as every
    // other entity: a drawing that begins with a text takes its origin
    // from it, instead of placing it by its whole world coordinate.
    double x = point.x, y = point.y, z = point.z;
    // The converted values are not used: the call matters for the origin it may set, and so has to
    // come before InsertText, which is given the world coordinates.
    m_model->ToLocal(&x, &y, &z);
    m_model->InsertText(point.x, point.y, point.z, text.c_str());
    ClosePiece(256);
}
