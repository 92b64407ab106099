// The instrument's menus: the profile editor that the instrument selection
// opens, the settings menu behind the tool bar's settings button and the
// EDM mode choice; with them the tolerance check of repeated observations.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCUpdateLock.h"
#include "measure/CInstrumentSelectDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "totalstation/CT2CfgEDMDlg.h"
#include "totalstation/CT2CfgMiscDlg.h"
#include "totalstation/CT2CfgModelDlg.h"
#include "totalstation/CT2CfgSearchDlg.h"
#include "totalstation/CT2CfgToleranceDlg.h"
#include "totalstation/CT2JoystickDlg.h"
#include "totalstation/CT2LevelDlg.h"
#include "totalstation/CT2SetAngleDlg.h"

#include <cmath>

namespace {

// The caller's indexes of the settings menu's entries.
enum : int {
    // The numbers only have to be unique: each is handed to AddEntry and comes back from
    // GetPickedIndex, so the menu may show its entries in another order than this one. Every
    // on/off pair has two numbers, which lets one handler tell from the pick which state was asked
    // for.
    kRotate = 0,
    kAtrOff = 1,
    kAtrOn = 2,
    kDisconnect = 3,
    kSearch = 5,
    kLaserOff = 6,
    kLaserOn = 7,
    kGuideLightOff = 8,
    kGuideLightOn = 9,
    kJoystick = 10,
    kAutoCenterOff = 11,
    kAutoCenterOn = 12,
    kInformation = 13,
    kLevel = 14,
    kEdm = 15,
    kTolerance = 16,
    kMiscellaneous = 17,
};

// The profile's pages write into the current profile; the list and the
// settings file (written private, since profiles hold Bluetooth PINs)
// follow after each page.
void KeepProfile(CT2Instrument& instrument)
{
    // The list has to take over the current profile before the settings are saved, or the file
    // would be written with the profile's earlier values.
    instrument.StoreCurrentProfile();
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}

} // namespace

// Shows the menu again after each page, so several pages can be edited in one visit; any menu
// result other than Picked leaves the loop.
void CT2Instrument::EditProfile()
{
    for (;;) {
        CMenuDlg menu;
        menu.SetCaption(LoadStr(65001, "Total Station Profile"));
        menu.SetHelpTopic("Total_Station_Configuration.htm");
        menu.SetButton2(LoadStr(26296, "Close"), 0);
        menu.AddEntry(LoadStr(65003, "Model and Communication"), 0, 0);
        menu.AddEntry(LoadStr(65004, "EDM Settings"), 1, 0);
        menu.AddEntry(LoadStr(65005, "Tolerance Settings"), 2, 0);
        menu.AddEntry(LoadStr(65006, "Search Settings"), 3, 0);
        if (menu.Run(0) != CMenuDlg::Picked)
            break;
        switch (menu.GetPickedIndex()) {
        case 0: {
            CT2CfgModelDlg page;
            page.DoModal();
            break;
        }
        case 1: {
            CT2CfgEDMDlg page;
            page.DoModal();
            break;
        }
        case 2: {
            CT2CfgToleranceDlg page;
            page.DoModal();
            break;
        }
        case 3: {
            CT2CfgSearchDlg page;
            page.DoModal();
            break;
        }
        default:
            break;
        }
        // The result of DoModal is not looked at, so the profile is stored and saved however the
        // page was closed.
        KeepProfile(*this);
    }
    // The list also gets the current profile when no page was opened; this last step does not
    // write the settings file.
    StoreCurrentProfile();
}

// Lines up the values behind the colons by padding each line to the rightmost colon. With "Model:
// X" (colon at 5) and "Serial number: 7" (colon at 13), eight blanks go in after the first colon,
// and both values start at the same column of a fixed-pitch font.
CString CT2Instrument::JoinInstrumentInfo(const CString texts[5])
{
    CString lines[5];
    int column = 0;
    // Works on copies, so the caller's texts stay as they are. Find gives -1 for a line without a
    // colon, which std::max ignores, so such lines do not affect the column.
    for (int i = 0; i < 5; ++i) {
        lines[i] = texts[i];
        if (!lines[i].IsEmpty())
            column = std::max(column, lines[i].Find(':'));
    }
    if (column > 0)
        for (CString& line : lines) {
            // Lines that are empty or have no colon yield -1 and are left alone, as is the line
            // that already has the rightmost colon.
            const int colon = line.IsEmpty() ? -1 : line.Find(':');
            if (colon >= 0 && colon < column)
                line.Insert(colon + 1, CString(' ', column - colon));
        }
    // Empty texts are dropped, and the line break goes only between kept lines, so the result
    // neither starts nor ends with a blank line.
    CString joined;
    for (const CString& line : lines) {
        if (line.IsEmpty())
            continue;
        if (!joined.IsEmpty())
            joined += "\r\n";
        joined += line;
    }
    return joined;
}

