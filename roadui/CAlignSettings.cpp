/*
 * Runs the dialog in which a road's start station, point of beginning, vertical profile and
 * cross-section source are chosen before the road is staked. SetRoad takes the mode from the
 * road's settings, LoadRoad copies the road into the members and fills the lists, and
 * RefreshFields and UpdateControls bring the boxes and buttons in line with them. Edits go
 * straight into the road, so RememberRoad takes a snapshot on loading and after a successful save,
 * and RestoreRoad puts it back on Cancel. OnCommand sends menu entries, clicks, list choices and
 * boxes losing the focus to their handlers. The alignment, profile and template editors are made
 * on first use and take this dialog's place on screen while they work.
 */
#include "roadui/CAlignSettings.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Menu.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CGradeModel.h"
#include "roads/CZones.h"
#include "roads/CProfile.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/CProfileEditorDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "roadui/RoadEditorIcons.h"
#include "roadui/RoadEditorSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "ui/PointIdEdit.h"
#include "ui/PopupMenuOnScreen.h"
#include "ui/ToolButton.h"

namespace {

// Both template ids get this one layout. The positions hold only until OnPaint arranges the
// controls in rows; what matters is that each control OnInitDialog subclasses is present under its
// id, so a control added there must be added here too.
DialogTemplate MakeRoadEditorTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 160;
    t.cy = 150;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    const DWORD edit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // A drop-down list takes no typed text, so what ComboText reads is one of the entries the Fill
    // methods put in.
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD option = BS_AUTORADIOBUTTON | WS_TABSTOP;
    t.AddItem("Button", "Alignment C/L", CAlignSettings::IdAlignment, 1, 2, 50, 14, button);
    t.AddItem("Edit", "", CAlignSettings::IdLength, 55, 2, 100, 12, edit | ES_READONLY);
    t.AddItem("Static", "Start Station", CAlignSettings::IdStartStationLabel, 1, 18, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CAlignSettings::IdStartStation, 55, 18, 100, 12, edit);
    t.AddItem("Button", "Set POB", CAlignSettings::IdSetPob, 1, 32, 50, 14, button);
    t.AddItem("Edit", "", CAlignSettings::IdStartPointId, 55, 32, 100, 12, edit);
    // The two coordinate labels start blank because their texts depend on the axis order;
    // OnInitDialog fills them from the units settings.
    t.AddItem("Static", "", CAlignSettings::IdFirstLabel, 1, 48, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CAlignSettings::IdFirstCoordinate, 55, 48, 100, 12, edit);
    t.AddItem("Static", "", CAlignSettings::IdSecondLabel, 1, 62, 50, 8, SS_LEFT);
    t.AddItem("Edit", "", CAlignSettings::IdSecondCoordinate, 55, 62, 100, 12, edit);
    t.AddItem("Static", "Length", CAlignSettings::IdLengthLabel, 1, 76, 50, 8, SS_LEFT);
    t.AddItem("Button", "Vertical Profile", CAlignSettings::IdProfile, 1, 90, 50, 14, button);
    // The height of a combo box in a template includes its dropped list, hence 60 here against 12
    // for an edit box.
    t.AddItem("ComboBox", "", CAlignSettings::IdProfileList, 55, 90, 100, 60, list);
    t.AddItem("Button", "Template", CAlignSettings::IdTemplate, 1, 104, 50, 14, button);
    // WS_GROUP opens the radio group, which runs on to the next control with that style. The other
    // two options, and the controls between them, must stay without it, or choosing one option
    // would no longer clear the others.
    t.AddItem("Button", "", CAlignSettings::IdUseTemplate, 55, 104, 10, 12, option | WS_GROUP);
    t.AddItem("ComboBox", "", CAlignSettings::IdTemplateList, 67, 104, 88, 60, list);
    t.AddItem("Button", "Cross-Sections", CAlignSettings::IdCrossSections, 1, 118, 50, 14, button);
    t.AddItem("Button", "", CAlignSettings::IdUseCrossSections, 55, 118, 10, 12, option);
    t.AddItem("ComboBox", "", CAlignSettings::IdCrossSectionList, 67, 118, 88, 60, list);
    t.AddItem("Button", "DTM Surface", CAlignSettings::IdDtm, 1, 132, 50, 14, button);
    t.AddItem("Button", "", CAlignSettings::IdUseDtm, 55, 132, 10, 12, option);
    t.AddItem("ComboBox", "", CAlignSettings::IdSurfaceList, 67, 132, 88, 60, list);
    return t;
}
DialogTemplate MakeRoadEditorLandscape()
{
    return MakeRoadEditorTemplate(CAlignSettings::IDD);
}
DialogTemplate MakeRoadEditorPortrait()
{
    return MakeRoadEditorTemplate(CAlignSettings::IDD_PORTRAIT);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRoadEditorLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeRoadEditorPortrait);

// Chooses by the shape the main frame has now: wider than high gives IDD, anything else, a square
// included, gives IDD_PORTRAIT. The app's layout flags count only while there is no frame window.
UINT RoadEditorTemplateId()
{
    CMainFrame* frame = GetAppMainFrame();
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) {
        CRect rect;
        frame->GetWindowRect(&rect);
        return rect.Width() > rect.Height() ? CAlignSettings::IDD : CAlignSettings::IDD_PORTRAIT;
    }
    CKestrelwickApp* app = GetApp();
    // The conditional applies to the whole chain of ||, so no app, a desktop layout or a landscape
    // screen each lead to IDD.
    return app == nullptr || app->IsDesktopLayout() || app->IsLandscape() ? CAlignSettings::IDD
                                                                           : CAlignSettings::IDD_PORTRAIT;
}

// Returns a separate list of the document's grade models, without null entries, so that
// RestoreRoad can take models out of the collection and delete them while it walks the list. No
// collection gives an empty list.
std::vector<CGradeModel*> GradeModels()
{
    std::vector<CGradeModel*> models;
    CGradeModelCollection* collection = theLandXmlDocument.GetGradeModelCollection();
    for (POSITION pos = collection != nullptr ? collection->GetHeadPosition() : nullptr; pos != nullptr;)
        if (CGradeModel* model = collection->GetNext(pos))
            models.push_back(model);
    return models;
}

// No box and no selection both give an empty text, which UpdateControls and OnListChosen read as
// nothing chosen.
CString ComboText(CComboBox* box)
{
    CString text;
    const int index = box != nullptr ? box->GetCurSel() : -1;
    if (index >= 0)
        box->GetLBText(index, text);
    return text;
}

// The text an entry is listed under: `text`, or "text (2)", "text (3)"...
// when the list already holds it, so that two of one name (two grade
// models' templates, two profiles' vertical alignments) stay two choices.
CString ListedApart(CComboBox* box, const CString& text)
{
    CString listed = text;
    // Each try searches the whole list for the exact text. With "Main" and "Main (2)" listed, a
    // third "Main" fails on both and is listed as "Main (3)".
    for (int n = 2; box->FindStringExact(-1, listed) >= 0; ++n)
        listed.Format("%s (%d)", static_cast<const char*>(text), n);
    return listed;
}

// Finds the entry by the address kept as its item data. A null or unlisted address clears the
// selection, so an earlier choice never stays on show for an element that is no longer there.
void SelectByData(CComboBox* box, const void* data)
{
    if (box == nullptr)
        return;
    for (int i = 0; i < box->GetCount(); ++i)
        if (box->GetItemDataPtr(i) == data && data != nullptr) {
            box->SetCurSel(i);
            return;
        }
    box->SetCurSel(-1);
}

// The entry of the element chosen, or else the one listed under the
// chosen name: names alone cannot tell two of one name apart.
void SelectChosen(CComboBox* box, const void* data, const CString& name)
{
    // The pointer wins over the name. A name that is not listed clears the selection, since the
    // search then yields -1, and with neither pointer nor name the selection stays as it is.
    if (data != nullptr)
        SelectByData(box, data);
    else if (!name.IsEmpty())
        box->SetCurSel(box->FindStringExact(-1, name));
}

