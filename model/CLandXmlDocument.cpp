/*
 * Keeps the LandXML model in memory, shows it in the map's scene and saves it to a file. A full
 * BuildDisplay empties the old content, makes an Application element and opens one scene segment
 * per shown collection; ClearLandXmlData drops what files brought and rebuilds the display in
 * part. SaveLandXmlFile settles the file name, makes sure of a Units element, sets the write
 * switches and lets WriteXml send the parts in a fixed order. The switches and the list of data
 * not kept are state shared between these calls, and the application link must be cleared whenever
 * its collection is replaced.
 */
#include "model/CLandXmlDocument.h"

#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCModel.h"
#include "platform/scene/Scene.h"

#include <functional>

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "model/CAutomapLibrary.h"
#include "model/CImperial.h"
#include "model/CLandXmlWriter.h"
#include "platform/base/AtomicFileWriter.h"
#include "model/CMetric.h"
#include "model/CStakingList.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCrossSects.h"
#include "surfaces/CDxfLayers.h"
#include "surfaces/CSurfaces.h"
#include "model/LandXmlValueWriters.h"
#include "platform/base/DateTime.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ProgressWindow.h"

// Constructed during static initialisation, whose order across source files is not fixed, so the
// constructor should not come to depend on global objects defined elsewhere.
CLandXmlDocument theLandXmlDocument;

namespace {

const char kRootStartTag[] = "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\""
                             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                             " xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.0"
                             " http://www.landxml.org/schema/LandXML-1.0/LandXML-1.0.xsd\"";
// The same for content that LandXML 1.0 has no element for.
const char kRootStartTag12[] = "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\""
                               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                               " xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.2"
                               " http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd\"";

// Whether a road holds a design program's section surface
// (DesignCrossSectSurf), an element of LandXML 1.2 only.
bool HoldsLandXml12Elements(const CAlignmentsCollection& sets)
{
    // The first design surface found settles the answer. Entries that are not road sets, null
    // alignments and alignments without cross sections are passed over.
    for (const auto& entry : sets) {
        const auto* set = dynamic_cast<const CAlignments*>(entry.second);
        if (set == nullptr)
            continue;
        for (const auto& [name, alignment] : set->GetAlignmentMap()) {
            const CCrossSects* sections = alignment != nullptr ? alignment->GetCrossSects() : nullptr;
            if (sections == nullptr)
                continue;
            for (const auto& section : sections->GetCrossSectList())
                for (const auto& surface : section->GetSurfaces())
                    if (surface->IsDesignSurface())
                        return true;
        }
    }
    return false;
}

// Makes an empty collection that already counts as loaded. It needs a default constructor, which
// is why the figure geometry, built with the document as argument, is made by hand.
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
    // The other switches start off and stay so until SetWritePart or a save turns them on.
    m_write[kWriteUnits] = true;
    m_write[kWriteProject] = true;
    m_write[kWriteApplication] = true;
    m_write[kWriteAlignments] = true;
    SetTypeId(kLandXmlTypeDocument);
    SetFlags(kDisplayRequested | kLoadRequested);
    MarkLoaded();
    // Must exist before ResetCollections, which unloads it through this pointer without a null
    // test.
    m_automapLibrary = std::make_unique<CAutomapLibrary>();
    ResetCollections();
    m_stakingList = std::make_unique<CStakingList>(this);
}

CLandXmlDocument::~CLandXmlDocument()
{
    // The application element goes with its collection.
    m_applicationElement = nullptr;
}

// WriteXml replaces the stored date and time with the clock's, so values set here last until the
// next write.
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

// For writing, only the flag counts: the version text in the file is chosen from the content, not
// taken from here.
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

