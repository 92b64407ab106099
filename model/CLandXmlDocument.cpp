#include "model/CLandXmlDocument.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "model/CImperial.h"
#include "model/CLandXmlWriter.h"
#include "model/CMetric.h"
#include "model/CStakingList.h"
#include "model/LandXmlValueWriters.h"
#include "platform/base/DateTime.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

CLandXmlDocument theLandXmlDocument;

namespace {

const char kRootStartTag[] = "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\""
                             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                             " xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.0"
                             " http://www.landxml.org/schema/LandXML-1.0/LandXML-1.0.xsd\"";

template <class T> std::unique_ptr<T> NewLoaded()
{
    auto element = std::make_unique<T>();
    element->MarkLoaded();
    return element;
}

} // namespace

CLandXmlDocument::CLandXmlDocument()
    : CLandXmlElement(nullptr)
{
    m_write[kWriteUnits] = true;
    m_write[kWriteProject] = true;
    m_write[kWriteApplication] = true;
    m_write[kWriteAlignments] = true;
    SetTypeId(kLandXmlTypeDocument);
    SetFlags(kDisplayRequested | kLoadRequested);
    MarkLoaded();
    ResetCollections();
    m_stakingList = std::make_unique<CStakingList>(this);
}

CLandXmlDocument::~CLandXmlDocument()
{
    // The application element goes with its collection.
    m_applicationElement = nullptr;
}

void CLandXmlDocument::SetDate(const CString& date)
{
    m_date = date;
    m_hasDate = true;
}

void CLandXmlDocument::SetTime(const CString& time)
{
    m_time = time;
    m_hasTime = true;
}

void CLandXmlDocument::SetVersion(const CString& version)
{
    m_version = version;
    m_hasVersion = true;
}

void CLandXmlDocument::SetLanguage(const CString& language)
{
    m_language = language;
    m_hasLanguage = true;
}

void CLandXmlDocument::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_hasReadOnly = true;
}

void CLandXmlDocument::SetLandXMLId(int id)
{
    m_landXmlId = id;
    m_hasLandXmlId = true;
}

void CLandXmlDocument::SetCrc(int crc)
{
    m_crc = crc;
    m_hasCrc = true;
}

void CLandXmlDocument::ResetCollections()
{
    // The application element belongs to the application collection.
    m_applicationElement = nullptr;
    m_units = NewLoaded<CUnitsCollection>();
    m_project = NewLoaded<CProjectCollection>();
    m_application = NewLoaded<CApplicationCollection>();
    m_alignments = NewLoaded<CAlignmentsCollection>();
    if (m_cgPoints)
        m_cgPoints->UnloadAllExceptProject();
    m_cgPoints = NewLoaded<CCgPointsCollection>();
    m_gradeModels = NewLoaded<CGradeModelCollection>();
    m_parcels = NewLoaded<CParcelsCollection>();
    m_figureGeometry = std::make_unique<CCoordgeomCollection>(this);
    m_figureGeometry->MarkLoaded();
    m_planFeatures = std::make_unique<CPlanFeatureMap>();
    m_roadways = NewLoaded<CRoadwaysCollection>();
    m_surfaces = NewLoaded<CSurfacesCollection>();
    m_figures = NewLoaded<CFigureCollection>();
}

void CLandXmlDocument::Unload()
{
    // The map view deletes the display tree under the segment.
    if (GetSegmentKey() != 0) {
        SetSegmentKey(0);
        ToggleDisplayed();
    }
    ResetCollections();
    ToggleLoaded();
}