// The start point of the first line, curve or spiral.
const CLandXmlPoint* FirstElementStart(const CAlignment* road)
{
    CCoordGeom* geometry = road->GetCoordGeom();
    if (geometry == nullptr || geometry->GetGeometry().GetCount() == 0)
        return nullptr;
    CGeomElement* first = geometry->GetGeometry().GetAt(0);
    if (auto* line = dynamic_cast<CLine*>(first))
        return line->GetStart();
    if (auto* curve = dynamic_cast<CCurve*>(first))
        return curve->GetStart();
    if (auto* spiral = dynamic_cast<CSpiral*>(first))
        return spiral->GetStart();
    // Any other kind of first element has no start to offer here; later elements are not tried,
    // and LoadRoad then makes a start point without coordinates.
    return nullptr;
}

// The point chooser is given a plain function without an object, so the editor is looked up when
// the answer comes. An answer that arrives after the editor is gone is dropped.
void PobChosenCallback(int code, CCgPoint* point)
{
    if (CAlignSettings* editor = CAlignSettings::GetInstance())
        editor->OnPobChosen(code, point);
}

} // namespace

CAlignSettings* CAlignSettings::s_instance = nullptr;

IMPLEMENT_DYNAMIC(CAlignSettings, CXGDialog)

BEGIN_MESSAGE_MAP(CAlignSettings, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAlignSettings::CAlignSettings(CWnd* parent)
    : CXGDialog(RoadEditorTemplateId(), parent)
{
    s_instance = this;
}

CAlignSettings::~CAlignSettings()
{
    // These editors were handed this dialog as their owner, so they go first, while it is still
    // whole.
    m_templateEditor.reset();
    m_profileEditor.reset();
    m_alignEditor.reset();
    // The window is destroyed here, before the control members are, so that messages sent during
    // its destruction still find them.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // Cleared only if it still names this object: an editor constructed later has put itself here
    // and must stay reachable.
    if (s_instance == this)
        s_instance = nullptr;
}

// Makes the editor on the first call and keeps it until the destructor, so callers get the same
// object each time and never null.
CAlignEditorDlg* CAlignSettings::GetAlignEditor()
{
    if (m_alignEditor == nullptr)
        m_alignEditor = std::make_unique<CAlignEditorDlg>();
    return m_alignEditor.get();
}

CToolButton* CAlignSettings::GetToolButton(UINT id) const
{
    switch (id) {
    case IdAlignment: return m_alignmentButton.get();
    case IdProfile: return m_profileButton.get();
    case IdTemplate: return m_templateButton.get();
    case IdCrossSections: return m_crossSectionButton.get();
    case IdDtm: return m_dtmButton.get();
    case IdSetPob: return m_pobButton.get();
    default: return nullptr;
    }
}

// Null for any id but those of the four lists, which is how OnListChosen passes over other combo
// boxes. The wrappers are made in OnInitDialog, so before that the lists themselves are null as
// well.
CComboBox* CAlignSettings::GetList(UINT id) const
{
    switch (id) {
    case IdProfileList: return m_profileList.get();
    case IdTemplateList: return m_templateList.get();
    case IdCrossSectionList: return m_crossSectionList.get();
    case IdSurfaceList: return m_surfaceList.get();
    default: return nullptr;
    }
}

// OnEditLeft depends on the null for foreign ids: a box that is not one of these five loses the
// focus without any effect on the road.
CPointIdEdit* CAlignSettings::GetEdit(UINT id) const
{
    switch (id) {
    case IdStartStation: return m_startStationEdit.get();
    case IdFirstCoordinate: return m_firstEdit.get();
    case IdSecondCoordinate: return m_secondEdit.get();
    case IdStartPointId: return m_pointIdEdit.get();
    case IdLength: return m_lengthEdit.get();
    default: return nullptr;
    }
}

BOOL CAlignSettings::OnInitDialog()
{
    SetCaption(LoadStr(20199, "Road Editor"));
    SetButtonLayout(3);
    SetButton3(LoadStr(20200, "Stake Road"), 637);
    SetHelpTopic("road_settings.htm");
    CXGDialog::OnInitDialog();
    // The menu buttons' "+" is drawn by the road editors' own pictures,
    // which the Road Editor, opened first, must not wait for another editor
    // to register.
    RegisterRoadEditorIcons();
    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, tipId, iconId;
        const char* tip;
    };
    // The table points at the members themselves, so one loop can create, attach and configure the
    // buttons. A new button needs its line here, the array size, a control in the template and a
    // case in GetToolButton.
    const Button buttons[6] = {
        { &m_alignmentButton, IdAlignment, 20205, 2635, "Define/Edit Horizontal Alignment" },
        { &m_profileButton, IdProfile, 20202, 2635, "Vertical Profile Commands" },
        { &m_templateButton, IdTemplate, 20201, 2635, "Template Commands" },
        { &m_crossSectionButton, IdCrossSections, 20204, 2635, "Use Pre-defined Cross-Sections" },
        { &m_dtmButton, IdDtm, 20203, 2635, "DTM Surface Manager" },
        { &m_pobButton, IdSetPob, 20206, 633, "Choose Start Station Point from Map/List" },
    };
    // The controls already exist from the template; SubclassDlgItem ties each wrapper to its
    // window by id, and the wrapper must exist before that and live as long as the window.
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        (*b.button)->Configure(this, b.id, b.iconId, LoadStr(b.tipId, b.tip), FALSE, FALSE, 13, FALSE);
    }
    m_pobButton->SetWindowText(LoadStr(20207, "Start Pnt"));
    std::unique_ptr<CComboBox>* lists[4] = { &m_profileList, &m_templateList, &m_crossSectionList, &m_surfaceList };
    const UINT listIds[4] = { IdProfileList, IdTemplateList, IdCrossSectionList, IdSurfaceList };
    for (int i = 0; i < 4; ++i) {
        *lists[i] = std::make_unique<CComboBox>();
        (*lists[i])->SubclassDlgItem(listIds[i], this);
    }
    std::unique_ptr<CButton>* options[3] = { &m_useTemplate, &m_useCrossSections, &m_useDtm };
    const UINT optionIds[3] = { IdUseTemplate, IdUseCrossSections, IdUseDtm };
    for (int i = 0; i < 3; ++i) {
        *options[i] = std::make_unique<CButton>();
        (*options[i])->SubclassDlgItem(optionIds[i], this);
    }
    std::unique_ptr<CPointIdEdit>* edits[5] = { &m_startStationEdit, &m_firstEdit, &m_secondEdit, &m_pointIdEdit,
        &m_lengthEdit };
    // The ids must stand in the same order as the members above, because the loop pairs them by
    // index.
    const UINT editIds[5] = { IdStartStation, IdFirstCoordinate, IdSecondCoordinate, IdStartPointId, IdLength };
    for (int i = 0; i < 5; ++i) {
        *edits[i] = std::make_unique<CPointIdEdit>();
        (*edits[i])->SubclassDlgItem(editIds[i], this);
        // The fifth box shows the length, which comes from the elements and is read-only, so it
        // gets no keypad.
        if (i < 4)
            (*edits[i])->SetActions(CPointIdEdit::ActionKeyPad, this);
    }
    m_lengthEdit->SetReadOnly(TRUE);
    std::unique_ptr<CStatic>* labels[4] = { &m_firstLabel, &m_secondLabel, &m_startStationLabel, &m_lengthLabel };
    const UINT labelIds[4] = { IdFirstLabel, IdSecondLabel, IdStartStationLabel, IdLengthLabel };
    for (int i = 0; i < 4; ++i) {
        *labels[i] = std::make_unique<CStatic>();
        (*labels[i])->SubclassDlgItem(labelIds[i], this);
    }
    // Axis 0 is the coordinate shown first and axis 1 the second. Which of them is the northing is
    // left to the units settings, here as in RefreshFields and OnEditLeft.
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        m_firstLabel->SetWindowText(units->GetAxisLabel(0, 1, 0, -1));
        m_secondLabel->SetWindowText(units->GetAxisLabel(1, 1, 0, -1));
    }
    // The rows are laid out at the next paint. UpdateControls runs even without a road, so that
    // the alignment and stake buttons start disabled.
    RequestArrange();
    UpdateControls();
    return TRUE;
}

