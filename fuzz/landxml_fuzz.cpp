// LandXML files: the whole reader (expat in chunks, every element it builds)
// into the program's one document, then the document reset to its start.
// A point set read must file every point under its own name with the set as
// its parent, and every coordinate it holds must be a finite number; parcels
// likewise; the map segments opened for the read are all closed again; the
// file is only read. What a file read to its end loaded must save, and a
// file so saved load back to the same save (the point sets and the parcels
// with their lines, curves and spirals).
// The input's last byte chooses whether the document is unloaded first (so
// that a file's Units element is taken) or stays loaded.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlReader.h"
#include "model/CParcels.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CGeomElement.h"
#include "roads/CGradeModel.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "platform/base/ResourceText.h"
#include "shell/KestrelwickApp.h"
#include "platform/win/UiDriver.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

CKestrelwickApp* LandXmlApp()
{
    static CKestrelwickApp app;
    return &app;
}

void ResetDocument()
{
    theLandXmlDocument.SetProjectPoints(nullptr);
    // A document left unloaded is made loaded (and empty) first, so that the
    // rebuild below empties it again whichever way the input left it.
    if (!theLandXmlDocument.IsLoaded())
        theLandXmlDocument.Unload();
    theLandXmlDocument.BuildDisplay(false);
}

void CheckFinite(bool has, double value)
{
    if (has && !std::isfinite(value))
        kwfuzz::Fail("a point read holds a coordinate that is not a finite number");
}

void CheckPointSets()
{
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    if (sets == nullptr)
        kwfuzz::Fail("the document has no point set collection");
    for (const auto& set : *sets) {
        if (set.second == nullptr)
            continue;
        if (sets->Find(set.first) != set.second)
            kwfuzz::Fail("a point set is not found by the name it is filed under");
        for (const auto& entry : set.second->GetPointMap()) {
            CCgPoint* point = entry.second;
            if (point == nullptr)
                continue;
            if (point->GetParent() != set.second)
                kwfuzz::Fail("a point read is filed in a set that is not its parent");
            if (point->GetName() != entry.first)
                kwfuzz::Fail("a point read is filed under a name that is not its own");
            CheckFinite(point->HasNorthing(), point->GetRawNorthing());
            CheckFinite(point->HasEasting(), point->GetRawEasting());
            CheckFinite(point->HasElevation(), point->GetRawElevation());
        }
    }
}

void CheckParcels()
{
    CParcelsCollection* collections = theLandXmlDocument.GetParcelCollection();
    if (collections == nullptr)
        kwfuzz::Fail("the document has no parcel collection");
    for (const auto& entry : *collections) {
        CParcels* parcels = entry.second;
        if (parcels == nullptr)
            continue;
        if (parcels->GetParent() != collections)
            kwfuzz::Fail("a parcel collection read is filed in a collection that is not its parent");
        for (const auto& item : parcels->GetParcelMap()) {
            CParcel* parcel = item.second;
            if (parcel == nullptr)
                continue;
            if (parcel->GetParent() != parcels)
                kwfuzz::Fail("a parcel read is filed in a collection that is not its parent");
            if (auto* geometry = dynamic_cast<CCoordGeom*>(parcel->GetCoordGeom()))
                for (const CCoordGeom::Element& element : geometry->GetElements()) {
                    CheckFinite(true, element.startNorth);
                    CheckFinite(true, element.endEast);
                }
        }
    }
}

// Every profile and vertical alignment of a road is filed under its name
// with its owner as parent, each vertical element belongs to its vertical
// alignment, and the computations on them answer (whatever the numbers)
// without a fault or an endless walk.
void CheckProfiles(CAlignment* road)
{
    CProfileCollection& profiles = road->GetProfiles();
    if (profiles.GetParent() != road)
        kwfuzz::Fail("a road's profiles are not its own");
    for (const auto& entry : profiles) {
        CProfile* profile = entry.second;
        if (profile == nullptr)
            continue;
        if (profile->GetParent() != &profiles || profiles.Find(entry.first) != profile)
            kwfuzz::Fail("a profile read is not filed under its name");
        for (const auto& item : profile->GetProfAlignCollection()) {
            CProfAlign* prof = item.second;
            if (prof == nullptr)
                continue;
            if (prof->GetAlignment() != road || prof->GetName() != item.first)
                kwfuzz::Fail("a vertical alignment read does not reach its road or lacks its name");
            for (const CLandXmlElement* element : prof->GetElementCollection().GetOrder())
                if (element == nullptr || element->GetParent() != prof)
                    kwfuzz::Fail("a vertical element read is not its vertical alignment's");
            prof->ComputeExtents();
            prof->FindStationConflict();
            int extrema = 0;
            double station = 0.0, elevation = 0.0;
            int kind = 0;
            if (prof->ResetExtremumSearch())
                while (prof->NextExtremum(&station, &elevation, &kind))
                    if (++extrema > prof->GetElementCollection().GetCount())
                        kwfuzz::Fail("the high and low points do not end");
            for (int i = -2; i <= 20; ++i)
                prof->ElevationAtStation(&elevation, i * 25.0);
        }
    }
}

