// The root of the LandXML model: the one document, theLandXmlDocument,
// constructed empty at start-up. It holds the collections that LandXML
// files are read into (units, project, application, alignments, CgPoints,
// grade models, roadways, parcels, plan features, surfaces), links the
// project's own point collection and figures, finds points across them,
// writes the LandXML root element with the selected collections and saves
// the project's LandXML file.
//
// Ownership: the document owns its collections, and each collection owns
// what it lists (the figure collection excepted). The project points are
// linked, not owned (the project owns them); the application element is a
// link to the element that the application collection owns.
#pragma once

#include "model/LandXmlRootCollections.h"

#include <memory>

class CAlignment;
class CAutomapLibrary;
class CDxfLayers;
class CCgPoint;
class CStakingList;

// What SaveLandXmlFile writes where.
struct LandXmlSaveRequest {
    CString fileName; // empty: the current LandXML file
    int writeAlignments = 0;
    int writeProjectPoints = 0;
    int writeFigures = 0;
    int writeCgPoints = 0;
    int writeGradeModels = 0;
    int writeParcels = 0;
    int writeSurfaces = 0; // the LandXML surfaces read or made (not surface files nor the point database)
};

class CLandXmlDocument : public CLandXmlElement {
public:
    CLandXmlDocument();
    ~CLandXmlDocument() override;

    // The root element: "<LandXML" with the LandXML 1.0 namespace and
    // schema location, the root attributes (date and time always, on the
    // 24-hour clock), ">", the parts whose switch is on, "</LandXML>".
    void WriteXml(CLandXmlWriter& writer) override;
    // Replaces every collection with an empty one and flips the loaded bit.
    void Unload() override;

    CUnitsCollection* GetUnitsCollection() const { return m_units.get(); }
    CProjectCollection* GetProjectCollection() const { return m_project.get(); }
    CApplicationCollection* GetApplicationCollection() const { return m_application.get(); }
    CAlignmentsCollection* GetAlignmentCollection() const { return m_alignments.get(); }
    CCgPointsCollection* GetCgPointsCollection() const { return m_cgPoints.get(); }
    CGradeModelCollection* GetGradeModelCollection() const { return m_gradeModels.get(); }
    CParcelsCollection* GetParcelCollection() const { return m_parcels.get(); }
    CPlanFeatureMap* GetPlanFeatureCollection() const { return m_planFeatures.get(); }
    CRoadwaysCollection* GetRoadwayCollection() const { return m_roadways.get(); }
    CSurfacesCollection* GetSurfaceCollection() const { return m_surfaces.get(); }
    CCoordgeomCollection* GetFigureGeometry() const { return m_figureGeometry.get(); }
    CFigureCollection* GetFigureCollection() const { return m_figures.get(); }
    CApplication* GetApplication() const { return m_applicationElement; }

    // The one staking list, made with the document and kept for its life.
    CStakingList* GetStakingList() const { return m_stakingList.get(); }
    // The automap library, made with the document; emptied (unloaded and
    // marked loaded again) whenever the collections are reset.
    CAutomapLibrary* GetAutomapLibrary() const { return m_automapLibrary.get(); }

    // The DXF drawings loaded as map background, made on first use.
    CDxfLayers* GetDxfLayers();

    // The project point collection (not owned), linked by the project load.
    CCgPoints* GetProjectPoints() const { return m_projectPoints; }
    void SetProjectPoints(CCgPoints* points) { m_projectPoints = points; }

    // Root attributes: Set stores and raises the has-flag; Clear lowers it.
    CString GetDate() const { return m_date; }
    void SetDate(const CString& date);
    bool HasDate() const { return m_hasDate; }
    void ClearDate() { m_hasDate = false; }
    CString GetTime() const { return m_time; }
    void SetTime(const CString& time);
    bool HasTime() const { return m_hasTime; }
    void ClearTime() { m_hasTime = false; }
    CString GetVersion() const { return m_version; }
    void SetVersion(const CString& version);
    bool HasVersion() const { return m_hasVersion; }
    void ClearVersion() { m_hasVersion = false; }
    CString GetLanguage() const { return m_language; }
    void SetLanguage(const CString& language);
    bool HasLanguage() const { return m_hasLanguage; }
    void ClearLanguage() { m_hasLanguage = false; }
    bool GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool HasReadOnly() const { return m_hasReadOnly; }
    void ClearReadOnly() { m_hasReadOnly = false; }
    int GetLandXMLId() const { return m_landXmlId; }
    void SetLandXMLId(int id);
    bool HasLandXMLId() const { return m_hasLandXmlId; }
    void ClearLandXMLId() { m_hasLandXmlId = false; }
    int GetCrc() const { return m_crc; }
    void SetCrc(int crc);
    bool HasCrc() const { return m_hasCrc; }
    void ClearCrc() { m_hasCrc = false; }