// Null lets go of the road and resets the flags but leaves mode, caption and controls alone. For a
// road the order counts: the mode comes first because LoadRoad may correct it, and the snapshot
// comes last.
void CAlignSettings::SetRoad(CAlignment* road)
{
    m_road = road;
    m_hasCrossSections = 0;
    m_hasTemplates = 0;
    m_modified = 0;
    if (road == nullptr)
        return;
    // The road's own choices, not those of the road shown before.
    const CAlignment::RoadSettings& settings = road->GetRoadSettings();
    // If both flags are set, cross-sections win over the surface; with neither set the road is
    // taken as a template road.
    if (settings.usePredefinedCrossSections != 0)
        m_mode = ModeCrossSections;
    else if (settings.useDtm != 0)
        m_mode = ModeDtm;
    else
        m_mode = ModeTemplate;
    CString caption = LoadStr(20208, "Road: ");
    caption += road->GetName();
    SetCaption(caption);
    // Raised for this one load, so that a start point missing from the project is reported when
    // the road is opened and not again whenever LoadRoad is called later.
    m_warnMissingPob = 1;
    LoadRoad(0);
    m_warnMissingPob = 0;
    // Taken after loading, so what LoadRoad filled in, such as a station of 0, a length or a start
    // point, belongs to the state Cancel goes back to.
    RememberRoad();
}

// Copies the road into the members, completes in the road what it does not state, and refills the
// lists. With saveAfter equal to 1 the document is saved at the end; otherwise the mode is checked
// against the names in the settings.
void CAlignSettings::LoadRoad(int saveAfter)
{
    if (m_road == nullptr)
        return;
    // Everything is reset first, or values of the road shown before would survive where this one
    // states none. The coordinates get cogo_no_value because 0 is a possible coordinate.
    m_startStation = 0.0;
    m_length = 0.0;
    m_pobNorth = cogo_no_value;
    m_pobEast = cogo_no_value;
    m_startPointId.Empty();
    // A road without a start station is given 0 explicitly, so the box and the road say the same.
    if (m_road->HasStaStart())
        m_startStation = m_road->GetStaStart();
    else
        m_road->SetStaStart(0.0);
    // A file's alignment need not state its length: it is then its
    // elements' (never 0, which would leave the road unstakeable). A new
    // road, with no elements yet, starts at 0 so that a save writes one.
    if (!m_road->HasLength()) {
        const CCoordGeom* geometry = m_road->GetCoordGeom();
        m_road->SetLength(geometry != nullptr ? geometry->GetLength() : 0.0);
    }
    m_length = m_road->GetLength();

    if (CStart* start = m_road->GetStartPoint()) {
        // Coordinates of its own take precedence. The point reference is looked up only when the
        // northing or the easting is missing.
        if (start->HasNorthing() && start->HasEasting()) {
            m_pobNorth = start->GetRawNorthing();
            m_pobEast = start->GetRawEasting();
        } else if (start->HasPntRef()) {
            const CString id = start->GetPntRef();
            m_startPointId = id;
            CPointDatabase* points = GetAppPointDatabase();
            CCgPoint* point = !id.IsEmpty() && points != nullptr ? points->FindPoint(id) : nullptr;
            if (point != nullptr) {
                m_pobNorth = point->GetNorthing();
                m_pobEast = point->GetEasting();
                // What was found is stored beside the reference, so that code reading the start
                // point finds a position there.
                start->SetNorthing(m_pobNorth);
                start->SetEasting(m_pobEast);
            } else if (m_warnMissingPob != 0 && !id.IsEmpty()) {
                // The reference is kept: the point may come back with the
                // project's points, and a save must not lose it.
                CString text;
                text.Format(LoadFormatStr(20228, "The start point %s is not in the project; the road keeps its "
                                                 "reference to it but has no point of beginning."),
                    static_cast<const char*>(id));
                CMessageDlg(LoadStr(20199, "Road Editor"), this).ShowOk(text);
            }
        }
    } else {
        // A road without a start point always gets one here, because the coordinate and point id
        // handlers write into the road's start point and skip the write when it is null.
        auto* made = new CStart();
        if (const CLandXmlPoint* first = FirstElementStart(m_road)) {
            made->SetNorthing(first->GetNorthing());
            made->SetEasting(first->GetEasting());
            // The element's own start may lack coordinates; the members then stay at cogo_no_value
            // and RefreshFields leaves the boxes blank.
            if (made->HasNorthing() && made->HasEasting()) {
                m_pobNorth = made->GetRawNorthing();
                m_pobEast = made->GetRawEasting();
            }
        }
        m_road->SetStartPoint(made);
    }

    // The lists must be filled before the mode is checked below, because filling them can put a
    // first template name or cross-section label into the settings that the check reads.
    FillProfileList();
    FillTemplateList();
    FillCrossSectionList();
    FillSurfaceList();

    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    // Without a save, the names decide. Only a cross-section label: cross-sections, whatever the
    // mode was. Only a template name: cross-section mode gives way to template mode, while DTM
    // mode stands. Both names or neither: nothing changes.
    if (saveAfter == 1) {
        SaveRoads();
    } else if (settings.templateName.IsEmpty() && !settings.surfaceLabel.IsEmpty()) {
        m_mode = ModeCrossSections;
        settings.usePredefinedCrossSections = 1;
    } else if (!settings.templateName.IsEmpty() && settings.surfaceLabel.IsEmpty()) {
        if (m_mode == ModeCrossSections)
            m_mode = ModeTemplate;
        settings.usePredefinedCrossSections = 0;
    }
    RefreshFields();
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->IsDesktopLayout())
        DrawRoad();
}

// Makes the dialog and its editors let go of a road that is to disappear. Each editor is released
// only if it works on this very road, so one busy with another road is not disturbed.
void CAlignSettings::ForgetRoad(const CAlignment* road)
{
    if (road == nullptr)
        return;
    if (m_profileEditor != nullptr && m_profileEditor->GetAlignment() == road)
        m_profileEditor->SetProfile(nullptr, nullptr, nullptr);
    if (m_alignEditor != nullptr && m_alignEditor->GetRoad() == road)
        m_alignEditor->SetAlignment(nullptr);
    // Templates outlive their road; the alignment the editor follows does not.
    if (m_templateEditor != nullptr && m_templateEditor->GetAlignment() == road)
        m_templateEditor->SetTemplate(nullptr, nullptr);
    if (m_road == road) {
        // Cleared before the window is hidden, so that a box losing the focus on the way finds no
        // road in OnEditLeft and writes nothing.
        m_road = nullptr;
        // The snapshot points into the road's profiles and must not outlive them. Assigning an
        // empty state also frees the replaced vertical alignments it was keeping.
        m_saved = RoadState();
        if (GetSafeHwnd() != nullptr && IsWindowVisible())
            HideModeless();
    }
}