void CLandXmlDocument::ClearLandXmlData()
{
    m_applicationElement = nullptr;
    m_units = NewLoaded<CUnitsCollection>();
    m_project = NewLoaded<CProjectCollection>();
    m_application = NewLoaded<CApplicationCollection>();
    m_alignments = NewLoaded<CAlignmentsCollection>();
    if (m_cgPoints)
        m_cgPoints->UnloadAllExceptProject();
    m_cgPoints = NewLoaded<CCgPointsCollection>();
    m_gradeModels = NewLoaded<CGradeModelCollection>();
    m_parcels = NewLoaded<CParcelsCollection>();
    m_figureGeometry = std::make_unique<CCoordgeomCollection>(this);
    m_figureGeometry->MarkLoaded();
    CFigureDatabase* figures = m_figures ? m_figures->GetFigureDatabase() : nullptr;
    m_figures = NewLoaded<CFigureCollection>();
    m_figures->SetFigureDatabase(figures);
    m_roadways = NewLoaded<CRoadwaysCollection>();
    BuildDisplay(true);
}

void CLandXmlDocument::BuildDisplay(bool partial)
{
    if (!partial) {
        if (IsLoaded())
            Unload();
        if (m_application->IsEmpty()) {
            auto* application = new CApplication();
            m_application->AddTail(application);
            m_applicationElement = application;
            StampApplication();
        }
    }
    // The collections' map segments are made by the map view; here each
    // collection is marked displayed with the types it shows.
    auto show = [](CLandXmlElement* element, uint32_t shown) {
        element->SetDisplayed();
        element->SetFlags(element->GetFlags() | shown);
        element->SetVisible();
    };
    const uint32_t faces = kFacesShown, text = kTextShown, lines = kLinesShown, markers = kMarkersShown,
                   edges = kEdgesShown;
    show(m_cgPoints.get(), faces | text | lines | markers);
    if (!partial)
        show(m_surfaces.get(), lines | edges | faces);
    show(m_alignments.get(), edges | lines);
    show(m_parcels.get(), lines | edges | markers);
    show(m_gradeModels.get(), 0);
    show(m_roadways.get(), 0);
    m_figures->SetTypeId(kLandXmlTypeFigures);
    m_figures->MarkLoaded();
    show(m_figures.get(), lines);
    show(m_figureGeometry.get(), lines);
    MarkLoaded();
    SetDisplayed();
}

CCgPoint* CLandXmlDocument::FindPoint(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    CString key(id);
    if (m_projectPoints != nullptr)
        if (CCgPoint* point = m_projectPoints->GetPointMap().Find(key))
            return point;
    if (m_cgPoints)
        for (const auto& entry : *m_cgPoints)
            if (entry.second != nullptr)
                if (CCgPoint* point = entry.second->GetPointMap().Find(key))
                    return point;
    return nullptr;
}

void CLandXmlDocument::StampApplication()
{
    CApplication* application = m_applicationElement;
    if (application == nullptr)
        return;
    application->ClearName();
    application->ClearVersion();
    application->ClearDesc();
    application->ClearManufacturer();
    application->ClearManufacturerURL();
    application->ClearTimeStamp();
    application->SetName(LoadStr(21958, "Kestrelwick"));
    application->SetManufacturer("Bramblecote Software, Inc.");
    application->SetManufacturerURL("http://www.bramblecote.com");
    application->SetVersion("4.3.2.0");
}

void CLandXmlDocument::EnsureUnits()
{
    if (!m_units->IsEmpty())
        return;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetUnitsSettings() == nullptr)
        return;
    int base = CUnitsSettings::GetBaseDistanceUnit(app->GetUnitsSettings()->GetLengthUnit(0));
    // Indices of the schema's unit tables: hectare, meter, cubicMeter,
    // mmHG, decimal degrees; squareFoot, foot or USSurveyFoot, cubicYard,
    // inHG, decimal degrees.
    CLandXmlElement* system = nullptr;
    if (base == 1) {
        auto* metric = new CMetric();
        metric->SetAreaUnit(1);
        metric->SetLinearUnit(3);
        metric->SetVolumeUnit(1);
        metric->SetPressureUnit(3);
        metric->SetAngularUnit(3);
        metric->SetDirectionUnit(3);
        system = metric;
    } else if (base == 2 || base == 4) {
        auto* imperial = new CImperial();
        imperial->SetAreaUnit(2);
        imperial->SetLinearUnit(base == 2 ? 1 : 2);
        imperial->SetVolumeUnit(5);
        imperial->SetPressureUnit(2);
        imperial->SetAngularUnit(3);
        imperial->SetDirectionUnit(3);
        system = imperial;
    } else {
        return;
    }
    auto* units = new CUnits();
    units->SetUnitSystem(system);
    m_units->AddHead(units);
}