// Pointers obtained earlier from the collection getters are invalid after this call, because the
// assignments destroy the old collections. Surfaces and the automap library are left to the
// callers, which treat them differently.
void CLandXmlDocument::RenewLandXmlCollections()
{
    // The application element belongs to the application collection.
    m_applicationElement = nullptr;
    // Each new collection is complete before the old one is destroyed, so the member is not left
    // null in between.
    m_units = NewLoaded<CUnitsCollection>();
    m_project = NewLoaded<CProjectCollection>();
    m_application = NewLoaded<CApplicationCollection>();
    m_alignments = NewLoaded<CAlignmentsCollection>();
    // Has to run on the old collection, before the next assignment destroys it. On the first call,
    // from the constructor, there is none yet.
    if (m_cgPoints)
        m_cgPoints->UnloadAllExceptProject();
    m_cgPoints = NewLoaded<CCgPointsCollection>();
    m_gradeModels = NewLoaded<CGradeModelCollection>();
    m_parcels = NewLoaded<CParcelsCollection>();
    m_figureGeometry = std::make_unique<CCoordgeomCollection>(this);
    m_figureGeometry->MarkLoaded();
    m_planFeatures = std::make_unique<CPlanFeatureMap>();
    m_roadways = NewLoaded<CRoadwaysCollection>();
    // The notes describe data of the content just dropped, so they go with it.
    m_notKept.clear();
    // The project's figures are linked, not read: like the project points
    // they stay with the project across the reset.
    CFigureDatabase* figures = m_figures ? m_figures->GetFigureDatabase() : nullptr;
    // The database pointer was fetched from the old collection beforehand; this assignment
    // destroys that collection, and the new one starts without the link until it is handed over.
    // It is null on the first call.
    m_figures = NewLoaded<CFigureCollection>();
    m_figures->SetFigureDatabase(figures);
}

// The full reset: it also replaces the surface sets, which ClearLandXmlData keeps.
void CLandXmlDocument::ResetCollections()
{
    RenewLandXmlCollections();
    m_surfaces = NewLoaded<CSurfacesCollection>();
    m_automapLibrary->Unload();
    m_automapLibrary->MarkLoaded();
}

// Creates the layers on demand, so the result is not null. Unload tests the member itself and
// thereby avoids making layers just to empty them.
CDxfLayers* CLandXmlDocument::GetDxfLayers()
{
    if (!m_dxfLayers)
        m_dxfLayers = std::make_unique<CDxfLayers>();
    return m_dxfLayers.get();
}

void CLandXmlDocument::Unload()
{
    // DXF layers go with the document's display tree.
    if (m_dxfLayers) {
        m_dxfLayers->RemoveAllLayers();
        m_dxfLayers->ForgetSegment();
    }
    // The map view deletes the display tree under the segment.
    if (GetSegmentKey() != 0) {
        // The key is zeroed so that the document no longer refers to a segment about to be
        // deleted. A document that had no segment skips the display toggle too.
        SetSegmentKey(0);
        ToggleDisplayed();
    }
    ResetCollections();
    // This flips the bit rather than clearing it: a call on a document that is not loaded would
    // leave it marked loaded. BuildDisplay therefore tests IsLoaded before it calls Unload.
    ToggleLoaded();
}

// Clears file content without unloading the document, so the DXF layers, the automap library and
// the remaining surfaces survive.
void CLandXmlDocument::ClearLandXmlData()
{
    RenewLandXmlCollections();
    // The surface sets stay: the surface files' and the point database's
    // surfaces are not LandXML content.
    CSurfaces::RemoveLandXmlSurfaces(m_surfaces.get());
    // The renewed collections have no segment keys or display flags yet; the partial build gives
    // them both and leaves the kept surface collection alone.
    BuildDisplay(true);
}

