// One entry of the layer manager's list: a group, a file layer (DXF,
// image, LandXML, the point database) or one of a file's own layers.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <vector>

class CLandXmlElement;

enum LayerItemType {
    kLayerGroupDxf = 0,
    kLayerGroupImage = 1,
    kLayerGroupUserData = 2,
    kLayerGroupLandXml = 3,
    kLayerDxfFile = 4,
    kLayerImageFile = 5,
    kLayerDatabase = 6,
    kLayerLandXmlFile = 7,
    kLayerDxfLayer = 8,
    kLayerDatabaseLayer = 9,
    kLayerLandXmlCollection = 10,
};

struct CLayerItem {
    int type = 0;
    CString name;
    CString path;
    int visible = 1;
    int showText = 1;                          // DXF file
    CLandXmlElement* element = nullptr;        // DXF layer or LandXML collection
    CLayerItem* parent = nullptr;
    void* treeItem = nullptr;                  // its entry in the window's tree
    // Image layers: the names of the scene's picture, texture and shell
    // (the scene holds the pixels), and where they lie.
    CString imageName, textureName, shellName;
    int opacity = 100;
    int width = 0, height = 0;
    double northWestEast = 0.0, northWestNorth = 0.0;
    double southEastEast = 0.0, southEastNorth = 0.0;
};