void CAlignSettings::FillProfileList()
{
    if (m_road == nullptr || m_profileList == nullptr)
        return;
    m_profileList->ResetContent();
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    for (const auto& profileEntry : m_road->GetProfiles()) {
        CProfile* profile = profileEntry.second;
        if (profile == nullptr)
            continue;
        // Each vertical alignment is a choice of its own, under its own name, else its profile's
        // name, else a stock text. The choice itself is known by the pointer in the item data, not
        // by the text.
        for (const auto& alignEntry : profile->GetProfAligns()) {
            CProfAlign* align = alignEntry.second;
            if (align == nullptr)
                continue;
            CString text = align->GetName();
            if (text.IsEmpty())
                text = profile->GetName();
            if (text.IsEmpty())
                text = LoadStr(20209, "Unnamed Profile");
            text = ListedApart(m_profileList.get(), text);
            const int index = m_profileList->AddString(text);
            m_profileList->SetItemDataPtr(index, align);
            // A road without a chosen profile takes the first one listed; from then on the pointer
            // is set and later entries leave it alone.
            if (settings.profile == nullptr) {
                settings.profile = align;
                settings.profileName = text;
            }
        }
    }
    SelectByData(m_profileList.get(), settings.profile);
}

void CAlignSettings::FillTemplateList()
{
    if (m_road == nullptr || m_templateList == nullptr)
        return;
    m_templateList->ResetContent();
    // Cleared before the search, so the template option is enabled only if this pass finds a
    // template for the road.
    m_hasTemplates = 0;
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    for (const RoadTemplate& found : FindRoadTemplates(m_road->GetName())) {
        CString text = found.surface->GetName();
        if (text.IsEmpty())
            text = found.model->GetName();
        if (text.IsEmpty())
            text = LoadStr(20216, "Unnamed Template");
        // The fallback name is written to the surface before ListedApart may add a number, so a
        // "(2)" that only serves the list does not get into the surface's name.
        found.surface->SetName(text);
        text = ListedApart(m_templateList.get(), text);
        // As with profiles, the first template found becomes the road's choice when it has none.
        if (settings.gradeSurface == nullptr) {
            settings.gradeSurface = found.surface;
            settings.templateName = text;
        }
        m_hasTemplates = 1;
        const int index = m_templateList->AddString(text);
        m_templateList->SetItemDataPtr(index, found.surface);
    }
    SelectByData(m_templateList.get(), settings.gradeSurface);
}

void CAlignSettings::FillCrossSectionList()
{
    if (m_road == nullptr || m_crossSectionList == nullptr)
        return;
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    CStringArray labels;
    m_road->ListCrossSectionSurfaces(labels);
    m_hasCrossSections = labels.GetSize() > 0 ? 1 : 0;
    // The first surface becomes the choice of a road that has cross-sections but no label;
    // LoadRoad and UpdateControls go by this label afterwards.
    if (m_hasCrossSections != 0 && settings.surfaceLabel.IsEmpty())
        settings.surfaceLabel = labels[0];
    m_crossSectionList->ResetContent();
    for (int i = 0; i < labels.GetSize(); ++i)
        m_crossSectionList->AddString(labels[i]);
    // A label that is not among the road's surfaces yields -1 and so clears the selection, while
    // the settings keep the label.
    m_crossSectionList->SetCurSel(m_crossSectionList->FindStringExact(-1, settings.surfaceLabel));
}

void CAlignSettings::FillSurfaceList()
{
    if (m_surfaceList != nullptr)
        CSurfaceManagerDlg::FillSurfaceCombo(*m_surfaceList);
}

// Writes the members to the boxes and reads nothing back, so a handler must store a typed value
// before calling it or the text is replaced by the old value.
void CAlignSettings::RefreshFields()
{
    if (GetSafeHwnd() == nullptr || m_road == nullptr)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    m_startStationEdit->SetWindowText(road_editor::Station(m_startStation));
    if (units != nullptr) {
        // The coordinate is handed to the units settings first and then read back axis by axis as
        // text. Both boxes stay blank unless northing and easting are both valid, so a half-known
        // point never shows one number alone.
        units->SetCoordinate(m_pobNorth, m_pobEast, cogo_no_value);
        const bool set = cogo_is_valid(m_pobNorth) && cogo_is_valid(m_pobEast);
        m_firstEdit->SetWindowText(set ? units->FormatCoordinate(0, 0, 0, -1) : CString());
        m_secondEdit->SetWindowText(set ? units->FormatCoordinate(1, 0, 0, -1) : CString());
    }
    m_pointIdEdit->SetWindowText(m_startPointId);
    m_lengthEdit->SetWindowText(road_editor::Distance(m_length));
    const CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    SelectChosen(m_profileList.get(), settings.profile, settings.profileName);
    SelectChosen(m_templateList.get(), settings.gradeSurface, settings.templateName);
    if (!settings.surfaceLabel.IsEmpty())
        m_crossSectionList->SetCurSel(m_crossSectionList->FindStringExact(-1, settings.surfaceLabel));
    UpdateControls();
}

// Template mode takes back the road's cross-section flag at once. The complete set of flags is
// written in OnStakeRoad, when the mode is final.
void CAlignSettings::SetMode(Mode mode)
{
    m_mode = mode;
    if (m_road != nullptr && mode == ModeTemplate)
        m_road->GetRoadSettings().usePredefinedCrossSections = 0;
    UpdateControls();
}

void CAlignSettings::UpdateControls()
{
    // The option button stands for the wrapped controls: while it is null, OnInitDialog has not
    // yet got to the point where this can run.
    if (GetSafeHwnd() == nullptr || m_useTemplate == nullptr)
        return;
    const bool road = m_road != nullptr;
    const bool crossSections = m_mode == ModeCrossSections;
    const bool dtm = m_mode == ModeDtm;
    const bool templ = m_mode == ModeTemplate;
    m_useTemplate->SetCheck(templ ? BST_CHECKED : BST_UNCHECKED);
    m_useCrossSections->SetCheck(crossSections ? BST_CHECKED : BST_UNCHECKED);
    m_useDtm->SetCheck(dtm ? BST_CHECKED : BST_UNCHECKED);
    // The alignment can be edited only once the road has a valid start, so a new road needs its
    // point of beginning first.
    m_alignmentButton->EnableWindow(road && m_road->HasValidStart() ? TRUE : FALSE);
    m_useCrossSections->EnableWindow(m_hasCrossSections != 0 ? TRUE : FALSE);
    m_useTemplate->EnableWindow(m_hasTemplates != 0 ? TRUE : FALSE);
    m_useDtm->EnableWindow(TRUE);
    // The profile list belongs to template mode alone, and an empty one is disabled there too.
    m_profileList->EnableWindow(!crossSections && !dtm && m_profileList->GetCount() > 0 ? TRUE : FALSE);
    m_templateList->EnableWindow(m_hasTemplates != 0 && templ ? TRUE : FALSE);
    m_crossSectionList->EnableWindow(m_hasCrossSections != 0 && crossSections ? TRUE : FALSE);
    m_surfaceList->EnableWindow(dtm ? TRUE : FALSE);
    // Staking needs a length above 0 and then what the mode builds on: a template and a profile
    // both selected, or a cross-section label. DTM mode asks nothing more here, and OnStakeRoad
    // deals with a missing surface. A template road with an empty profile list therefore cannot be
    // staked.
    bool stake = road && m_road->GetLength() > 0.0;
    if (stake && templ)
        stake = !ComboText(m_templateList.get()).IsEmpty() && !ComboText(m_profileList.get()).IsEmpty();
    else if (stake && crossSections)
        stake = !m_road->GetRoadSettings().surfaceLabel.IsEmpty();
    if (CToolButton* button = GetButton3())
        button->EnableWindow(stake ? TRUE : FALSE);
}

void CAlignSettings::DrawRoad()
{
    road_editor::DrawRoadInWorkArea(m_road, false, 0.0);
}

// Saves the document's alignments, points, grade models and parcels, and asks for project points
// and figures to be left out. Returns 1 on success. On failure it returns 0 with m_modified and
// the snapshot untouched, so the changes can be saved again or cancelled.
int CAlignSettings::SaveRoads()
{
    LandXmlSaveRequest request;
    request.writeAlignments = 1;
    request.writeProjectPoints = 0;
    request.writeFigures = 0;
    request.writeCgPoints = 1;
    request.writeGradeModels = 1;
    request.writeParcels = 1;
    if (theLandXmlDocument.SaveLandXmlFile(request) != 1)
        return 0;
    m_modified = 0;
    // What is on disk now is what a later Cancel goes back to.
    RememberRoad();
    return 1;
}