// Full mode starts over, with unloading, a reset of the map model and new surfaces display.
// Partial mode refreshes the renewed collections within the existing tree. Both work without a map
// model: the flags are then set and no segments are opened.
void CLandXmlDocument::BuildDisplay(bool partial)
{
    if (!partial) {
        // Comes before the Application element is made, since unloading replaces the collection
        // that would hold it.
        if (IsLoaded())
            Unload();
        if (m_application->IsEmpty()) {
            auto* application = new CApplication();
            // The collection owns the element from here on; the member set next is a plain link,
            // and StampApplication does nothing while that link is null.
            m_application->AddTail(application);
            m_applicationElement = application;
            StampApplication();
        }
    }
    // The display tree: "lxdoc" under the map model's segment, one named
    // sub-segment per collection.
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    const bool desktop = app == nullptr || app->IsDesktopLayout();
    const bool mono = app != nullptr && app->GetMonoDisplay() == 1;
    const int foreground = app != nullptr ? app->GetForegroundColor() : 0;
    // Counts the segments left open, so that the same number is closed at the end. If the model's
    // segment opens but "lxdoc" does not, the count is 1: nothing is drawn and one segment is
    // closed.
    int opened = 0;
    if (model != nullptr) {
        if (!partial) {
            // Done in full mode only, as it would also drop the surface segments that a partial
            // build leaves in place.
            model->Flush();
            model->Reset();
        }
        if (scene_open_segment_by_key(model->GetModelKey()) != kSceneNoKey) {
            ++opened;
            if (!partial) {
                scene_set_selectability("geometry=on");
                scene_set_visibility("on");
            }
            const SceneKey lxdoc = scene_open_segment("lxdoc");
            if (lxdoc != kSceneNoKey) {
                ++opened;
                SetSegmentKey(lxdoc);
                if (!partial) {
                    scene_set_marker_size(desktop ? 0.2 : 0.5);
                    scene_style_segment("?style library/mapfont");
                    scene_set_color_by_index("text", foreground);
                }
            }
        }
    }
    // Two means that both the model's segment and "lxdoc" are open, so names opened next land
    // under "lxdoc".
    const bool drawing = opened == 2;
    // Opens the named segment, applies the style while it is the open one, closes it and stores
    // its key. The element is marked displayed and visible even when no segment could be opened,
    // so the flags do not tell whether a key exists.
    auto show = [drawing](CLandXmlElement* element, const char* name, uint32_t shown,
                    const std::function<void()>& attributes) {
        if (drawing) {
            const SceneKey key = scene_open_segment(name);
            if (key != kSceneNoKey) {
                if (attributes)
                    attributes();
                scene_close_segment();
                element->SetSegmentKey(key);
            }
        }
        element->SetDisplayed();
        // The new bits are added to the flags the element already has, so bits set earlier are
        // kept.
        element->SetFlags(element->GetFlags() | shown);
        element->SetVisible();
    };
    const uint32_t faces = kFacesShown, text = kTextShown, lines = kLinesShown, markers = kMarkersShown,
                   edges = kEdgesShown;
    show(m_cgPoints.get(), "CgPoints Collection", faces | text | lines | markers,
        [] { scene_set_marker_symbol("+"); });
    // A partial build keeps the surface collection with its segment, so showing it again is left
    // to full mode.
    if (!partial)
        show(m_surfaces.get(), "Surface Collection", lines | edges | faces, [&] {
            // In mono display one foreground colour replaces the separate colours for lines, edges
            // and faces.
            if (mono) {
                scene_set_color_by_index("edges,lines,faces", foreground);
            } else {
                scene_set_color_by_index("lines", 1);
                scene_set_color_by_index("edges", 8);
                scene_set_color_by_index("faces", 62);
            }
            scene_set_user_options("qstin=on");
        });
    show(m_alignments.get(), "Alignment Collection", edges | lines, [&] {
        scene_set_marker_symbol("x");
        scene_set_text_alignment("<v");
        scene_set_color_by_index("edges,lines,faces,markers", foreground);
    });
    show(m_parcels.get(), "Parcel Collections", lines | edges | markers, [&] {
        if (mono)
            scene_set_color_by_index("edges,lines,faces", foreground);
        else
            scene_set_color_by_index("edges,lines,faces", 68);
    });
    // Shared by the grade models and the roadways, so a change here alters both.
    auto gradeStyle = [&] {
        if (mono) {
            scene_set_color_by_index("edges,lines,faces", foreground);
        } else {
            scene_set_color_by_index("lines", 92);
            scene_set_color_by_index("edges", 92);
            scene_set_color_by_index("markers", 3);
        }
    };
    // Zero adds no geometry flags; the collection is still marked displayed and visible.
    show(m_gradeModels.get(), "GradeModel Collection", 0, gradeStyle);
    show(m_roadways.get(), "Roadway Collection", 0, gradeStyle);
    m_figures->SetTypeId(kLandXmlTypeFigures);
    m_figures->MarkLoaded();
    show(m_figures.get(), "Figure Collections", lines, nullptr);
    show(m_figureGeometry.get(), "FigureGeometry", lines, nullptr);
    // Balances the segments opened above, those of the model and "lxdoc"; the collections' own
    // segments were closed as they were made. A missing close would leave later scene calls
    // working inside this tree.
    for (int i = 0; i < opened; ++i)
        scene_close_segment();
    // Full mode has just shown a surface collection without it, while a partial build still has
    // the sets from before.
    if (!partial)
        CSurfaces::MakePointDatabaseSurface(m_surfaces.get());
    // Needed after a full build, because Unload flipped the loaded bit.
    MarkLoaded();
    SetDisplayed();
}

