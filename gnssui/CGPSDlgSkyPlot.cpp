/*
 * Shows the receiver's satellites as a plot or a list, both drawn from the dialog's own copy of
 * the data, m_data. A timer drives Refresh, which asks the receiver for new satellites, copies the
 * controller's current record, sorts it and updates the view that is showing. Answers to queries
 * come back as a registered message that OnQueryDone passes to the query gate. OnPaint lays out
 * the grid and records the plot area when an arrange is requested, and that has to happen before
 * DrawPlot uses the area. Opening the dialog may switch the receiver's output, and closing it
 * queues the return to normal output.
 */
#include "gnssui/CGPSDlgSkyPlot.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "platform/win/ImageList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

DialogTemplate MakeSkyPlotTemplate()
{
    return GnssGridDialogTemplate(CGPSDlgSkyPlot::IDD, 246, 142);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSkyPlotTemplate);

// The kinds of query put to m_queries; OnQueryDone gets the kind back in its WPARAM.
constexpr int kSatelliteQuery = 0;
constexpr int kOpenQuery = 1;
const UINT g_queryDone = GnssQueryDoneMessage();
constexpr double kPi = 3.1415926535898;
constexpr int kImageSize = 16;

CGnssReceiver* Receiver()
{
    CGnssController* controller = GnssUiController();
    return controller != nullptr ? controller->GetReceiver() : nullptr;
}