void CAlignSettings::RememberRoad()
{
    // Starting from an empty state drops the old snapshot whole, including the replaced vertical
    // alignments, which cannot be brought back from here on.
    m_saved = RoadState();
    if (m_road == nullptr)
        return;
    m_saved.hasStaStart = m_road->HasStaStart();
    m_saved.staStart = m_road->GetStaStart();
    m_saved.hasLength = m_road->HasLength();
    m_saved.length = m_road->GetLength();
    if (const CStart* start = m_road->GetStartPoint()) {
        m_saved.hasStart = true;
        // A copy is needed because the handlers change the road's start point in place.
        m_saved.start = std::make_unique<CStart>(*start);
    }
    const CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    m_saved.profileName = settings.profileName;
    m_saved.surfaceLabel = settings.surfaceLabel;
    m_saved.templateName = settings.templateName;
    m_saved.usePredefinedCrossSections = settings.usePredefinedCrossSections;
    m_saved.useTemplate = settings.useTemplate;
    m_saved.useDtm = settings.useDtm;
    m_saved.profile = settings.profile;
    m_saved.gradeSurface = settings.gradeSurface;
    m_saved.crossSectionSurface = settings.crossSectionSurface;
    // Only the keys are noted, which is enough to tell later what was added. The contents of
    // profiles and vertical alignments are not part of the snapshot.
    for (const auto& profileEntry : m_road->GetProfiles()) {
        std::vector<CString> aligns;
        if (profileEntry.second != nullptr)
            for (const auto& alignEntry : profileEntry.second->GetProfAligns())
                aligns.push_back(alignEntry.first);
        m_saved.profiles.emplace_back(profileEntry.first, std::move(aligns));
    }
    for (CGradeModel* model : GradeModels()) {
        std::vector<CString> keys;
        for (const auto& entry : model->GetGradeSurfaceMap())
            keys.push_back(entry.first);
        // A model is entered even when it has no surfaces, so that RestoreRoad can tell an old
        // empty model from one made since.
        m_saved.templates.emplace_back(model, std::move(keys));
    }
}

// Puts the road back to the snapshot in a fixed order: plain values, then profiles and templates,
// then the settings that point at them, and last the chaining of the elements, which needs the
// restored values.
void CAlignSettings::RestoreRoad()
{
    if (m_road == nullptr)
        return;
    // A value that was absent is cleared rather than set to 0, so the road goes back to not
    // stating it.
    if (m_saved.hasStaStart)
        m_road->SetStaStart(m_saved.staStart);
    else
        m_road->ClearStaStart();
    if (m_saved.hasLength)
        m_road->SetLength(m_saved.length);
    else
        m_road->ClearLength();
    // The road gets a fresh copy and the snapshot keeps its own, so the same snapshot can be
    // restored again.
    m_road->SetStartPoint(m_saved.hasStart ? new CStart(*m_saved.start) : nullptr);
    // Replaced vertical alignments come back in place of their
    // replacements; profiles and vertical alignments made since are
    // removed again.
    for (auto& replaced : m_saved.replaced)
        replaced.profile->GetProfAligns().SetAt(replaced.key, replaced.align.release());
    // The entries are empty after release(). Left here, they would make OnNewProfile believe the
    // original of that name is already kept, and it would delete the one just put back.
    m_saved.replaced.clear();
    CProfileCollection& profiles = m_road->GetProfiles();
    // Names to remove are gathered first and removed after the loop, because taking entries out of
    // a map while walking it can break the walk.
    std::vector<CString> goneProfiles;
    for (const auto& profileEntry : profiles) {
        const std::vector<CString>* kept = nullptr;
        for (const auto& saved : m_saved.profiles)
            if (saved.first == profileEntry.first)
                kept = &saved.second;
        // No saved entry means the whole profile is new, so its vertical alignments need no check
        // of their own.
        if (kept == nullptr) {
            goneProfiles.push_back(profileEntry.first);
            continue;
        }
        std::vector<CString> goneAligns;
        for (const auto& alignEntry : profileEntry.second->GetProfAligns()) {
            bool found = false;
            for (const CString& name : *kept)
                found = found || name == alignEntry.first;
            if (!found)
                goneAligns.push_back(alignEntry.first);
        }
        CProfAlignCollection& aligns = profileEntry.second->GetProfAligns();
        for (const CString& name : goneAligns) {
            // The element is looked up and deleted before its key goes, since afterwards the name
            // no longer leads to it.
            delete aligns.Find(name);
            aligns.RemoveKey(name);
        }
    }
    for (const CString& name : goneProfiles) {
        delete profiles.Find(name);
        profiles.RemoveKey(name);
    }
    // So are templates of this road and grade models made since.
    CGradeModelCollection* models = theLandXmlDocument.GetGradeModelCollection();
    // Walks the separate list GradeModels returns, so the model at hand can be removed and
    // deleted. Models are matched with the snapshot by address.
    for (CGradeModel* model : GradeModels()) {
        const std::vector<CString>* kept = nullptr;
        for (const auto& saved : m_saved.templates)
            if (saved.first == model)
                kept = &saved.second;
        std::vector<CString> gone;
        for (const auto& entry : model->GetGradeSurfaceMap()) {
            bool found = false;
            if (kept != nullptr)
                for (const CString& key : *kept)
                    found = found || key == entry.first;
            // Only surfaces that refer to this road by name are removed; a template made in the
            // meantime for another road stays.
            if (!found && entry.second != nullptr && entry.second->GetAlignmentRef() == m_road->GetName())
                gone.push_back(entry.first);
        }
        for (const CString& key : gone) {
            delete model->GetGradeSurfaceMap().Find(key);
            model->GetGradeSurfaceMap().RemoveKey(key);
        }
        // A model goes only if the snapshot does not know it and it is now empty. An old model
        // stays even without surfaces, and a new one stays as long as another road's template is
        // in it.
        if (kept == nullptr && model->GetGradeSurfaceMap().IsEmpty()) {
            if (POSITION at = models->Find(model))
                models->RemoveAt(at);
            delete model;
        }
    }
    // The settings come after the removals, so that pointers to elements just deleted are
    // overwritten with the remembered ones.
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    settings.profileName = m_saved.profileName;
    settings.surfaceLabel = m_saved.surfaceLabel;
    settings.templateName = m_saved.templateName;
    settings.usePredefinedCrossSections = m_saved.usePredefinedCrossSections;
    settings.useTemplate = m_saved.useTemplate;
    settings.useDtm = m_saved.useDtm;
    settings.profile = m_saved.profile;
    settings.gradeSurface = m_saved.gradeSurface;
    settings.crossSectionSurface = m_saved.crossSectionSurface;
    // The start point was replaced above, so the elements are made to follow on from each other
    // again.
    if (m_road->GetCoordGeom() != nullptr)
        m_road->RechainElements(nullptr);
    m_modified = 0;
}

