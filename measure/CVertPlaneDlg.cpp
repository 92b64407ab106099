/*
 * Lets the surveyor name the two points that define a vertical plane and shows the line between
 * them on the map. The points live in the job settings, not in the dialog: leaving an edit box
 * runs TakePoint, which looks the id up and writes the result there at once, and Refresh copies
 * the settings back into the boxes. The two point buttons draw the line and close the dialog with
 * their own result codes, while OK and Cancel remove the line.
 */
#include "measure/CVertPlaneDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

namespace {

// The plane line: colour index 5, dashed, in no group.
constexpr int kPlaneLineColour = 5;
constexpr int kPlaneLinePattern = 1;

DialogTemplate MakeVertPlaneTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CVertPlaneDlg::IDD);
    t.cx = 175;
    t.cy = 161;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Select two points on a line, which will define the vertical plane.",
        static_cast<UINT>(-1), 6, 18, 140, 20, SS_LEFT);
    t.AddItem("Button", "First Pnt", CVertPlaneDlg::IdFirst, 6, 44, 60, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", CVertPlaneDlg::IdPointA, 72, 45, 70, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Second Pnt", CVertPlaneDlg::IdSecond, 6, 66, 60, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Edit", "", CVertPlaneDlg::IdPointB, 72, 67, 70, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeVertPlaneTemplate);

// Either a link or an id makes a point count as set. A point with a link but no id is therefore
// set, yet its edit box stays blank.
bool IsPlanePointSet(const cogo_point_rec& point)
{
    return point.link != 0 || point.id[0] != '\0';
}

void RemovePlaneLines()
{
    if (CNDCModel* model = GetAppMapModel())
        model->ClearConstructionLines(0);
    // The view is updated after the model is cleared, so that the removed lines also leave the
    // screen.
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

} // namespace

BEGIN_MESSAGE_MAP(CVertPlaneDlg, CXGDialog)
ON_EN_KILLFOCUS(CVertPlaneDlg::IdPointA, OnPointAChanged)
ON_EN_KILLFOCUS(CVertPlaneDlg::IdPointB, OnPointBChanged)
ON_BN_CLICKED(CVertPlaneDlg::IdFirst, OnFirstPoint)
ON_BN_CLICKED(CVertPlaneDlg::IdSecond, OnSecondPoint)
END_MESSAGE_MAP()

CVertPlaneDlg::CVertPlaneDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_settings(GetApp() != nullptr ? GetApp()->GetJobSettings() : nullptr)
{
}

CVertPlaneDlg::~CVertPlaneDlg() = default;

void CVertPlaneDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdPointA, m_pointAText);
    DDX_Text(dx, IdPointB, m_pointBText);
    DDX_Control(dx, IdPointA, m_pointABox);
    DDX_Control(dx, IdPointB, m_pointBBox);
}

BOOL CVertPlaneDlg::OnInitDialog()
{
    SetCaption(LoadStr(23743, "Vertical Plane Projection"));
    SetHelpTopic("measurement_mode_planar_projection.htm");
    CXGDialog::OnInitDialog();
    m_firstButton.SubclassDlgItem(IdFirst, this);
    m_secondButton.SubclassDlgItem(IdSecond, this);
    m_firstButton.Configure(this, IdFirst, 633, LoadStr(23746, "Enter/Pick First Point"), FALSE, FALSE, 0, FALSE);
    m_secondButton.Configure(this, IdSecond, 633, LoadStr(23747, "Enter/Pick Second Point"), FALSE, FALSE, 0, FALSE);
    m_pointABox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_pointBBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // Comes last so that points already held in the job settings show up when the dialog opens.
    Refresh();
    return TRUE;
}

void CVertPlaneDlg::Refresh()
{
    // The settings pointer is null when there was no application object at construction; the boxes
    // then keep their text and nothing is stored.
    if (m_settings == nullptr)
        return;
    m_pointAText = IsPlanePointSet(m_settings->plane_point_a) ? CString(m_settings->plane_point_a.id) : CString();
    m_pointBText = IsPlanePointSet(m_settings->plane_point_b) ? CString(m_settings->plane_point_b.id) : CString();
    // The texts can be set before the window exists, but UpdateData needs the window and its
    // controls.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CVertPlaneDlg::TakePoint(UINT id)
{
    if (m_settings == nullptr)
        return;
    // Reads both boxes, though only the one named by id is used below; Refresh then rewrites both
    // from the settings.
    UpdateData(TRUE);
    CString text = id == IdPointA ? m_pointAText : m_pointBText;
    text.Trim();
    cogo_point_rec& point = id == IdPointA ? m_settings->plane_point_a : m_settings->plane_point_b;
    // Clearing the stored point before the lookup means that an empty box, an unknown id or an
    // absent database all leave it unset. Refresh then blanks the box, so typing an id that is not
    // in the project makes the text vanish. Cancel does not bring the earlier point back.
    cogo_point_init(&point);
    CPointDatabase* points = GetAppPointDatabase();
    if (!text.IsEmpty() && points != nullptr)
        if (CCgPoint* found = points->FindPoint(text.c_str()))
            found->ToCogoPoint(&point);
    Refresh();
}

void CVertPlaneDlg::OnPointAChanged()
{
    TakePoint(IdPointA);
}

void CVertPlaneDlg::OnPointBChanged()
{
    TakePoint(IdPointB);
}

void CVertPlaneDlg::DrawPlaneLine()
{
    // Old lines go first, so repeated presses do not pile up lines, and none is left standing when
    // one of the two points is unset.
    RemovePlaneLines();
    if (m_settings == nullptr || !IsPlanePointSet(m_settings->plane_point_a)
        || !IsPlanePointSet(m_settings->plane_point_b))
        return;
    if (CNDCModel* model = GetAppMapModel())
        model->AddConstructionLine(
            &m_settings->plane_point_a, &m_settings->plane_point_b, kPlaneLineColour, kPlaneLinePattern, 0);
}

// No point is chosen here: the dialog closes, and kResultFirst or kResultSecond tells the caller
// which button was pressed. The line stays on the map meanwhile, unlike after OK or Cancel.
void CVertPlaneDlg::OnFirstPoint()
{
    DrawPlaneLine();
    EndDialog(kResultFirst);
}

void CVertPlaneDlg::OnSecondPoint()
{
    DrawPlaneLine();
    EndDialog(kResultSecond);
}

void CVertPlaneDlg::OnOK()
{
    // Only the drawn line is removed; both plane points remain in the job settings.
    RemovePlaneLines();
    CXGDialog::OnOK();
}

void CVertPlaneDlg::OnCancel()
{
    RemovePlaneLines();
    CXGDialog::OnCancel();
}