// The list's satellite pictures at their places in a strip of 14 images:
// a black disc for a used satellite, a ring for one not used. White is
// transparent.
std::unique_ptr<CImageList> MakeSatelliteImages()
{
    auto images = std::make_unique<CImageList>();
    // The strip has room for images 0 to 13, so it is 224 by 16 pixels. Only the last two are
    // drawn, at x = 192 and x = 208; the others stay white and thus transparent.
    const int count = CGPSDlgSkyPlot::ImageUsed + 1;
    if (!images->Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, count, 1))
        return nullptr;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CBitmap strip;
    {
        // A bitmap compatible with the screen, not with the memory DC's
        // one-pixel monochrome start.
        CClientDC display(nullptr);
        strip.CreateCompatibleBitmap(&display, count * kImageSize, kImageSize);
    }
    CBitmap* old = screen.SelectObject(&strip);
    screen.FillSolidRect(0, 0, count * kImageSize, kImageSize, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = screen.SelectObject(&pen);
    CBrush black(RGB(0, 0, 0));
    // Just off white: pure white is the mask colour, and a ring filled with it would be
    // see-through in the middle.
    CBrush white(RGB(254, 254, 254));
    for (int image :
        { static_cast<int>(CGPSDlgSkyPlot::ImageUnused), static_cast<int>(CGPSDlgSkyPlot::ImageUsed) }) {
        CBrush* oldBrush = screen.SelectObject(image == CGPSDlgSkyPlot::ImageUsed ? &black : &white);
        const int x = image * kImageSize;
        screen.Ellipse(x + 3, 3, x + 13, 13);
        screen.SelectObject(oldBrush);
    }
    // The pen goes out of the DC before it is destroyed, and the strip before it is added, since
    // the image list needs a bitmap that is not selected in a DC.
    screen.SelectObject(oldPen);
    screen.SelectObject(old);
    images->Add(&strip, RGB(255, 255, 255));
    return images;
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgSkyPlot, CXGDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_COMMAND(CXGDialog::IdButton3, OnToggleGlonass)
ON_REGISTERED_MESSAGE(g_queryDone, OnQueryDone)
END_MESSAGE_MAP()

CGPSDlgSkyPlot::CGPSDlgSkyPlot(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetBodyWindow(&m_grid);
}

CGPSDlgSkyPlot::~CGPSDlgSkyPlot() = default;

void CGPSDlgSkyPlot::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

// The grid gets its header and columns before SetView and Refresh can fill it. Refresh is called
// directly because the first timer tick comes only after 5 s.
BOOL CGPSDlgSkyPlot::OnInitDialog()
{
    CGnssReceiver* receiver = Receiver();
    SetButtonLayout(receiver != nullptr && receiver->IsGlonassEnabled() == 1 ? 3 : 1);
    UpdateGlonassButton();
    SetButton2(m_textClose);
    CXGDialog::OnInitDialog();
    SetupList();
    SetView(0);
    Refresh();
    SetTimer(1, 5000, nullptr);
    // Some makes switch their output for the plot; that may take a while.
    m_queries.Ask(kOpenQuery, [](CGnssReceiver& r) { return r.OnSkyPlotOpen(); });
    return TRUE;
}

void CGPSDlgSkyPlot::OnTimer(UINT_PTR id)
{
    Refresh();
    CXGDialog::OnTimer(id);
}

// The first button switches the view. The base OnOK is not called, so the dialog stays open.
void CGPSDlgSkyPlot::OnOK()
{
    SetView(m_view == 0 ? 1 : 0);
}

void CGPSDlgSkyPlot::OnCancel()
{
    // The receiver goes back to its normal output; the dialog does not wait.
    if (CGnssController* controller = GnssUiController())
        controller->QueueReceiverQuery([](CGnssReceiver& r) { return r.StartOutput(); }, nullptr);
    CXGDialog::OnCancel();
}

// Flips the state the receiver reports, then reads it again for the button text.
void CGPSDlgSkyPlot::OnToggleGlonass()
{
    CGnssReceiver* receiver = Receiver();
    if (receiver == nullptr)
        return;
    receiver->SetGlonass(receiver->IsGlonassOn() == 1 ? 0 : 1);
    UpdateGlonassButton();
}

// The text names what a press will do, so it is the opposite of the current state. Without a
// receiver it reads "Enable Glonass".
void CGPSDlgSkyPlot::UpdateGlonassButton()
{
    CGnssReceiver* receiver = Receiver();
    if (receiver != nullptr && receiver->IsGlonassOn() == 1)
        SetButton3(LoadStr(28818, "Disable Glonass"));
    else
        SetButton3(LoadStr(28819, "Enable Glonass"));
    if (GetSafeHwnd() != nullptr)
        RefreshButtons();
}

LRESULT CGPSDlgSkyPlot::OnQueryDone(WPARAM kind, LPARAM)
{
    m_queries.Answered(static_cast<int>(kind));
    return 0;
}

void CGPSDlgSkyPlot::SetView(int view)
{
    // Set first, because the UpdateWindow call below paints at once and OnPaint chooses by m_view.
    m_view = view;
    if (view == 0) {
        SetCaption(LoadStr(28814, "Satellite Plot"));
        SetButton1(LoadStr(28815, "View List"), 0);
        SetHelpTopic("GPS_Satellite_Plot.htm");
        if (m_grid.GetSafeHwnd() != nullptr)
            m_grid.ShowWindow(SW_HIDE);
    } else {
        SetCaption(LoadStr(28816, "Satellite List"));
        SetButton1(LoadStr(28817, "View Plot"), 0);
        SetHelpTopic("GPS_Satellite_List.htm");
        FillList();
        // The forced paint runs the layout in OnPaint, so the grid already has its place and
        // column widths when it is shown.
        RequestArrange();
        if (GetSafeHwnd() != nullptr) {
            Invalidate(TRUE);
            UpdateWindow();
        }
        if (m_grid.GetSafeHwnd() != nullptr)
            m_grid.ShowWindow(SW_SHOW);
    }
    if (GetSafeHwnd() != nullptr) {
        RefreshButtons();
        Invalidate(TRUE);
    }
}

// Does not wait for the query: what is shown is the record the controller holds now, and the
// answer to this query may only appear at the next tick. If there is no record to copy, the view
// is left as it is.
void CGPSDlgSkyPlot::Refresh()
{
    // The answer reaches the record through the receiver's threads; until
    // then the last satellites stay.
    m_queries.Ask(kSatelliteQuery, [](CGnssReceiver& r) { return r.QuerySatellites(); });
    CGnssController* controller = GnssUiController();
    if (controller == nullptr || controller->GetData(m_data) != 1)
        return;
    // Sorts the dialog's copy, so a satellite's row depends on its number and not on the order of
    // the receiver's report.
    m_data.GetSatList()->SortByPrn();
    if (m_view == 0) {
        if (GetSafeHwnd() != nullptr)
            Invalidate(TRUE);
    } else {
        FillList();
    }
}

void CGPSDlgSkyPlot::SetupList()
{
    if (!m_images)
        m_images = MakeSatelliteImages();
    m_grid.SetImageList(m_images.get());
    // Row 0 is the fixed header. It has to exist before it can be made fixed.
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetColumnCount(4);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(FALSE);
    m_grid.EnableSelection(FALSE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetFixedColumnSelection(FALSE);
    m_grid.SetItemText(0, 0, LoadStr(27005, "PRN"));
    m_grid.SetItemText(0, 1, LoadStr(27006, "AZM"));
    m_grid.SetItemText(0, 2, LoadStr(27007, "ELEV"));
    m_grid.SetItemText(0, 3, LoadStr(27008, "SNR"));
}

// Satellite i goes on row i + 1, below the header; with no satellites only the header remains.
void CGPSDlgSkyPlot::FillList()
{
    CGnssSatList& satellites = *m_data.GetSatList();
    m_grid.SetRowCount(satellites.GetCount() + 1);
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.ShowScrollBar(SB_VERT, TRUE);
    // Writes and redraws a cell only if its text or image differs, so a refresh without changes
    // does not flicker. A satellite that drops out of use keeps its number but changes from image
    // 13 to 12, and is redrawn. An image of -1 means no picture.
    auto cell = [this](int row, int col, const CString& text, int image) {
        if (m_grid.GetItemText(row, col) == text && m_grid.GetItemImage(row, col) == image)
            return;
        m_grid.SetItemText(row, col, text);
        m_grid.SetItemImage(row, col, image);
        if (m_grid.GetSafeHwnd() != nullptr)
            m_grid.RedrawCell(row, col);
    };
    for (int i = 0; i < satellites.GetCount(); ++i) {
        const CGnssSatellite& s = *satellites.GetAt(i);
        CString text;
        text.Format("%d", s.Prn);
        cell(i + 1, 0, text, s.Used == 1 ? ImageUsed : ImageUnused);
        // The degree sign stays the Windows-1252 byte until it is drawn.
        text.Format("%d\xB0", s.Azimuth);
        cell(i + 1, 1, text, -1);
        text.Format("%d\xB0", s.Elevation);
        cell(i + 1, 2, text, -1);
        text.Format("%.1lf", s.Snr);
        cell(i + 1, 3, text, -1);
    }
}

// The layout comes before any drawing because it sets m_plotRect, the area the plot shares with
// the grid.
void CGPSDlgSkyPlot::OnPaint()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (IsArrangeRequested()) {
        m_plotRect = PlaceGnssGrid(*this, m_grid, 1, false);
        m_grid.ShowScrollBar(SB_VERT, TRUE);
        m_grid.ExpandColumnsToFit(TRUE);
        m_rearrange = 0;
    }
    // Made in the list view too, where nothing is drawn: it validates the window, and without it
    // WM_PAINT would be sent again and again.
    CPaintDC dc(this);
    if (m_view == 0) {
        // Without a receiver the mask is 0 degrees, and its ring falls on the horizon circle.
        CGnssReceiver* receiver = Receiver();
        DrawPlot(&dc, m_plotRect, *m_data.GetSatList(),
            receiver != nullptr ? receiver->GetElevationMask() : 0, m_font);
    }
}

// A plot of 240 by 200 gives 0.4 * 200 = 80, which leaves 20 pixels above and below the circle for
// the letters.
int CGPSDlgSkyPlot::PlotRadius(const CRect& plot)
{
    const int width = plot.Width(), height = plot.Height();
    return static_cast<int>(0.4 * (height < width ? height : width));
}

// Linear in elevation: the zenith (90) is the centre, 0 is the horizon circle, and negative
// elevations lie outside it. With a radius of 80, elevation 30 gives 80 * 60 / 90 = 53 and
// elevation 60 gives 26. The multiplication comes first, as 60 / 90 in whole numbers would be 0.
int CGPSDlgSkyPlot::RingRadius(int radius, int elevation)
{
    // A garbled elevation from the receiver stays within twice the radius
    // (no elevation lies outside -90 to 90), so the product cannot overflow.
    return radius * (90 - std::clamp(elevation, -90, 90)) / 90;
}

// Azimuth runs clockwise from north, and the cosine term is negated because y grows downwards.
// With centre (120, 100), radius 80 and elevation 30, d is 53: azimuth 0 gives (120, 47) and
// azimuth 90 gives (173, 100).
CPoint CGPSDlgSkyPlot::SatellitePosition(CPoint centre, int radius, int azimuth, int elevation)
{
    const int d = RingRadius(radius, elevation);
    const double a = azimuth * kPi / 180.0;
    return CPoint(
        centre.x + static_cast<int>(std::sin(a) * d), centre.y + static_cast<int>(std::cos(a) * -d));
}

void CGPSDlgSkyPlot::DrawPlot(
    CDC* dc, const CRect& plot, const CGnssSatList& satellites, int elevationMask, CFont& font)
{
    const CPoint c = plot.CenterPoint();
    const int r = PlotRadius(plot);

    // Starts from the DC's current font, so the attributes not set below carry over.
    LOGFONT lf {};
    if (CFont* current = dc->GetCurrentFont())
        current->GetLogFont(&lf);
    strncpy(lf.lfFaceName, "Courier New", sizeof lf.lfFaceName - 1);
    lf.lfHeight = 14;
    lf.lfWeight = 400;
    // The caller's font object is used again at every paint, so the old font has to go before a
    // new one is created. If creation fails, the labels use the font already in the DC.
    font.DeleteObject();
    CFont* oldFont = font.CreateFontIndirect(&lf) ? dc->SelectObject(&font) : nullptr;

    CBrush white(RGB(255, 255, 255));
    CBrush black(RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&white);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
    // The filled disc is drawn first; with the hollow brush the inner rings and the mask ring
    // leave what is under them visible.
    dc->SelectStockObject(HOLLOW_BRUSH);
    for (int elevation : { 30, 60 }) {
        const int ring = RingRadius(r, elevation);
        dc->Ellipse(c.x - ring, c.y - ring, c.x + ring, c.y + ring);
    }
    dc->MoveTo(c);
    dc->LineTo(c.x - r, c.y);
    dc->MoveTo(c);
    dc->LineTo(c.x + r, c.y);
    dc->MoveTo(c);
    dc->LineTo(c.x, c.y - r);
    dc->MoveTo(c);
    dc->LineTo(c.x, c.y + r);
    // The one-pixel box is only an anchor: with DT_NOCLIP the text may run past it, and `align`
    // says on which side of the point it stands. DT_BOTTOM and DT_VCENTER work only together with
    // DT_SINGLELINE.
    auto label = [dc](const char* text, int x, int y, UINT align) {
        CRect box(x, y, x + 1, y + 1);
        dc->DrawText(text, -1, &box, align | DT_SINGLELINE | DT_NOCLIP);
    };
    label("N", c.x, c.y - r, DT_CENTER | DT_BOTTOM);
    label("S", c.x, c.y + r, DT_CENTER | DT_TOP);
    label("E", c.x + r + 2, c.y, DT_LEFT | DT_VCENTER);
    label("W", c.x - r - 2, c.y, DT_RIGHT | DT_VCENTER);

    // A dotted pen has to be one pixel wide, and the transparent background mode leaves its gaps
    // unfilled.
    CPen mask(PS_DOT, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&mask);
    const int maskRing = RingRadius(r, elevationMask);
    dc->Ellipse(c.x - maskRing, c.y - maskRing, c.x + maskRing, c.y + maskRing);
    dc->SelectObject(oldPen);

    // Drawn last, so the marks lie over the rings and axes. Each is 8 pixels across with its
    // number to the upper right; one not in use is white inside the outline of the restored pen.
    for (int i = 0; i < satellites.GetCount(); ++i) {
        const CGnssSatellite& s = *satellites.GetAt(i);
        const CPoint p = SatellitePosition(c, r, s.Azimuth, s.Elevation);
        dc->SelectObject(s.Used == 1 ? &black : &white);
        dc->Ellipse(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
        CString number;
        number.Format("%d", s.Prn);
        label(number, p.x + 4, p.y - 4, DT_LEFT | DT_BOTTOM);
    }
    dc->SetBkMode(oldMode);
    // Puts the original brush back before the local ones are destroyed, as GDI does not delete an
    // object that is still selected. The font is taken out for the same reason: the next call
    // deletes it.
    dc->SelectObject(oldBrush);
    if (oldFont != nullptr)
        dc->SelectObject(oldFont);
}