// Drops the button's menu from its lower left corner and sends the choice back as a command, so
// menu entries are handled in OnCommand with everything else. An id without a menu does nothing.
void CAlignSettings::ShowMenu(UINT buttonId)
{
    CMenu menu;
    menu.CreatePopupMenu();
    switch (buttonId) {
    case IdAlignment:
        menu.AppendMenu(MF_STRING, CmdEditAlignment, LoadStr(1802, "Edit"));
        menu.AppendMenu(MF_STRING, CmdRoadingSettings, LoadStr(566, "Settings"));
        break;
    case IdProfile:
        menu.AppendMenu(MF_STRING, CmdNewProfile, LoadStr(1799, "New"));
        menu.AppendMenu(MF_STRING, CmdEditProfile, LoadStr(1796, "Edit"));
        break;
    case IdTemplate:
        menu.AppendMenu(MF_STRING, CmdNewTemplate, LoadStr(1801, "New"));
        menu.AppendMenu(MF_STRING, CmdEditTemplate, LoadStr(1795, "Edit"));
        break;
    case IdCrossSections: menu.AppendMenu(MF_STRING, CmdCrossSection, LoadStr(1797, "Cross-Section")); break;
    case IdDtm: menu.AppendMenu(MF_STRING, CmdSurfaceManager, LoadStr(31517, "Surface Manager")); break;
    default: return;
    }
    CRect window;
    if (CWnd* button = GetDlgItem(buttonId))
        button->GetWindowRect(&window);
    // With TPM_RETURNCMD the call itself returns the chosen id instead of sending a command; 0
    // means the menu was closed without a choice.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuOnScreen(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, window.left, window.bottom, this));
    if (chosen != 0)
        SendMessage(WM_COMMAND, chosen, 0);
}

BOOL CAlignSettings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A control sends its window handle in lParam, a menu entry 0. The test keeps a control from
    // being taken for a menu command; an id not listed here goes on to the checks below.
    if (lParam == 0) {
        switch (id) {
        case CmdEditAlignment: OnEditAlignment(); return TRUE;
        case CmdRoadingSettings:
            if (CKestrelwickApp* app = GetApp())
                app->GetStakeController()->ShowRoadingOptions();
            return TRUE;
        case CmdNewProfile: OnNewProfile(); return TRUE;
        case CmdEditProfile: OnEditProfile(); return TRUE;
        case CmdNewTemplate: OnNewTemplate(); return TRUE;
        case CmdEditTemplate: OnEditTemplate(); return TRUE;
        case CmdCrossSection: return TRUE;
        case CmdSurfaceManager: OnSurfaceManager(); return TRUE;
        default: break;
        }
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IdAlignment:
        case IdProfile:
        case IdTemplate:
        case IdCrossSections:
        case IdDtm: ShowMenu(id); return TRUE;
        case IdSetPob: OnSetPob(); return TRUE;
        case IdButton3: OnStakeRoad(); return TRUE;
        case IdUseTemplate: SetMode(ModeTemplate); return TRUE;
        case IdUseCrossSections:
            // SetMode does not raise the road's cross-section flag, so this option sets mode and
            // flag itself.
            m_mode = ModeCrossSections;
            if (m_road != nullptr)
                m_road->GetRoadSettings().usePredefinedCrossSections = 1;
            UpdateControls();
            return TRUE;
        case IdUseDtm: SetMode(ModeDtm); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE) {
        OnListChosen(id);
        CXGDialog::OnCommand(wParam, lParam);
        return TRUE;
    }
    if (code == EN_KILLFOCUS) {
        // The base class goes first here, unlike in the list branch above, so OnEditLeft reads the
        // box as the base class has left it.
        CXGDialog::OnCommand(wParam, lParam);
        OnEditLeft(id);
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// Stores both the text and the element's pointer, because the text alone may be a numbered one
// that exists only in the list. Picking a template or a cross-section also switches the road's
// cross-section flag to match; the surface list is read later, in OnStakeRoad.
void CAlignSettings::OnListChosen(UINT id)
{
    CComboBox* box = GetList(id);
    if (box == nullptr || m_road == nullptr)
        return;
    const int index = box->GetCurSel();
    const CString text = ComboText(box);
    if (index < 0 || text.IsEmpty())
        return;
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    switch (id) {
    case IdProfileList:
        settings.profileName = text;
        settings.profile = static_cast<CLandXmlElement*>(box->GetItemDataPtr(index));
        break;
    case IdTemplateList:
        settings.templateName = text;
        settings.gradeSurface = static_cast<CLandXmlElement*>(box->GetItemDataPtr(index));
        settings.usePredefinedCrossSections = 0;
        break;
    case IdCrossSectionList:
        settings.surfaceLabel = text;
        settings.usePredefinedCrossSections = 1;
        break;
    default: break;
    }
    UpdateControls();
}

// Takes over what was typed once a box loses the focus, and then shows the values in force.
void CAlignSettings::OnEditLeft(UINT id)
{
    if (m_road == nullptr || m_closing != 0)
        return;
    CWnd* box = GetEdit(id);
    if (box == nullptr || id == IdLength)
        return;
    const CString text = box->GetWindowTextString();
    double value = 0.0;
    switch (id) {
    case IdStartStation:
        // Text that is no number keeps the station as it was.
        if (road_editor::ParseTypedDistance(text, &value)) {
            m_startStation = value;
            m_road->SetStaStart(value);
            m_modified = 1;
        }
        break;
    case IdFirstCoordinate:
    case IdSecondCoordinate: {
        CUnitsSettings* units = GetAppUnitsSettings();
        // Without units settings, or with text that is no number, both coordinates stay as they
        // were.
        if (units == nullptr || !road_editor::ParseTypedDistance(text, &value))
            break;
        // Both addresses are passed because the units settings decide whether the typed axis is
        // the northing or the easting.
        if (id == IdFirstCoordinate)
            units->StoreFirstAxis(value, nullptr, &m_pobNorth, &m_pobEast);
        else
            units->StoreSecondAxis(value, nullptr, &m_pobNorth, &m_pobEast);
        CStart* start = m_road->GetStartPoint();
        if (start != nullptr) {
            // Compared before the new values are stored. Once a coordinate differs, the road no
            // longer starts at the named point, so the reference and the shown id are dropped;
            // equal values keep both.
            if (start->GetNorthing() != m_pobNorth || start->GetEasting() != m_pobEast) {
                start->ClearPntRef();
                m_startPointId.Empty();
            }
            start->SetNorthing(m_pobNorth);
            start->SetEasting(m_pobEast);
        }
        m_modified = 1;
        break;
    }
    case IdStartPointId:
        // An unchanged id is not looked up again. The road may refer to a point that is not in the
        // project, and merely passing through the box would otherwise bring up the not-found
        // message.
        if (text == m_startPointId)
            break;
        ApplyStartPointId(text);
        break;
    default: break;
    }
    // Runs whether or not the text was accepted, so rejected text gives way to the value still in
    // force.
    RefreshFields();
}

void CAlignSettings::ApplyStartPointId(const CString& id)
{
    // The id is resolved before anything is changed. An empty id finds no point and returns
    // without a message. The caller has to refresh the boxes.
    CPointDatabase* points = GetAppPointDatabase();
    CCgPoint* point = !id.IsEmpty() && points != nullptr ? points->FindPoint(id) : nullptr;
    if (point == nullptr) {
        // An ID that names no point changes nothing.
        if (!id.IsEmpty()) {
            CString text;
            text.Format(LoadFormatStr(20229, "Point %s not found."), static_cast<const char*>(id));
            CMessageDlg(LoadStr(20199, "Road Editor"), this).ShowOk(text);
        }
        return;
    }
    m_modified = 1;
    m_startPointId = id;
    m_pobNorth = point->GetNorthing();
    m_pobEast = point->GetEasting();
    // The reference and the coordinates are stored together, so the start point holds a position
    // as well as the name it came from.
    if (CStart* start = m_road->GetStartPoint()) {
        start->SetPntRef(id);
        start->SetNorthing(m_pobNorth);
        start->SetEasting(m_pobEast);
    }
}

void CAlignSettings::OnSetPob()
{
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr || m_road == nullptr)
        return;
    CKestrelwickApp* app = GetApp();
    // Outside the desktop layout the editor makes way for the chooser; OnPobChosen brings it back
    // whether or not a point was chosen.
    if (app != nullptr && !app->IsDesktopLayout())
        HideModeless();
    frame->ShowPointChooser(1, LoadStr(20227, "Enter/Pick POB"), m_startPointId, PobChosenCallback, 0, nullptr);
}

