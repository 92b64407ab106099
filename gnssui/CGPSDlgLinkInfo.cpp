/*
 * Shows the state of the correction link as a grid of labels and values, with rows that depend on
 * the correction mode and the receiver. OnInitDialog chooses the buttons and starts a timer.
 * UpdateValues asks the receiver for its reference, fetches the current data and, on the first
 * fill, has CreateRows build the rows. m_rowValues links the two halves: it records which value
 * each grid row stands for, and ValueText turns that into text on each update.
 */
#include "gnssui/CGPSDlgLinkInfo.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGPSDlgNTRIP.h"
#include "gnssui/CGnssProfileStore.h"

#include <cstring>

namespace {

DialogTemplate MakeLinkInfoTemplate()
{
    return GnssGridDialogTemplate(CGPSDlgLinkInfo::IDD, 211, 205);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLinkInfoTemplate);

// The receiver query of this dialog.
constexpr int kReferenceQuery = 0;

// Correction modes.
constexpr int kModeOther = 2, kModeRadio = 4, kModeMobile = 8, kModeOmnistar = 32, kModeCdgps = 256;
// A value of MobileMode, not a correction mode, although it equals kModeMobile.
constexpr int kMobileNtrip = 8;
// A bit of OmniStarMode, so it is tested with & and may be set along with others: a mode of 6
// contains it, a mode of 3 does not.
constexpr int kOmnistarHp = 4;

// Pads month and day to two digits, so month 3 prints as 03.
CString DateText(const CGnssTime& t)
{
    CString text;
    text.Format("%d-%02d-%02d", t.Year, t.Month, t.Day);
    return text;
}

CString Number(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CGPSDlgLinkInfo, CGnssInfoGridDlg)

CGPSDlgLinkInfo::CGPSDlgLinkInfo(CWnd* parent)
    : CGnssInfoGridDlg(IDD, parent)
    , m_controller(GnssUiController())
{
}

CGPSDlgLinkInfo::~CGPSDlgLinkInfo() = default;

void CGPSDlgLinkInfo::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

BOOL CGPSDlgLinkInfo::OnInitDialog()
{
    SetCaption(LoadStr(26732, "Link Information"));
    SetHelpTopic("GPS_Correction_Information.htm");
    CGnssProfileStore* store = GnssUiProfileStore();
    // Stays null without a store; the dialog then opens with the layout that has no sourcetable
    // button.
    const GnssProfile* profile = store != nullptr ? &store->GetProfile() : nullptr;
    if (profile != nullptr && profile->CorrectionMode == kModeMobile && profile->MobileMode == kMobileNtrip) {
        SetButtonLayout(1);
        SetButton1("NTRIP Sourcetable", 0);
    } else {
        SetButtonLayout(2);
    }
    SetButton2(m_textClose, IconCancel);
    RequestArrange();
    CXGDialog::OnInitDialog();
    // The timer starts at 250 ms; after a visit to the sourcetable OnOK restarts it at 1000 ms.
    SetTimer(1, 250, nullptr);
    return TRUE;
}

// Serves the "NTRIP Sourcetable" button and leaves this dialog open. The timer is stopped because
// a modal dialog runs its own message loop, which would go on delivering timer messages to this
// window. The inner block destroys the sourcetable dialog before the timer starts again.
void CGPSDlgLinkInfo::OnOK()
{
    KillTimer(1);
    {
        CGPSDlgNTRIP sourcetable(nullptr);
        sourcetable.DoModal();
    }
    SetTimer(1, 1000, nullptr);
}

void CGPSDlgLinkInfo::OnCancel()
{
    KillTimer(1);
    CXGDialog::OnCancel();
}

// Each pass sends the question first and then shows the data at hand, so an answer may appear only
// in a later pass. Until the controller delivers data with UpdateKind 1 the grid is left
// untouched.
void CGPSDlgLinkInfo::UpdateValues()
{
    // The answer reaches the record through the receiver's threads; a
    // receiver still busy with the last question is not asked again.
    m_queries.Ask(kReferenceQuery, [](CGnssReceiver& receiver) { return receiver.QueryReference(); });
    if (m_controller == nullptr || m_controller->GetData(m_data) != 1 || m_data.UpdateKind != 1)
        return;
    // Rows are built only now, not in OnInitDialog, so their choice can rest on a receiver that
    // has already delivered data. Later passes rewrite the texts only.
    if (m_firstFill == 1) {
        CreateRows();
        m_grid.SetColumnWidth(0, 120);
        m_grid.SetColumnWidth(1, 5);
        ExpandLastGnssColumn(m_grid);
        if (m_grid.GetSafeHwnd() != nullptr)
            m_grid.Invalidate();
        m_firstFill = 0;
    }
    // The index into m_rowValues is also the grid row. Headings have no value and are skipped.
    for (size_t row = 0; row < m_rowValues.size(); ++row)
        if (m_rowValues[row] != Heading)
            SetGnssCellText(m_grid, static_cast<int>(row), 1, ValueText(m_rowValues[row]));
}

// Adds the grid row and its entry in m_rowValues together. Both must grow in step, so a row
// inserted any other way would shift the values below it.
void CGPSDlgLinkInfo::AddRow(const CString& label, int value)
{
    const int row = m_grid.InsertRow(label);
    m_rowValues.push_back(value);
    if (value == Heading) {
        m_grid.SetItemBkColour(row, 0, m_grid.GetFixedBkColor());
        m_grid.SetItemBkColour(row, 1, m_grid.GetFixedBkColor());
    }
}

// Chooses the rows by correction mode; modes outside the two groups get none. It uses m_controller
// unchecked and relies on UpdateValues having tested it.
void CGPSDlgLinkInfo::CreateRows()
{
    SetupGnssInfoGrid(m_grid);
    m_rowValues.clear();
    CGnssProfileStore* store = GnssUiProfileStore();
    if (store == nullptr)
        return;
    const GnssCurrentProfile& current = *store->GetCurrentProfile();
    const int mode = current.Profile.CorrectionMode;
    if (mode == kModeOther || mode == kModeRadio || mode == kModeMobile) {
        CGnssReceiver* receiver = m_controller->GetReceiver();
        // Each bit enables a row or a block. A mask of 67 (64 + 2 + 1) gives Data Format and Data
        // Count, then the Reference heading with latitude, longitude and height. Without a
        // receiver the mask is 0 and only the first heading remains.
        const int mask = receiver != nullptr ? receiver->GetLinkInfoMask() : 0;
        AddRow(LoadStr(26734, "Information"), Heading);
        if (mask & 1)
            AddRow(LoadStr(26735, "Data Format"), DataFormat);
        if (mask & 2)
            AddRow(LoadStr(26736, "Data Count"), DataCount);
        if (mask & 4)
            AddRow(LoadStr(26737, "Data Age"), DataAge);
        if (mask & 8)
            AddRow(LoadStr(26738, "Data Quality"), DataQuality);
        if (mask & 16)
            AddRow(LoadStr(26739, "Status"), LinkStatus);
        if (mask & (32 | 64))
            AddRow(LoadStr(26740, "Reference"), Heading);
        if (mask & 32)
            AddRow(LoadStr(26741, "Identification"), ReferenceId);
        if (mask & 64) {
            AddRow(LoadStr(26742, "Latitude"), ReferenceLatitude);
            AddRow(LoadStr(26743, "Longitude"), ReferenceLongitude);
            AddRow(LoadStr(26744, "Ellipsoidal Hgt"), ReferenceHeight);
        }
    } else if (mode == kModeOmnistar || mode == kModeCdgps) {
        // Kept as a member because ValueText needs it later to choose the format of the signal
        // level; label and unit therefore agree.
        m_oem5 = strcmp(current.Model.Make, "Novatel_OEM5") == 0 ? 1 : 0;
        const bool omnistar = mode == kModeOmnistar;
        const bool hp = omnistar && (current.Profile.OmniStarMode & kOmnistarHp) != 0;
        AddRow(LoadStr(26756, "Frequency Set"), FrequencySet);
        AddRow(LoadStr(26757, "Frequency Measured"), FrequencyMeasured);
        AddRow(LoadStr(26758, "Data Rate"), DataRate);
        AddRow(m_oem5 ? LoadStr(26759, "Carrier to Noise") : LoadStr(26755, "Signal Strength"), SignalLevel);
        AddRow(LoadStr(26761, "Status"), TrackingStatus);
        if (m_oem5)
            AddRow(LoadStr(26760, "Lock Time"), LockTime);
        AddRow(LoadStr(26762, "Service"), Service);
        if (omnistar) {
            AddRow(LoadStr(26764, "Serial Number"), SerialNumber);
            AddRow(LoadStr(26765, "VBS Subscription"), VbsSubscription);
            AddRow(LoadStr(26766, "VBS Expire Date"), VbsExpiry);
        }
        if (hp) {
            AddRow(LoadStr(26767, "HP Subscription"), HpSubscription);
            AddRow(LoadStr(26768, "HP Expire Date"), HpExpiry);
            AddRow(LoadStr(26769, "HP Status"), HpStatus);
            AddRow(LoadStr(26770, "HP Solution"), HpSolution);
            AddRow(LoadStr(26771, "HP Process Bytes"), HpProcessBytes);
            for (int k = 0; k < 6; ++k) {
                CString label;
                label.Format(LoadFormatStr(26772, "HP Station %d").c_str(), k + 1);
                // The six station values are consecutive. k = 2 is labelled "HP Station 3" and
                // stored as HpStation1 + 2, from which ValueText gets back index 2.
                AddRow(label, HpStation1 + k);
            }
            AddRow(LoadStr(26773, "Standard"), Heading);
            AddRow(LoadStr(26774, "Status"), VbsStatus);
            AddRow(LoadStr(26775, "Process Bytes"), ProcessBytes);
            AddRow(LoadStr(26776, "Good Data"), GoodData);
            AddRow(LoadStr(26777, "Bad Data"), BadData);
        }
    }
}

// Returns the text for one row from the data UpdateValues fetched last. An unknown value gives an
// empty text.
CString CGPSDlgLinkInfo::ValueText(int value)
{
    const CGnssLink& link = *m_data.GetLink();
    const CGnssLband& lband = *m_data.GetLband();
    // All three have to be 0 to count as no reference. A station on the equator, with latitude 0
    // but another longitude, is still shown.
    const bool noReference
        = link.ReferenceLatitude == 0 && link.ReferenceLongitude == 0 && link.ReferenceHeight == 0;
    CString text;
    switch (value) {
    case DataFormat:
        return link.DataFormat;
    case DataCount:
        return Number(link.DataCount);
    case DataAge:
        text.Format(LoadFormatStr(26747, "%.1f sec").c_str(), link.DataAge);
        return text;
    case DataQuality:
        text.Format("%d%%", link.DataQuality);
        return text;
    case LinkStatus:
        return link.LinkStatus;
    case ReferenceId:
        return link.ReferenceId;
    case ReferenceLatitude:
        return noReference ? CString() : GnssFormatLatitude(link.ReferenceLatitude);
    case ReferenceLongitude:
        return noReference ? CString() : GnssFormatLongitude(link.ReferenceLongitude);
    case ReferenceHeight:
        return noReference ? CString() : GnssFormatMetres(link.ReferenceHeight, true);
    case FrequencySet:
        // Converts Hz to MHz with a floating-point divisor, which keeps the fraction: 1535137500
        // becomes 1535.137500 MHz.
        text.Format(LoadFormatStr(26778, "%.6f MHz").c_str(), lband.FrequencySet / 1000000.0);
        return text;
    case FrequencyMeasured:
        text.Format(LoadFormatStr(26779, "%.6f MHz").c_str(), lband.FrequencyMeasured / 1000000.0);
        return text;
    case DataRate:
        text.Format(LoadFormatStr(26780, "%d Baud").c_str(), lband.DataRate);
        return text;
    case SignalLevel:
        if (m_oem5)
            text.Format(LoadFormatStr(26781, "%.2f dB-Hz").c_str(), lband.SignalLevel);
        else
            text.Format("%.0f", lband.SignalLevel);
        return text;
    case TrackingStatus:
        return lband.TrackingStatus;
    case LockTime:
        text.Format(LoadFormatStr(26782, "%.0f s").c_str(), lband.LockTime);
        return text;
    case Service:
        return lband.Service;
    case SerialNumber:
        return lband.SerialNumber;
    case VbsSubscription:
        return lband.VbsSubscription;
    case VbsExpiry:
        return DateText(lband.VbsExpiry);
    case HpSubscription:
        return lband.HpSubscription;
    case HpExpiry:
        return DateText(lband.HpExpiry);
    case HpStatus:
        return lband.HpStatus;
    case HpSolution:
        return lband.HpSolution;
    case HpProcessBytes:
        return Number(lband.HpProcessBytes);
    case VbsStatus:
        return lband.VbsStatus;
    case ProcessBytes:
        return Number(lband.ProcessBytes);
    case GoodData:
        return Number(lband.GoodData);
    case BadData:
        return Number(lband.BadData);
    default:
        // The bound of 6 matches the loop in CreateRows and keeps the index within 0 to 5. Station
        // number 0 means an unused place and leaves the cell blank.
        if (value >= HpStation1 && value < HpStation1 + 6) {
            const int station = lband.HpStations[value - HpStation1];
            return station != 0 ? Number(station) : CString();
        }
        return CString();
    }
}