// A road's cross sections hang from their parents, every number of their
// point lists is finite, and the vertex services stay inside the lists.
void CheckCrossSections(CAlignment* road)
{
    CCrossSects* sections = road->GetCrossSects();
    for (const auto& section : sections->GetCrossSectList()) {
        if (section->GetParent() != sections || section->GetAlignment() != road)
            kwfuzz::Fail("a cross section does not hang from its road's collection");
        if (section->HasSta() && !std::isfinite(section->GetSta()))
            kwfuzz::Fail("a cross section's station is not finite");
        for (const auto& surface : section->GetSurfaces()) {
            if (surface->GetParent() != section.get())
                kwfuzz::Fail("a section surface does not hang from its section");
            int pairs = 0;
            for (const auto& list : surface->GetPntLists()) {
                pairs += list->GetPairCount();
                for (double value : list->GetValues())
                    if (!std::isfinite(value))
                        kwfuzz::Fail("a point list holds a number that is not finite");
            }
            double offset = 0.0, elevation = 0.0;
            if (surface->GetVertexCount() != pairs || surface->GetVertex(pairs, &offset, &elevation) != 0)
                kwfuzz::Fail("a section surface numbers vertices beyond its lists");
            if (pairs > 0 && surface->ElevationAtOffset(offset, &elevation) == 1 && !std::isfinite(elevation))
                kwfuzz::Fail("a section elevation is not finite");
        }
    }
}

// Every road is filed under its own name in the set that is its parent,
// and its stationing stays finite: no element's length (nor a missing one)
// moves the stations by the no-value mark.
void CheckAlignments()
{
    CAlignmentsCollection* sets = theLandXmlDocument.GetAlignmentCollection();
    if (sets == nullptr)
        kwfuzz::Fail("the document has no road set collection");
    for (const auto& entry : *sets) {
        auto* set = dynamic_cast<CAlignments*>(entry.second);
        if (set == nullptr)
            continue;
        for (const auto& item : set->GetAlignmentMap()) {
            CAlignment* road = item.second.get();
            if (road == nullptr)
                continue;
            if (road->GetParent() != set || set->Find(CString(item.first.c_str())) != road)
                kwfuzz::Fail("a road read is not filed in its set under its own name");
            CheckProfiles(road);
            CheckCrossSections(road);
            const CCoordGeom* geometry = road->GetCoordGeom();
            if (geometry == nullptr)
                continue;
            const int count = geometry->GetGeometry().GetCount();
            const double end = road->StationAtElementEnd(count);
            if (count > 0 && !std::isfinite(end))
                kwfuzz::Fail("a road's end station is not finite");
        }
    }
}

// The data of the document saved to the temporary folder: its point sets
// and parcels (the header before them names the program that wrote the
// file and when).
// Every template read belongs to its grade model, its sides to it and their
// zones to them; the sections built from it at stations along its road
// hold finite numbers, and none of them stays in the road.
void CheckGradeModels()
{
    CGradeModelCollection* models = theLandXmlDocument.GetGradeModelCollection();
    if (models == nullptr)
        kwfuzz::Fail("the document has no grade model collection");
    for (POSITION pos = models->GetHeadPosition(); pos != nullptr;) {
        CGradeModel* model = models->GetNext(pos);
        if (model == nullptr || model->GetParent() != models)
            kwfuzz::Fail("a grade model read is not its collection's");
        for (const auto& entry : model->GetGradeSurfaceMap()) {
            CGradeSurface* surface = entry.second;
            if (surface == nullptr || surface->GetParent() != model)
                kwfuzz::Fail("a template read is not its grade model's");
            CZonesCollection& sides = surface->GetZonesCollection();
            for (POSITION sidePos = sides.GetHeadPosition(); sidePos != nullptr;) {
                CZones* side = sides.GetNext(sidePos);
                if (side == nullptr || side->GetParent() != surface)
                    kwfuzz::Fail("a side read is not its template's");
                CZoneCollection& zones = side->GetZoneCollection();
                for (POSITION zonePos = zones.GetHeadPosition(); zonePos != nullptr;) {
                    CZone* zone = zones.GetNext(zonePos);
                    if (zone == nullptr || zone->GetParent() != side)
                        kwfuzz::Fail("a zone read is not its side's");
                }
            }
            CAlignment* road = surface->FindAlignment();
            const size_t sections = road != nullptr ? road->GetCrossSects()->GetCrossSectList().size() : 0;
            for (int i = -2; i <= 12; ++i) {
                CTemplateSection section = surface->BuildCrossSection(i * 10.0, false);
                if (!section)
                    continue;
                for (double value : section->GetPntLists().front()->GetValues())
                    if (!std::isfinite(value))
                        kwfuzz::Fail("a section built from a template holds a number that is not finite");
            }
            if (road != nullptr && road->GetCrossSects()->GetCrossSectList().size() != sections)
                kwfuzz::Fail("a section built from a template stayed in the road");
        }
    }
}