void CT2Instrument::ShowSettingsMenu()
{
    // Only 0 leads to the instrument selection. Any other state goes on to the menu, but the
    // entries that need a working link ask for exactly 1, so a state that is neither 0 nor 1
    // offers nothing but the disconnect entry.
    if (IsConnected() == 0) {
        Disconnect();
        CInstrumentSelectDlg select;
        select.DoModal();
        return;
    }
    CMenuDlg menu;
    menu.SetCaption(LoadStr(25677, "Instrument Settings"));
    menu.SetHelpTopic("Instrument_Settings.htm");
    menu.SetTwoColumns(1);
    const bool connected = IsConnected() == 1;
    // The switchable features show one entry each, naming the change that would be made: while the
    // guide light is on, only the entry to set it off is added.
    if (connected && HasGuideLight())
        IsGuideLightOn() == 1 ? menu.AddEntry(LoadStr(25678, "Set Guide Light Off"), kGuideLightOff, 445)
                              : menu.AddEntry(LoadStr(25679, "Set Guide Light On"), kGuideLightOn, 445);
    if (connected && HasLaserPointer())
        IsLaserPointerOn() == 1 ? menu.AddEntry(LoadStr(25680, "Set Laser Pointer Off"), kLaserOff, 453)
                                : menu.AddEntry(LoadStr(25682, "Set Laser Pointer On"), kLaserOn, 453);
    if (connected && HasAtr())
        IsAtrOn() == 1 ? menu.AddEntry(LoadStr(25684, "Set ATR Off"), kAtrOff, 447)
                       : menu.AddEntry(LoadStr(25685, "Set ATR On"), kAtrOn, 447);
    if (connected && CanTrack())
        GetMapAutoCenter() == 1 ? menu.AddEntry(LoadStr(25686, "Map Auto Center Off"), kAutoCenterOff, 402)
                                : menu.AddEntry(LoadStr(25688, "Map Auto Center On"), kAutoCenterOn, 402);
    if (connected && HasTiltRead())
        menu.AddEntry(LoadStr(25689, "Level Instrument"), kLevel, 2858);
    if (connected && CanTurn())
        menu.AddEntry(LoadStr(25687, "Rotate Instrument"), kRotate, 2996);
    if (connected && IsMotorized())
        menu.AddEntry(LoadStr(25690, "Joystick"), kJoystick, 446);
    if (connected && HasInstrumentInfo())
        menu.AddEntry(LoadStr(25691, "Instrument Information"), kInformation, 2741);
    if (connected) {
        menu.AddEntry(LoadStr(25681, "EDM Settings"), kEdm, 2999);
        menu.AddEntry(LoadStr(25693, "Tolerance Settings"), kTolerance, 3000);
    }
    if (connected && CanSearch())
        menu.AddEntry(LoadStr(25692, "Search Settings"), kSearch, 2995);
    // The miscellaneous page is offered for this one model code only.
    if (connected && GetModelCode() == 0x4000001)
        menu.AddEntry(LoadStr(25683, "Miscellaneous Settings"), kMiscellaneous, 2994);
    menu.AddEntry(LoadStr(25694, "Instrument Disconnect"), kDisconnect, 2997);
    if (menu.Run(0) != CMenuDlg::Picked)
        return;

    switch (menu.GetPickedIndex()) {
    case kRotate: {
        // The lock is local to the case block, so it is held for as long as the dialog is open and
        // released when the block ends. The other cases that open a window do the same.
        CNDCUpdateLock hold;
        CT2SetAngleDlg dialog;
        dialog.DoModal();
        break;
    }
    case kAtrOff:
    case kAtrOn:
        // Both entries end here; the picked number decides between 1 and 0.
        SetAtr(menu.GetPickedIndex() == kAtrOn ? 1 : 0);
        break;
    case kDisconnect:
        Disconnect();
        break;
    case kSearch: {
        CNDCUpdateLock hold;
        CT2CfgSearchDlg page;
        page.DoModal();
        // The page has changed the current profile, so it is stored and saved here just as in
        // EditProfile.
        KeepProfile(*this);
        break;
    }
    case kLaserOff:
    case kLaserOn:
        SetLaserPointer(menu.GetPickedIndex() == kLaserOn ? 1 : 0);
        break;
    case kGuideLightOff:
    case kGuideLightOn:
        SetGuideLight(menu.GetPickedIndex() == kGuideLightOn ? 1 : 0);
        break;
    case kJoystick: {
        CNDCUpdateLock hold;
        CT2JoystickDlg dialog;
        dialog.DoModal();
        break;
    }
    case kAutoCenterOff:
    case kAutoCenterOn:
        SetMapAutoCenter(menu.GetPickedIndex() == kAutoCenterOn ? 1 : 0);
        break;
    case kInformation: {
        CNDCUpdateLock hold;
        // The five texts are filled through the pointers; those left empty drop out when they are
        // joined.
        CString texts[5];
        ReadInstrumentInfo(&texts[0], &texts[1], &texts[2], &texts[3], &texts[4]);
        CReportViewerDlg viewer;
        viewer.Run(LoadStr(25691, "Instrument Information"), JoinInstrumentInfo(texts));
        break;
    }
    case kLevel: {
        CNDCUpdateLock hold;
        CT2LevelDlg level(AfxGetMainWnd());
        // The instrument holds a pointer to this local dialog while it is open. The pointer must
        // be cleared before the block ends, or it would outlive the dialog.
        SetLevelDialog(&level);
        level.DoModal();
        SetLevelDialog(nullptr);
        break;
    }
    case kEdm: {
        CNDCUpdateLock hold;
        CT2CfgEDMDlg page;
        page.DoModal();
        KeepProfile(*this);
        break;
    }
    case kTolerance: {
        CNDCUpdateLock hold;
        CT2CfgToleranceDlg page;
        page.DoModal();
        KeepProfile(*this);
        break;
    }
    case kMiscellaneous: {
        CNDCUpdateLock hold;
        // The dialog object is made at the first use and kept in the member, so later openings
        // show the same object again.
        if (!m_miscSettingsDialog)
            m_miscSettingsDialog = std::make_unique<CT2CfgMiscDlg>();
        m_miscSettingsDialog->DoModal();
        break;
    }
    default:
        break;
    }
}

