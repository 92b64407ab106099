#include "mapview/CLayerManagerDlg.h"

#include "mapview/CNDCUpdateLock.h"
#include "model/CLandXmlDocument.h"

namespace {

struct Layer {
    CString path;
    LayerKind kind;
};

std::vector<Layer>& layers()
{
    static std::vector<Layer> list;
    return list;
}

} // namespace

CString CLayerManagerDlg::GetLandXmlFile()
{
    for (const Layer& layer : layers())
        if (layer.kind == LayerLandXml)
            return layer.path;
    return CString();
}

void CLayerManagerDlg::SetLandXmlFile(const CString& path)
{
    std::vector<Layer>& list = layers();
    for (auto it = list.begin(); it != list.end();)
        it = it->kind == LayerLandXml ? list.erase(it) : it + 1;
    if (!path.IsEmpty())
        list.push_back({ path, LayerLandXml });
}

bool CLayerManagerDlg::RemoveLayer(const CString& path)
{
    std::vector<Layer>& list = layers();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->path == path) {
            const bool landXml = it->kind == LayerLandXml;
            list.erase(it);
            if (landXml)
                theLandXmlDocument.ClearLandXmlData();
            return true;
        }
    return false;
}

int CLayerManagerDlg::GetLayerCount()
{
    return static_cast<int>(layers().size());
}

void CLayerManagerDlg::GetLayerExtents(LayerExtents* extents)
{
    if (extents == nullptr)
        return;
    CNDCUpdateLock lock;
    lock.SuppressUpdate(1);
    // No layer kind that draws geometry of its own is loaded yet: the LandXML
    // layer draws into the project's display tree.
    *extents = LayerExtents { 0, 0.0, 0.0, 0.0, 0.0 };
}

void CLayerManagerDlg::Clear()
{
    layers().clear();
}