    // Deletes every collection and makes an empty one, marked loaded, and
    // unloads the automap library. The project points and the project's
    // figures linked to the figure collection stay; the
    // application element goes with its collection (the link is cleared).
    void ResetCollections();
    // Drops what LandXML files brought (units, project, application,
    // alignments, point sets, grade models, parcels, figure geometry,
    // figures, roadways, the surfaces read from LandXML) and rebuilds the
    // display tree in part.
    void ClearLandXmlData();
    // Rebuilds the document for a project: in full mode it unloads the old
    // content and makes the Application element; the collections are
    // marked displayed and visible; the document ends loaded and displayed.
    void BuildDisplay(bool partial);

    // The point of that ID (exact) in the project points, else the first
    // point set read from a file that holds it; null when none.
    CCgPoint* FindPoint(const char* id) const;
    // The alignment of that name (exact) in the first road set that holds
    // it; null when none.
    CAlignment* FindAlignment(const CString& name) const;

    // Names this program in the Application element (when there is one).
    void StampApplication();
    // With no Units element, adds one for the project's distance unit
    // (metres: Metric; feet or US survey feet: Imperial).
    void EnsureUnits();

    // Writes the document to the request's file (the file is replaced whole
    // or not at all). An empty file name saves the map's LandXML layer,
    // after asking for a file when there is none, or when another program
    // wrote the layer's file and the user wants a new one. 1 when written;
    // 0 when the user cancelled or the file could not be created or
    // written, which is reported to the user.
    int SaveLandXmlFile(const LandXmlSaveRequest& request);

    // What a read brought that a save does not write (plan features,
    // roadways, station equations), each named once; a save over the
    // layer's file names them and offers a new file first.
    void NoteNotKept(const CString& what);
    const std::vector<CString>& GetNotKept() const { return m_notKept; }

    // Write switches, in the order the parts are written.
    enum WritePart {
        kWriteUnits,
        kWriteProject,
        kWriteApplication,
        kWriteCgPoints,
        kWriteProjectPoints,
        kWriteAlignments,
        kWriteGradeModels,
        kWriteParcels,
        kWritePlanFeatures,
        kWriteSurfaces,
        kWriteFigures,
        kWritePartCount
    };
    void SetWritePart(WritePart part, bool on) { m_write[part] = on; }
    bool GetWritePart(WritePart part) const { return m_write[part]; }

private:
    // Makes every collection a LandXML file fills anew, empty and marked
    // loaded (the project's points and linked figures stay); what
    // ResetCollections and ClearLandXmlData both drop.
    void RenewLandXmlCollections();
    // The save's file browser; the chosen file becomes the map's LandXML
    // layer. False when the user cancelled.
    static bool ChooseLandXmlFile(CString& fileName);
    std::unique_ptr<CCoordgeomCollection> m_figureGeometry;
    std::unique_ptr<CUnitsCollection> m_units;
    std::unique_ptr<CAlignmentsCollection> m_alignments;
    std::unique_ptr<CSurfacesCollection> m_surfaces;
    std::unique_ptr<CCgPointsCollection> m_cgPoints;
    std::unique_ptr<CGradeModelCollection> m_gradeModels;
    std::unique_ptr<CRoadwaysCollection> m_roadways;
    std::unique_ptr<CParcelsCollection> m_parcels;
    std::unique_ptr<CPlanFeatureMap> m_planFeatures;
    std::vector<CString> m_notKept;
    std::unique_ptr<CProjectCollection> m_project;
    std::unique_ptr<CApplicationCollection> m_application;
    std::unique_ptr<CFigureCollection> m_figures;
    std::unique_ptr<CStakingList> m_stakingList;
    std::unique_ptr<CAutomapLibrary> m_automapLibrary;
    std::unique_ptr<CDxfLayers> m_dxfLayers;
    CCgPoints* m_projectPoints = nullptr;
    bool m_write[kWritePartCount] = {};
    CString m_date;
    bool m_hasDate = false;
    CString m_time;
    bool m_hasTime = false;
    CString m_version = "1.0";
    bool m_hasVersion = true;
    CString m_language = "English";
    bool m_hasLanguage = false;
    bool m_readOnly = false;
    bool m_hasReadOnly = false;
    int m_landXmlId = 0;
    bool m_hasLandXmlId = false;
    int m_crc = 0;
    bool m_hasCrc = false;
    CApplication* m_applicationElement = nullptr;
};

// The program's one LandXML document.
extern CLandXmlDocument theLandXmlDocument;