std::string SaveDocument(const char* name)
{
    LandXmlSaveRequest request;
    request.fileName = CString(kwfuzz::TempPath(name).c_str());
    request.writeCgPoints = 1;
    request.writeParcels = 1;
    request.writeGradeModels = 1;
    if (theLandXmlDocument.SaveLandXmlFile(request) != 1)
        kwfuzz::Fail("a loaded file could not be saved");
    std::ifstream in(kwfuzz::TempPath(name), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = std::min({ text.find("<CgPoints"), text.find("<GradeModel"), text.find("<Parcels") });
    return data == std::string::npos ? std::string() : text.substr(data);
}

// Loads the saved file `name` into the emptied document.
void LoadSaved(const char* name)
{
    ResetDocument();
    CLandXmlReader reader;
    if (reader.ReadFile(CString(kwfuzz::TempPath(name).c_str()), &theLandXmlDocument) != 1)
        kwfuzz::Fail("a saved file does not load back");
}

// What was loaded saves; the saved file loads back and saves the same. The
// first save is the input's rounding to eight decimals, and what the road
// elements derive from their points (a curve's radius, a spiral's
// directions) is derived again from the rounded points: a file of ours is
// held to loading back the same from the second save on.
void CheckSavesAndLoadsBack()
{
    SaveDocument("saved.xml");
    LoadSaved("saved.xml");
    const std::string ours = SaveDocument("saved_ours.xml");
    LoadSaved("saved_ours.xml");
    if (SaveDocument("saved_again.xml") != ours)
        kwfuzz::Fail("a saved file loads back to something else");
    kwfuzz::RemoveTemp("saved.xml");
    kwfuzz::RemoveTemp("saved_ours.xml");
    kwfuzz::RemoveTemp("saved_again.xml");
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(landxml_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    AttachResourceTable();
    LandXmlApp();
    ResetDocument();
    // The window layer and the fonts set themselves up once, on the first
    // window; the read's progress window is the first here. Doing it now
    // keeps that out of the first input's leak check.
    {
        CProgressWindow warmUp(nullptr, "Loading LandXML", 0, 1);
        warmUp.SetMessage("%s", "warm up");
        warmUp.StepIt();
    }
    UiPumpUntilIdle();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(landxml_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.xml", data, size);
    // '>' and a line feed, the usual last bytes of a file, unload first.
    if (size > 0 && (data[size - 1] & 1) == 0)
        theLandXmlDocument.Unload();
    const SceneKey openBefore = scene_show_open_segment();
    int read = 0;
    {
        CLandXmlReader reader;
        read = reader.ReadFile(CString(path.c_str()), &theLandXmlDocument);
        if (read == 0 && reader.GetErrorText().IsEmpty())
            kwfuzz::Fail("a file that was not read gives no reason");
        if (read == 1 && !reader.GetErrorText().IsEmpty())
            kwfuzz::Fail("a file read to its end gives an error");
    }
    if (scene_show_open_segment() != openBefore)
        kwfuzz::Fail("a read left a map segment open");
    CheckPointSets();
    CheckParcels();
    CheckAlignments();
    CheckGradeModels();
    kwfuzz::ExpectFileUnchanged(path, data, size);
    // A file the parser stopped in leaves its open elements unfinished (a
    // curve not yet solved from its points): only a file read to its end
    // is held to loading back the same.
    if (read == 1)
        CheckSavesAndLoadsBack();
    ResetDocument();
    // The progress window the read showed is freed by the message loop, as
    // in the program.
    UiPumpUntilIdle();
    return 0;
}
