// The map's layer manager: the list of layers drawn on the map (DXF and
// image layers and at most one LandXML layer). This is the share that the
// project records reach today: the LandXML layer's file, removing a layer,
// and the extents of the loaded layers; the dialog window joins it with the
// rest of the map's tools.
#pragma once

#include "platform/base/CString.h"

#include <vector>

// Layer kinds.
enum LayerKind { LayerDxf = 0, LayerLandXml = 1, LayerImage = 2 };

struct LayerExtents {
    int valid;
    double maxNorth;
    double minNorth;
    double minEast;
    double maxEast;
};

class CLayerManagerDlg {
public:
    // The file of the one LandXML layer; empty when there is none.
    static CString GetLandXmlFile();
    // Replaces the LandXML layer entry with the path (the file is not read
    // here).
    static void SetLandXmlFile(const CString& path);
    // Removes a layer by its file; removing the LandXML layer clears the
    // LandXML data of the document. False when no layer has that file.
    static bool RemoveLayer(const CString& path);
    static int GetLayerCount();
    // Extents of the loaded layers, computed without redrawing the map.
    static void GetLayerExtents(LayerExtents* extents);
    // Forgets every layer (a project closes).
    static void Clear();
};
