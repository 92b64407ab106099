// The DXF file of the map's background layers: reads a drawing into DXF
// layer elements of the document's DXF layers element, drawing each entity
// through the map model into its layer's segment; and writes the project
// (points with their labels, figures, the shown surfaces' contours) as an
// R12 ASCII drawing. One object lives in the DXF layers element.
#pragma once

#include "exchange/DxfReader.h"
#include "platform/base/CString.h"

#include <string>

class CDxfAttach;
class CDxfLayers;
class CNDCModel;
class CProgressWindow;

// What a DXF export holds. The label switches count only when points are
// exported; an empty layer name takes its default ("PNT_ID", "PNT_ELEV",
// "PNT_DESC", "PNT_NOTE").
struct DxfWriteOptions {
    CString path;
    int exportLines = 0;
    int exportPoints = 0;
    int pointIds = 0;
    CString idLayer;
    int elevations = 0;
    CString elevationLayer;
    int descriptions = 0;
    CString descriptionLayer;
    int notes = 0;
    CString noteLayer;
    // As typed: the number it starts with is the label height and the
    // point display size (0.2 when it starts with none).
    CString textHeight;
    int exportContours = 0;
};

class CDxfFile : private DxfDrawTarget {
public:
    explicit CDxfFile(CDxfLayers& layers);
    ~CDxfFile() override;

    // Reads the drawing at `path`: 1 when the whole file was read, 0
    // otherwise with `errorText` (when given) set to "Failed to open DXF
    // file." or "The DXF file has an invalid structure.". A failed load
    // removes the layers it made and leaves every other layer as it was.
    // A progress window with a Cancel button shows while it reads.
    int Load(CNDCModel* model, const CString& path, CString* errorText);

    // After a load: which entities were passed over ("Entities not drawn:
    // 2 INSERT.") or empty.
    const std::string& GetSkippedSummary() const { return m_skipped; }

    // Writes the project's drawing to `options.path`: 1 when the whole file
    // is in place, 0 when it could not be created or written (the file that
    // was there before, if any, stays as it was). Lines end in CR LF; texts
    // are written as the project holds them (Windows-1252).
    int Write(DxfWriteOptions options);

    // After a write: the message that names the points the drawing holds
    // without an elevation, or empty.
    const CString& GetMissingElevations() const { return m_missingElevations; }

    // The colour rule: the default drawing colour when the display is
    // monochrome, for 7 and 255 on a white background, and for the map's
    // background colour; otherwise the index itself.
    static int MapColour(int index);

private:
    void DefineLayer(const DxfLayerEntry& entry) override;
    void SelectLayer(const std::string& name) override;
    void DrawPolyline(int colour, const std::vector<DxfPoint>& points) override;
    void DrawArc(int colour, const DxfPoint& start, const DxfPoint& middle, const DxfPoint& end) override;
    void DrawCircle(int colour, const DxfPoint& first, const DxfPoint& second, const DxfPoint& third) override;
    void DrawMarker(int colour, const DxfPoint& point) override;
    void DrawText(const DxfPoint& point, const std::string& text) override;

    // Opens the current layer's segment, and for a colour other than "by
    // layer" a new sub-segment in that colour; false when there is no layer.
    bool OpenPiece(int colour);
    void ClosePiece(int colour);

    CDxfLayers& m_layers;
    CNDCModel* m_model = nullptr;
    CString m_path;
    CDxfAttach* m_current = nullptr;
    std::string m_skipped;
    CString m_missingElevations;
};