// The project's points win over a file's point with the same ID. If several file sets hold the ID,
// the first in the collection's order is returned, so duplicates further on are not reached.
CCgPoint* CLandXmlDocument::FindPoint(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    CString key(id);
    // Null until a project links its points; the search then goes straight to the file sets.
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

// Entries that are not road sets are skipped, and a name found in two sets gives the alignment of
// the earlier one.
CAlignment* CLandXmlDocument::FindAlignment(const CString& name) const
{
    if (!m_alignments)
        return nullptr;
    for (const auto& entry : *m_alignments)
        if (const auto* set = dynamic_cast<const CAlignments*>(entry.second))
            if (CAlignment* alignment = set->Find(name))
                return alignment;
    return nullptr;
}

// Clears the old identity before writing the new one, so that a description or time stamp from
// another program does not remain beside this program's name. Neither of those two is set again.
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
    // SaveLandXmlFile searches this name for the program's own name; one without it makes a save
    // over the layer ask about a new file.
    application->SetName(LoadStr(21958, "Kestrelwick"));
    application->SetManufacturer("Bramblecote Software, Inc.");
    application->SetManufacturerURL("http://www.bramblecote.com");
    application->SetVersion("4.3.2.0");
}

void CLandXmlDocument::EnsureUnits()
{
    // Units already present, such as those read from a file, are not replaced by the project's.
    if (!m_units->IsEmpty())
        return;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetUnitsSettings() == nullptr)
        return;
    // Code 1 leads to a metric system, 2 and 4 to an imperial one. CImperial reads the same
    // setting again to tell 4, the survey foot, from 2. Other codes leave the document without a
    // Units element.
    int base = CUnitsSettings::GetBaseDistanceUnit(app->GetUnitsSettings()->GetLengthUnit(0));
    CLandXmlElement* system = nullptr;
    if (base == 1) {
        auto* metric = new CMetric();
        metric->SetProjectUnits();
        system = metric;
    } else if (base == 2 || base == 4) {
        auto* imperial = new CImperial();
        imperial->SetProjectUnits();
        system = imperial;
    } else {
        return;
    }
    auto* units = new CUnits();
    units->SetUnitSystem(system);
    // The collection owns the element after this, and a second call finds it and returns at once.
    m_units->AddHead(units);
}

// Writes straight through in document order: root tag, attributes, closing bracket, parts, end
// tag. The writer must be open, and the caller learns of success from its Close, not from here.
void CLandXmlDocument::WriteXml(CLandXmlWriter& writer)
{
    // One reading of the local clock serves both values, so they cannot fall on either side of
    // midnight. Fields are padded with zeros: 9 hours, 5 minutes and 7 seconds become 09:05:07.
    SYSTEMTIME now;
    GetLocalTime(&now);
    m_date.Format("%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    m_time.Format("%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);

    // The file declares the version its content needs, and says so in its
    // version attribute too (a version read from another file is not what
    // this one holds).
    const bool needs12 = m_write[kWriteAlignments] && m_alignments != nullptr && HoldsLandXml12Elements(*m_alignments);
    // The start tag is left without its closing bracket so that the attributes can follow. The
    // newer schema is chosen only when alignments are being written, since a design surface left
    // out of the file does not need it.
    writer.Write(needs12 ? kRootStartTag12 : kRootStartTag);
    // Told before the parts run, because they receive this same writer and can ask it which
    // version was declared.
    writer.SetDeclaresLandXml12(needs12);
    writer.Write(" date=\"");
    WriteXmlText(m_date, writer);
    writer.Write("\" time=\"");
    WriteXmlText(m_time, writer);
    writer.Write("\"");
    // Follows the same choice as the namespace, so the two cannot disagree.
    if (m_hasVersion)
        WriteXmlAttribute("version", needs12 ? "1.2" : "1.0", writer);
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
    // Ends the start tag; an attribute written after this point would become text content.
    writer.Write(">");

    {
        // The Cancel button is never consulted: the parts already written
        // would make no whole file.
        CProgressWindow progress(AfxGetMainWnd(), LoadStr(27917, "Saving LandXML"), 0, 1);
        progress.SetRange(0, 10, 1);
        progress.StepIt();
        // Each part in its order, and a step whether or not it was written.
        auto part = [&](bool write, auto* element) {
            // The null test matters for the project points, which are absent until a project links
            // them. The lambda takes its element as auto because the parts have different types.
            if (write && element != nullptr)
                element->WriteXml(writer);
            progress.StepIt();
        };
        // The order follows the WritePart enumeration. Roadways and the figure geometry have no
        // part here.
        part(m_write[kWriteUnits], m_units.get());
        part(m_write[kWriteProject], m_project.get());
        part(m_write[kWriteApplication], m_application.get());
        part(m_write[kWriteCgPoints], m_cgPoints.get());
        part(m_write[kWriteProjectPoints], m_projectPoints);
        part(m_write[kWriteAlignments], m_alignments.get());
        part(m_write[kWriteGradeModels], m_gradeModels.get());
        part(m_write[kWriteParcels], m_parcels.get());
        // A save does not touch this switch, so plan features are written only after SetWritePart
        // has turned it on.
        part(m_write[kWritePlanFeatures], m_planFeatures.get());
        part(m_write[kWriteSurfaces], m_surfaces.get());
        part(m_write[kWriteFigures], m_figures.get());
    }

    writer.Write("</");
    writer.Write("LandXML");
    writer.Write(">");
}