void CLandXmlDocument::WriteXml(CLandXmlWriter& writer)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    m_date.Format("%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    m_time.Format("%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);

    writer.Write(kRootStartTag);
    writer.Write(" date=\"");
    WriteXmlText(m_date, writer);
    writer.Write("\" time=\"");
    WriteXmlText(m_time, writer);
    writer.Write("\"");
    if (m_hasVersion)
        WriteXmlAttribute("version", m_version, writer);
    if (m_hasLanguage)
        WriteXmlAttribute("language", m_language, writer);
    if (m_hasReadOnly) {
        writer.Write(" readOnly=\"");
        WriteXmlBool(m_readOnly, writer);
        writer.Write("\"");
    }
    if (m_hasLandXmlId) {
        CString text;
        text.Format("%d", m_landXmlId);
        WriteXmlAttribute("LandXMLId", text, writer);
    }
    if (m_hasCrc) {
        CString text;
        text.Format("%d", m_crc);
        WriteXmlAttribute("crc", text, writer);
    }
    writer.Write(">");

    if (m_write[kWriteUnits] && m_units)
        m_units->WriteXml(writer);
    if (m_write[kWriteProject] && m_project)
        m_project->WriteXml(writer);
    if (m_write[kWriteApplication] && m_application)
        m_application->WriteXml(writer);
    if (m_write[kWriteCgPoints] && m_cgPoints)
        m_cgPoints->WriteXml(writer);
    if (m_write[kWriteProjectPoints] && m_projectPoints != nullptr)
        m_projectPoints->WriteXml(writer);
    if (m_write[kWriteAlignments] && m_alignments)
        m_alignments->WriteXml(writer);
    if (m_write[kWriteGradeModels] && m_gradeModels)
        m_gradeModels->WriteXml(writer);
    if (m_write[kWriteParcels] && m_parcels)
        m_parcels->WriteXml(writer);
    if (m_write[kWritePlanFeatures] && m_planFeatures)
        m_planFeatures->WriteXml(writer);
    if (m_write[kWriteSurfaces] && m_surfaces)
        m_surfaces->WriteXml(writer);
    if (m_write[kWriteFigures] && m_figures)
        m_figures->WriteXml(writer);

    writer.Write("</");
    writer.Write("LandXML");
    writer.Write(">");
}

int CLandXmlDocument::SaveLandXmlFile(const LandXmlSaveRequest& request)
{
    // Choosing a file (the layer manager's LandXML file, the file browser)
    // is the callers' part until the map view and the dialogs are built.
    if (request.fileName.IsEmpty())
        return 0;
    CLandXmlWriter writer(request.fileName);
    EnsureUnits();
    m_write[kWriteAlignments] = request.writeAlignments != 0;
    m_write[kWriteProjectPoints] = request.writeProjectPoints != 0;
    m_write[kWriteFigures] = request.writeFigures != 0;
    m_write[kWriteCgPoints] = request.writeCgPoints != 0;
    m_write[kWriteGradeModels] = request.writeGradeModels != 0;
    m_write[kWriteParcels] = request.writeParcels != 0;
    m_write[kWriteProject] = true;
    m_write[kWriteApplication] = true;
    m_write[kWriteSurfaces] = false;
    WriteXml(writer);
    if (writer.Close())
        return 1;
    // The old file, if any, is left as it was.
    CString text;
    text.Format("Could not write the LandXML file %s.", static_cast<const char*>(request.fileName));
    CMessageDlg(LoadStr(27927, "Save LandXML File")).ShowOk(text);
    return 0;
}