void CAlignSettings::OnPobChosen(int code, CCgPoint* point)
{
    // The chooser is closed first, through the same call that opened it, now with 0 and no
    // callback.
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    // Any other code, or no point, leaves the road's start as it was. The point is applied by its
    // name, so a picked point takes the same path as a typed id.
    if (code == 2382 && point != nullptr && m_road != nullptr) {
        ApplyStartPointId(point->GetName());
        RefreshFields();
    }
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        ShowModeless(1);
}

void CAlignSettings::OnNewProfile()
{
    if (m_road == nullptr)
        return;
    CString name;
    // The suggestion counts the listed entries: with two in the list it is "Profile 3". It is not
    // tested for being free, as the loop below does that for whatever name comes back.
    name.Format(LoadFormatStr(20210, "Profile %d"), (m_profileList != nullptr ? m_profileList->GetCount() : 0) + 1);
    CProfile* profile = nullptr;
    // Asks until there is a usable name. An empty name, or a refusal to replace, asks again with
    // the last text as the suggestion; leaving the question returns with the road unchanged, since
    // nothing has been created yet.
    for (;;) {
        CMessageDlg ask(LoadStr(20212, "Create Profile"), this);
        if (ask.AskText(LoadStr(20211, "Enter Profile Name:"), name, 0) != 1)
            return;
        name = ask.GetEnteredText();
        if (name.IsEmpty())
            continue;
        profile = m_road->GetProfiles().Find(name);
        // A name in use would replace the vertical alignment of that name
        // with an empty one: ask first.
        if (profile == nullptr || profile->GetProfAligns().Find(name) == nullptr)
            break;
        CString text;
        text.Format(LoadFormatStr(20213, "A profile named %s exists. Replace it with a new, empty profile?"),
            static_cast<const char*>(name));
        if (CMessageDlg(LoadStr(20212, "Create Profile"), this).AskBeforeLosing(text) == 1)
            break;
    }
    // A profile of this name that has no vertical alignment of the same name is used as it is and
    // simply gains one.
    if (profile == nullptr) {
        profile = new CProfile(&m_road->GetProfiles());
        profile->SetName(name);
        m_road->GetProfiles().SetAt(name, profile);
    }
    CProfAlignCollection& aligns = profile->GetProfAligns();
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    if (CProfAlign* old = aligns.Find(name)) {
        if (settings.profile == old)
            settings.profile = nullptr;
        // The replaced vertical alignment is kept until the road is saved,
        // so that Cancel can put it back; one made since is simply freed.
        bool kept = false;
        // Matched by profile and key, so only the first replacement is kept. If "P" from the
        // snapshot is replaced twice, the original "P" is stored the first time and the interim
        // one is deleted the second time.
        for (const auto& replaced : m_saved.replaced)
            kept = kept || (replaced.profile == profile && replaced.key == name);
        aligns.RemoveKey(name);
        if (kept)
            delete old;
        else
            m_saved.replaced.push_back({ profile, name, std::unique_ptr<CProfAlign>(old) });
    }
    auto* align = new CProfAlign(&aligns);
    align->SetName(name);
    aligns.SetAt(name, align);
    // The new vertical alignment is made the choice before the list is refilled, because
    // FillProfileList selects by this pointer and OnEditProfile opens whatever it names.
    settings.profile = align;
    settings.profileName = name;
    FillProfileList();
    UpdateControls();
    OnEditProfile();
}

void CAlignSettings::OnEditProfile()
{
    if (m_road == nullptr)
        return;
    // The setting is held as a general element, so the cast also covers a missing choice: null or
    // another kind opens no editor.
    auto* profile = dynamic_cast<CProfAlign*>(m_road->GetRoadSettings().profile);
    if (profile == nullptr)
        return;
    if (m_profileEditor == nullptr)
        m_profileEditor = std::make_unique<CProfileEditorDlg>();
    HideModeless();
    m_profileEditor->ShowModeless(1);
    m_profileEditor->SetProfile(m_road, profile, this);
}

void CAlignSettings::OnNewTemplate()
{
    if (m_road == nullptr)
        return;
    CGradeModelCollection* models = theLandXmlDocument.GetGradeModelCollection();
    // New templates go into the document's first grade model, and a model is made only when there
    // is none.
    CGradeModel* model = models->IsEmpty() ? nullptr : models->GetHead();
    const bool newModel = model == nullptr;
    // Holds a newly made model until the name is accepted, so that each early return below frees
    // it and leaves the document as it was.
    std::unique_ptr<CGradeModel> made;
    if (newModel) {
        made = std::make_unique<CGradeModel>(models);
        model = made.get();
    }
    CString name = model->NextFreeKey(LoadFormatStr(20217, "Template %d"));
    CMessageDlg ask(LoadStr(20219, "Create Template"), this);
    if (ask.AskText(LoadStr(20218, "Enter Template Name:"), name, 0) != 1)
        return;
    name = ask.GetEnteredText();
    if (name.IsEmpty())
        return;
    // A surface's name can differ from the key it is stored under, so both are checked.
    bool inUse = model->GetGradeSurfaceMap().Find(name) != nullptr;
    for (const auto& entry : model->GetGradeSurfaceMap())
        inUse = inUse || (entry.second != nullptr && entry.second->GetName() == name);
    if (inUse) {
        CString text;
        text.Format("%s %s.",
            static_cast<const char*>(LoadStr(20224, "A template in this model is already using the name:")),
            static_cast<const char*>(name));
        CMessageDlg(LoadStr(20223, "Template Exists"), this).ShowOk(text);
        return;
    }
    if (newModel) {
        model->CreateDisplaySegment(nullptr);
        // From here the collection holds the model; release() keeps the local pointer from
        // deleting it at the end of the method.
        models->AddTail(made.release());
    }
    auto* surface = new CGradeSurface(model);
    surface->SetName(name);
    // The template belongs to the road through this name. RestoreRoad compares it with the road's
    // name to decide which new templates Cancel removes.
    surface->SetAlignmentRef(m_road->GetName());
    model->GetGradeSurfaceMap().SetAt(name, surface);
    // A new template starts with one zones entry for each side, left first.
    for (int side : { CZones::kSideLeft, CZones::kSideRight }) {
        auto* zones = new CZones(&surface->GetZonesCollection());
        zones->SetSide(side);
        surface->GetZonesCollection().AddTail(zones);
    }
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    // Chosen before the list is refilled, for the same reason as a new profile: the list selects
    // by the pointer, and the editor opens on it.
    settings.gradeSurface = surface;
    settings.templateName = name;
    m_hasTemplates = 1;
    FillTemplateList();
    UpdateControls();
    OnEditTemplate();
}

void CAlignSettings::OnEditTemplate()
{
    // Checked before the editor is made or this dialog hidden, so without a template the Edit
    // entry leaves everything on screen as it was.
    if (m_road == nullptr || dynamic_cast<CGradeSurface*>(m_road->GetRoadSettings().gradeSurface) == nullptr)
        return;
    if (m_templateEditor == nullptr)
        m_templateEditor = std::make_unique<CGradeModelEditorDlg>();
    HideModeless();
    m_templateEditor->ShowModeless(1);
    m_templateEditor->SetTemplate(m_road, this);
}

void CAlignSettings::OnEditAlignment()
{
    CAlignEditorDlg* editor = GetAlignEditor();
    if (editor == nullptr || m_road == nullptr)
        return;
    HideModeless();
    editor->ShowModeless(1);
    editor->SetAlignment(m_road, this);
}

void CAlignSettings::OnSurfaceManager()
{
    CKestrelwickApp* app = GetApp();
    CSurfaceManagerDlg* manager = app != nullptr ? app->GetSurfaceManagerDlg() : nullptr;
    if (manager == nullptr)
        return;
    // Unlike the road's own editors, the manager opens without this dialog being hidden.
    manager->ShowModeless(1);
    manager->Refresh();
    manager->SetSurfaceCombo(m_surfaceList.get());
}