// Takes deviations of either sign and returns 1 when all are within tolerance or the user agrees
// to save anyway, else 0. A deviation equal to its tolerance passes: with a tolerance of 5, -5 is
// accepted and -7 is reported. All excesses are gathered into one question.
int CT2Instrument::CheckTolerance(const CString& caption, double horizontal, double vertical, double distance)
{
    const T2Profile& p = m_currentProfile;
    CString message;
    CString line;
    if (std::fabs(horizontal) > p.ToleranceHorzAngle) {
        // The loaded text ends after the number with its bracket still open; the next line adds
        // the seconds sign and closes it, giving for instance (5").
        line.Format(LoadFormatStr(64907, "Horizontal angle exceeds tolerance (%.0f"), p.ToleranceHorzAngle);
        message += line + "\").\n";
    }
    if (std::fabs(vertical) > p.ToleranceVertAngle) {
        line.Format(LoadFormatStr(64908, "Vertical angle exceeds tolerance (%.0f"), p.ToleranceVertAngle);
        message += line + "\").\n";
    }
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    // The profile keeps the distance tolerance in metres. It is converted to the length unit in
    // use before the comparison, so the distance passed in must be in that unit too, or in metres
    // when there are no unit settings.
    const int unit = units != nullptr ? units->GetLengthUnit(0) : CUnitsSettings::kUnitMetre;
    const double tolerance
        = units != nullptr ? units->ConvertDistance(p.ToleranceDistance, CUnitsSettings::kUnitMetre, unit)
                           : p.ToleranceDistance;
    if (std::fabs(distance) > tolerance) {
        const CString shown = units != nullptr
            ? units->FormatDistance(tolerance, 0, unit, unit, -1)
            : CString();
        line.Format(LoadFormatStr(64909, "Distance exceeds tolerance (%s).\n"), static_cast<const char*>(shown));
        message += line;
    }
    // Nothing was exceeded, so the user is not asked.
    if (message.IsEmpty())
        return 1;
    message += LoadStr(65511, "\nContinue with saving point?");
    CMessageDlg box(caption);
    return box.AskYesNo(message) == 1 ? 1 : 0;
}

// Offers the model's EDM modes of the allowed kinds, marks the current one by a different last
// argument to AddEntry, and selects the picked mode. Leaving the menu without a pick changes
// nothing.
void CT2Instrument::ChooseEdmMode(int allowPrism, int allowReflectorless)
{
    CMenuDlg menu;
    menu.SetCaption(LoadStr(65420, "Select EDM Mode"));
    const int current = GetCurrentEdmMode();
    for (int mode = 0; mode < 10; ++mode) {
        const CString name = GetEdmModeName(mode);
        // The list ends at the first mode the model does not have.
        if (name.IsEmpty())
            break;
        const int reflectorless = IsReflectorlessMode(mode);
        // The entry carries the mode number, not its place in the menu, so modes that are filtered
        // out do not shift the choice. If only modes 1 and 3 are shown, picking the second gives
        // 3.
        if ((reflectorless == 1 && allowReflectorless == 1) || (reflectorless == 0 && allowPrism == 1))
            menu.AddEntry(name, mode, mode == current ? 594 : 561);
    }
    if (menu.Run(0) != CMenuDlg::Picked)
        return;
    // The wait cursor stays until the method returns, so it covers both the mode change and the
    // saving of the settings.
    CWaitCursor wait;
    SelectEdmMode(menu.GetPickedIndex());
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}