// On cancel the file name is left as it was and the layer is not changed.
bool CLandXmlDocument::ChooseLandXmlFile(CString& fileName)
{
    CKestrelwickApp* app = GetApp();
    CFileBrowserDlg browser(AfxGetMainWnd());
    browser.SetCaption(LoadStr(27927, "Save LandXML File"));
    browser.SetMode(20);
    browser.SetFilter("*.xml");
    if (app != nullptr)
        browser.SetFolder(app->GetProjectFolder());
    if (browser.DoModal() != IDOK)
        return false;
    fileName = browser.GetPath();
    // The layer is set as soon as the file is chosen, before anything is written to it.
    CLayerManagerDlg::SetLandXmlFile(fileName);
    return true;
}

namespace {

// Whether the path lies outside the open project's folder.
bool IsOutsideProject(const CString& path)
{
    // With no application or no project folder the answer is false, so the path is treated like
    // one inside the project.
    CKestrelwickApp* app = GetApp();
    return app != nullptr && !app->GetProjectFolder().IsEmpty()
        && !CKestrelwickDoc::IsInsideFolder(path, app->GetProjectFolder());
}

} // namespace

// Keeps the order of first mention, which is the order in which the save question lists them. The
// comparison is exact.
void CLandXmlDocument::NoteNotKept(const CString& what)
{
    for (const CString& known : m_notKept)
        if (known == what)
            return;
    m_notKept.push_back(what);
}