void CAlignSettings::OnStakeRoad()
{
    if (m_road == nullptr)
        return;
    CAlignment::RoadSettings& settings = m_road->GetRoadSettings();
    if (m_mode == ModeDtm) {
        const int index = m_surfaceList->GetCurSel();
        // The cast relies on the surface combo's item data being CSurface pointers, as
        // CSurfaceManagerDlg fills it.
        auto* surface = index >= 0 ? static_cast<CSurface*>(m_surfaceList->GetItemDataPtr(index)) : nullptr;
        if (surface != nullptr) {
            if (CKestrelwickApp* app = GetApp())
                app->SetCurrentSurface(surface);
            settings.dtmSurface = surface;
        } else {
            // DTM mode with no surface selected falls back to the template, so useDtm is never set
            // below without a surface chosen in the list.
            m_mode = ModeTemplate;
        }
    }
    // Written after the fallback, so exactly one of the three flags is 1 and it matches the mode
    // in force.
    settings.usePredefinedCrossSections = m_mode == ModeCrossSections ? 1 : 0;
    settings.useDtm = m_mode == ModeDtm ? 1 : 0;
    settings.useTemplate = m_mode == ModeTemplate ? 1 : 0;
    UpdateControls();
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CStakeController* controller = app->GetStakeController();
    // The road is checked while the editor is still on screen; if the check does not return 1, the
    // editor stays open for corrections.
    if (controller->CheckRoad(m_road) != 1)
        return;
    HideModeless();
    controller->StakeRoad(m_road, 1);
}

void CAlignSettings::OnOK()
{
    if (m_road != nullptr && m_modified != 0) {
        // The elements are chained before the save, so the file gets them following on from the
        // start point as edited.
        if (m_road->GetCoordGeom() != nullptr)
            m_road->RechainElements(nullptr);
        // A failed save keeps the editor open with the changes.
        if (SaveRoads() != 1)
            return;
        road_editor::DrawRoadInWorkArea(nullptr, true, 0.0);
        m_road->DrawStationLabels(1);
        // Chaining may have moved the elements, so each one's display is built again before the
        // map view is updated.
        if (CCoordGeom* geometry = m_road->GetCoordGeom())
            for (const auto& element : geometry->GetGeometry())
                road_editor::BuildElementDisplay(element.get());
        if (CNDCView* view = GetAppMapView())
            view->Update(0);
    }
    ReturnToManager();
}

void CAlignSettings::OnCancel()
{
    // The focus leaving a box as the editor hides is no edit to keep.
    m_closing = 1;
    HideModeless();
    // Lowered again at once, because the dialog is hidden and not destroyed: left at 1, it would
    // make OnEditLeft ignore typing for the next road.
    m_closing = 0;
    RestoreRoad();
    ReturnToManager();
}

void CAlignSettings::ReturnToManager()
{
    HideModeless();
    CKestrelwickApp* app = GetApp();
    CStakeController* controller = app != nullptr ? app->GetStakeController() : nullptr;
    // The roads manager is shown again if there is one; otherwise the main frame places its
    // windows anew.
    if (controller != nullptr && controller->HasRoadsManager()) {
        controller->GetRoadsManager()->ShowModeless(1);
    } else if (CMainFrame* frame = GetAppMainFrame()) {
        frame->RefreshWindowPlacement();
    }
}

void CAlignSettings::OnPaint()
{
    // Arranges only on request and only once the controls are wrapped, since a paint can come
    // before OnInitDialog has finished.
    if (IsArrangeRequested() != 0 && m_profileList != nullptr && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        // Nine rows: a button or label on the left, its value on the right.
        const int rows = 9;
        // The rows share the height but stay between 18 and 30 pixels: a height of 240 gives 26
        // each, while 150 would give 16 and is raised to 18.
        const int rowHeight = std::min(30, std::max(18, client.Height() / rows));
        const int option = 18;
        // One row of the layout; optionButton is null in rows without a radio button, and the
        // field then starts right after the left column.
        struct Row {
            CWnd* label;
            CWnd* optionButton;
            CWnd* field;
        };
        const Row layout[rows] = {
            { m_alignmentButton.get(), nullptr, m_lengthEdit.get() },
            { m_startStationLabel.get(), nullptr, m_startStationEdit.get() },
            { m_pobButton.get(), nullptr, m_pointIdEdit.get() },
            { m_firstLabel.get(), nullptr, m_firstEdit.get() },
            { m_secondLabel.get(), nullptr, m_secondEdit.get() },
            { m_profileButton.get(), nullptr, m_profileList.get() },
            { m_templateButton.get(), m_useTemplate.get(), m_templateList.get() },
            { m_crossSectionButton.get(), m_useCrossSections.get(), m_crossSectionList.get() },
            { m_dtmButton.get(), m_useDtm.get(), m_surfaceList.get() },
        };
        // The labels and buttons take two fifths of the width, or up to
        // half of it where a text ("Cross-Sections" beside its icon on a
        // narrow screen) needs more.
        int left = std::min(130, client.Width() * 2 / 5);
        // For a width of 240 the column starts at 96 and may grow to 120: a row wanting 110 widens
        // it to 110, one wanting 140 stops at 120. The widest row sets the column for them all.
        for (const Row& row : layout) {
            const auto* button = dynamic_cast<CToolButton*>(row.label);
            // Plain labels and buttons without an icon need no icon room; otherwise it is the
            // icon's width and a gap of 3.
            const int icon = button != nullptr && button->GetIconWidth() > 0 ? button->GetIconWidth() + 3 : 0;
            // The button's title room: one pixel off the left, two off the
            // right; the column four pixels wider than the button.
            const int wanted = road_editor::TextWidth(row.label) + icon + 3 + 4;
            left = std::max(left, std::min(wanted, client.Width() / 2));
        }
        const int fieldWidth = client.Width() - left - 3;
        int top = client.top + 1;
        for (const Row& row : layout) {
            // A plain label is 16 pixels high and centred, so it sits 5 pixels down in a row of
            // 26; a button fills the row but for one pixel, which keeps neighbours apart.
            const bool isLabel = dynamic_cast<CToolButton*>(row.label) == nullptr;
            row.label->MoveWindow(client.left + 2, top + (isLabel ? (rowHeight - 16) / 2 : 0), left - 4,
                isLabel ? 16 : rowHeight - 1);
            int x = client.left + left;
            // The option takes 18 pixels and a gap of 2. Fields are measured to a common right
            // edge, so this one starts 20 further right and is 20 narrower.
            if (row.optionButton != nullptr) {
                row.optionButton->MoveWindow(x, top + (rowHeight - option) / 2, option, option);
                x += option + 2;
            }
            int fieldHeight = std::min(rowHeight - 2, 24);
            // A list keeps the height its font asks for unless told its
            // selection field's: on a short screen it would reach into the
            // next row. A height above its own would be taken as the
            // dropped list's.
            if (auto* list = dynamic_cast<CComboBox*>(row.field)) {
                // The 6 stands for the list's height beyond its selection field. In a row of 18
                // the field may take 16, so the item height is at most 10; the result is read back
                // so that the list is centred by its real height.
                list->SetItemHeight(-1, std::min(fieldHeight - 6, list->GetItemHeight(0) + 2));
                fieldHeight = list->GetItemHeight(-1) + 6;
            }
            row.field->MoveWindow(x, top + (rowHeight - fieldHeight) / 2, client.left + left + fieldWidth - x,
                fieldHeight);
            top += rowHeight;
        }
        // The Length label shares the Alignment C/L row's value.
        m_lengthLabel->ShowWindow(SW_HIDE);
        // Lowered only after all rows are placed, so ordinary repaints do not move the controls
        // again.
        m_rearrange = 0;
    }
    // Passes WM_PAINT on to the default handling, which marks the window as painted; without it
    // Windows would keep sending the message.
    Default();
}
