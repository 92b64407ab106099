// DXF drawings loaded as map background live in the LandXML model: one DXF
// layers element held by the document, and below it one element per DXF
// layer, each with its own map segment under the container's segment.
#pragma once

#include "model/CLandXmlElement.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CCgPoint;
class CDxfFile;
struct FigureRecord;

// One DXF layer of one loaded file.
class CDxfAttach : public CLandXmlElement {
public:
    CDxfAttach(CLandXmlElement* parent, const CString& layerName, const CString& filePath);
    ~CDxfAttach() override;

    void WriteXml(CLandXmlWriter& writer) override {}
    int OnLayerGridClick(CGridCtrl*, int, int) override { return 0; }
    // "DXF entity\r\nlayer: <name>\r\n".
    void GetDescription(CString& text) override;
    // Deletes the layer's segment and clears its loaded flag.
    void Unload() override;

    const CString& GetName() const { return m_layerName; }
    const CString& GetFile() const { return m_filePath; }

    // The temporary figure (type 6, named and coded after the layer) of a
    // picked polyline (one straight node a vertex) or circular arc (start,
    // a point on the arc, end), in world coordinates; none for any other
    // geometry. It lives in the layer until the next pick replaces it.
    FigureRecord* MakeFigureFromGeometry(int32_t key);
    // A new point (not stored; the caller stores it) at a picked marker, in
    // world coordinates, described "DXF" and coded with the layer's name;
    // none when the item is not a marker.
    CCgPoint* MakePointFromMarker(int32_t key) const;
    // The same for the map's last picked item; none when nothing is picked.
    FigureRecord* MakeFigureFromPick() { return MakeFigureFromGeometry(PickedKey()); }
    // The point of the map's last picked marker, kept by the layer (as the
    // temporary figure is) until the next pick replaces it or the layer
    // goes; none when the pick is not a marker. The map's pick makes it the
    // selected point.
    CCgPoint* KeepPointFromPick();
    // Whether the map's last picked item is a marker, a polyline or a
    // circular arc (false when nothing is picked); the pick tool enables
    // its commands by them.
    static bool IsMarker();
    static bool IsPolyline();
    static bool IsCircularArc();

private:
    static int32_t PickedKey();
    // Free the temporary figure or point; whatever still refers to it (the
    // figures' current figure, the main frame's current node or selected
    // point) lets go first.
    void FreeFigure();
    void FreePoint();

    CString m_layerName;
    CString m_filePath;
    FigureRecord* m_figure = nullptr;
    std::unique_ptr<CCgPoint> m_point;
};

class CDxfLayers : public CLandXmlElement {
public:
    CDxfLayers();
    ~CDxfLayers() override;

    void WriteXml(CLandXmlWriter& writer) override {}
    // Removes every DXF layer.
    void Unload() override { RemoveAllLayers(); }
    // A click in column 0 of the layer grid below the header flips the
    // visibility of the row's layer (its item data) and shows it in the
    // row's image (1 loaded and visible, 0 otherwise); 1 when taken.
    int OnLayerGridClick(CGridCtrl* grid, int row, int column) override;

    // Creates the layer element with its map segment (the container's
    // segment is made under the LandXML document's on first need), marks it
    // displayed, loaded and showing edges, lines, markers and text, and
    // registers it under its name. None when there is no map to draw in.
    CDxfAttach* AddLayer(const CString& layerName, const CString& filePath);
    // The layer of that name loaded from that file; none when there is none.
    CDxfAttach* FindLayer(const CString& layerName, const CString& filePath) const;
    // The layers in the order they were made.
    const std::vector<std::unique_ptr<CDxfAttach>>& GetLayers() const { return m_layers; }
    // Removes the layers of one file (a failed or removed load) and leaves
    // the others as they are.
    void RemoveFileLayers(const CString& filePath);
    // Unloads and deletes every layer element and empties the container's
    // segment.
    void RemoveAllLayers();
    // Shows (1) or hides (any other value) the text of every DXF layer.
    void SetTextVisible(int on);
    int GetTextVisible() const { return m_textVisible; }

    // "Attach DXF Entity": stores the vertices of a temporary DXF figure as
    // project points and, unless the user asks for points only, adds them to
    // the figures as a line. 1 when done; 0 when a point could not be stored
    // (points stored before stay) or there is no figure.
    int AttachEntity(FigureRecord* figure);

    // The one reader and writer of DXF files.
    CDxfFile& GetDxfFile();

    // The document's segment was deleted with the map's display tree: the
    // container's segment went with it.
    void ForgetSegment() { SetSegmentKey(0); }

private:
    bool EnsureSegment();

    std::vector<std::unique_ptr<CDxfAttach>> m_layers;
    std::map<std::pair<std::string, std::string>, CDxfAttach*> m_byName;
    std::unique_ptr<CDxfFile> m_file;
    int m_textVisible = 1;
};