// Has two modes, told apart by whether the request names a file. A named export asks nothing
// beforehand and follows the caller's switches; a layer save may ask first and turns further parts
// on. A cancel returns before the writer is made, so neither the target file nor the switches are
// touched.
int CLandXmlDocument::SaveLandXmlFile(const LandXmlSaveRequest& request)
{
    // A file name given is used as it stands; without one the map's
    // LandXML layer is saved, and the user is asked where that would lose
    // anything.
    CString fileName = request.fileName;
    if (fileName.IsEmpty()) {
        // The checks run from the strongest reason to the weakest: no layer, a layer outside the
        // project, a layer whose data or origin calls for a question. The first that applies
        // decides, so at most one prompt for a file appears.
        fileName = CLayerManagerDlg::GetLandXmlFile();
        if (fileName.IsEmpty()) {
            CMessageDlg(LoadStr(27927, "Save LandXML File"))
                .ShowContinue(LoadStr(27928,
                    "All user created road alignment data is saved to a LandXML file. The following dialog "
                    "will prompt for a file name."));
            if (!ChooseLandXmlFile(fileName))
                return 0;
        } else if (IsOutsideProject(fileName)) {
            // A layer named by the project's settings outside the project
            // folder is only read: the data go to a file the user chooses.
            CMessageDlg(LoadStr(27927, "Save LandXML File"))
                .ShowContinue(CString("The LandXML layer ") + fileName
                    + " lies outside the project folder and is not written. The following dialog will prompt "
                      "for a file name.");
            if (!ChooseLandXmlFile(fileName))
                return 0;
        } else if (!m_notKept.empty()
            || (m_applicationElement != nullptr && !m_applicationElement->GetName().IsEmpty()
                && m_applicationElement->GetName().Find("Kestrelwick") < 0)) {
            CString question;
            // Known losses take precedence over the general warning about another program's file,
            // because they can be listed by name.
            if (!m_notKept.empty()) {
                // The file holds data this program reads but does not write.
                question = "The active LandXML file holds data that saving does not write:";
                for (const CString& what : m_notKept)
                    question += CString("\n  ") + what;
                question += "\nSaving to the same file name would lose them. Save the data to a new LandXML file?";
            } else {
                question = LoadStr(27930,
                    "The active LandXML file was created with an application other than "
                    "Kestrelwick and saving the modified road alignment data to the same file "
                    "name may cause some data to be lost. It is recommended to save the modified "
                    "data to a new LandXML file. Save the data to a new LandXML file?");
            }
            int newFile = CMessageDlg(LoadStr(27929, "Save LandXML File")).AskYesNo(question);
            if (newFile != 0) {
                if (!ChooseLandXmlFile(fileName))
                    return 0;
            } else {
                // The user chose to overwrite, so the file will be this program's own and the
                // Application element must say so. Later saves then do not ask on account of the
                // name.
                StampApplication();
            }
        }
    }
    // Made after the last question, when the file name is final.
    CLandXmlWriter writer(fileName);
    // Must precede WriteXml, which would otherwise find the units collection empty in a document
    // made without a file.
    EnsureUnits();
    // The switches belong to the document and keep these values after the save, so a later direct
    // WriteXml uses them. The units and plan feature switches are left as they stand.
    m_write[kWriteAlignments] = request.writeAlignments != 0;
    m_write[kWriteProjectPoints] = request.writeProjectPoints != 0;
    m_write[kWriteFigures] = request.writeFigures != 0;
    m_write[kWriteCgPoints] = request.writeCgPoints != 0;
    m_write[kWriteGradeModels] = request.writeGradeModels != 0;
    m_write[kWriteParcels] = request.writeParcels != 0;
    m_write[kWriteProject] = true;
    m_write[kWriteApplication] = true;
    m_write[kWriteSurfaces] = request.writeSurfaces != 0;
    // Tests the request's name, not the local one, which has been filled by now. Project points
    // and figures stay as the caller asked, because they come from the project rather than from
    // the layer's file.
    if (request.fileName.IsEmpty()) {
        // The layer's file is replaced: every part a LandXML file fills and
        // this program writes goes back, whatever the caller changed, so
        // that nothing read is lost but what the box above named.
        m_write[kWriteAlignments] = true;
        m_write[kWriteCgPoints] = true;
        m_write[kWriteGradeModels] = true;
        m_write[kWriteParcels] = true;
        m_write[kWriteSurfaces] = true;
    }
    WriteXml(writer);
    // Success is known only here. The notes are cleared after a layer save alone: a named export
    // leaves the layer's file as it was, so its warnings still apply.
    if (writer.Close()) {
        // The data not written are in no file that a later save replaces.
        if (request.fileName.IsEmpty())
            m_notKept.clear();
        // The file counts as written even when some chains were refused; the user is told which
        // ones, and the result is still 1.
        if (m_write[kWriteFigures] && m_figures != nullptr && !m_figures->GetRefusedChains().empty()) {
            CString text = "These lines are not in the file: a chain lists its points separated by blanks, and "
                           "the ID of a point in each holds a blank (or none):";
            for (const CString& chain : m_figures->GetRefusedChains())
                text += CString("\n  ") + chain;
            CMessageDlg(LoadStr(27927, "Save LandXML File")).ShowOk(text);
        }
        return 1;
    }
    // The old file, if any, is left as it was.
    CMessageDlg(LoadStr(27927, "Save LandXML File")).ShowOk("The LandXML file " + UnsavedFileText(fileName));
    return 0;
}
