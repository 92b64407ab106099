// The profile store's menus and the runners of the profile dialogs.
#include "gnssui/CGnssProfileStore.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGPSDlgAntennaHeight.h"
#include "gnssui/CGPSDlgAutoRecord.h"
#include "gnssui/CGPSDlgLinkConfig.h"
#include "gnssui/CGPSDlgModelComm.h"
#include "gnssui/CGPSDlgRefTolerance.h"
#include "gnssui/CGPSDlgTolerance.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MenuDlg.h"

namespace {

// Menu entry ids. The three tolerance ids run without a gap, since ShowProfileMenu adds the set
// number 0 to 2 to the first one and subtracts it again from the pick: id 3 opens set 2.
enum : int {
    kEntryModelComm = 0,
    kEntryTolerance1 = 1,
    kEntryTolerance3 = 3,
    kEntryActiveTolerance = 4,
    kEntryRefTolerance = 5,
    kEntryAntenna = 6,
    kEntryAutoRecord = 7,
    kEntryModem = 8,
};

// The icon of an active tolerance set in the menu, and of the others.
constexpr int kIconActive = 594;
constexpr int kIconInactive = 561;

// A demo profile counts as a rover here, so its menu offers the tolerance sets and auto recording
// too.
bool IsRoverKind(int kind)
{
    return kind == kGnssRover || kind == kGnssDemo;
}

} // namespace

// The fit comes before the save, so the file receives values already matched to the model. Without
// an application object only the fit takes place.
void CGnssProfileStore::FinishEdit()
{
    ValidateAgainstModel();
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}

void CGnssProfileStore::SaveAsSent()
{
    // A store that holds no profile of the settings file (none was read)
    // has no entry there to keep in step; writing would first make the
    // sample profiles and take another profile as the current one.
    if (GetProfileCount() == 0)
        return;
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}

// Does nothing without a connected receiver. The call carries no mask value, so the profile must
// hold the new tolerance before it is made.
void CGnssProfileStore::ApplyElevationMask()
{
    if (CGnssReceiver* receiver = GnssUiConnectedReceiver())
        receiver->ApplyElevationMask();
}

void CGnssProfileStore::ShowProfileMenu()
{
    // Each round builds the menu afresh from the profile, because an edit may have changed a
    // tolerance name or the active set. Leaving the menu without a pick is the one way out of the
    // loop.
    for (;;) {
        ValidateAgainstModel();
        const GnssProfile& p = m_current.Profile;
        CGnssController* controller = GnssUiController();
        const bool connected = controller != nullptr && controller->IsConnected() != 0;
        CKestrelwickApp* app = GetApp();

        CMenuDlg menu;
        menu.SetCaption(LoadStr(26514, "GPS Profile"));
        menu.SetHelpTopic(p.GNSSMode == kGnssReference ? "gps_configuration_reference_.htm"
                                                       : "gps_configuration_rover_.htm");
        // Model and port settings are offered only while no receiver is connected, and not for a
        // demo profile.
        if (p.GNSSMode != kGnssDemo && !connected)
            menu.AddEntry(LoadStr(26515, "Model and Communication"), kEntryModelComm, 0);
        if (IsRoverKind(p.GNSSMode)) {
            for (int set = 0; set < 3; ++set)
                menu.AddEntry(LoadStr(26516, "Tolerance Setting:") + "\n[" + p.Tolerances[set].Desc + "]",
                    kEntryTolerance1 + set, 0);
            CString active;
            // A set number outside 0 to 2 would index past the three sets. The menu then names set
            // 0 and leaves the stored number as it is.
            const int index = p.Tolerance >= 0 && p.Tolerance <= 2 ? p.Tolerance : 0;
            active.Format(LoadFormatStr(26513, "Active Tolerance:\n[%s]"), p.Tolerances[index].Desc);
            menu.AddEntry(active, kEntryActiveTolerance, 0);
        }
        if (p.GNSSMode == kGnssReference)
            menu.AddEntry(LoadStr(26524, "Tolerance"), kEntryRefTolerance, 0);
        menu.AddEntry(LoadStr(26519, "Antenna Height"), kEntryAntenna, 0);
        if (IsRoverKind(p.GNSSMode))
            menu.AddEntry(LoadStr(26517, "Auto Recording"), kEntryAutoRecord, 0);
        if (app != nullptr && app->GetViewDebug() == 1)
            menu.AddEntry("Modem (Debug Only)", kEntryModem, 0);
        if (menu.Run(0) != CMenuDlg::Picked)
            return;

        const int picked = menu.GetPickedIndex();
        if (picked == kEntryModelComm) {
            EditModelComm();
        } else if (picked >= kEntryTolerance1 && picked <= kEntryTolerance3) {
            if (app != nullptr && app->RequireAdministrator(1) != 0)
                EditTolerance(picked - kEntryTolerance1);
        } else if (picked == kEntryActiveTolerance) {
            SelectActiveTolerance();
        } else if (picked == kEntryRefTolerance) {
            if (app != nullptr && app->RequireAdministrator(1) != 0)
                EditRefTolerance();
        } else if (picked == kEntryAntenna) {
            EditAntennaHeight(0);
        } else if (picked == kEntryAutoRecord) {
            EditAutoRecord();
        } else if (picked == kEntryModem) {
            EditLinkConfig();
        }
        // Runs after a pick even if the administrator check turned it down. SelectActiveTolerance
        // saves without fitting, so for that pick the fit happens here.
        FinishEdit();
    }
}

void CGnssProfileStore::SelectActiveTolerance()
{
    GnssProfile& p = m_current.Profile;
    CMenuDlg menu;
    menu.SetCaption(LoadStr(26528, "Select Tolerance"));
    menu.SetHelpTopic("Tolerance_Modes.htm");
    // The entry ids are the set indices themselves, so the pick can be stored directly once its
    // range is checked.
    for (int set = 0; set < 3; ++set)
        menu.AddEntry(p.Tolerances[set].Desc, set, set == p.Tolerance ? kIconActive : kIconInactive);
    if (menu.Run(0) != CMenuDlg::Picked)
        return;
    const int picked = menu.GetPickedIndex();
    if (picked < 0 || picked > 2)
        return;
    p.Tolerance = picked;
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
    ApplyElevationMask();
}

void CGnssProfileStore::EditModelComm()
{
    {
        // The inner block destroys the dialog before FinishEdit, so the profile is fitted and
        // saved with no dialog object left. The other runners keep the same order.
        CGPSDlgModelComm dialog;
        dialog.DoModal();
    }
    FinishEdit();
}

void CGnssProfileStore::EditAntennaHeight(int locked)
{
    {
        CGPSDlgAntennaHeight dialog;
        dialog.DoModal(locked);
    }
    FinishEdit();
}

void CGnssProfileStore::EditLinkConfig()
{
    // Fitted before the dialog as well as after it, so that it opens on a profile agreeing with
    // its model even when the caller is not ShowProfileMenu, which fits the profile in each round.
    ValidateAgainstModel();
    {
        CGPSDlgLinkConfig dialog;
        dialog.DoModal();
    }
    FinishEdit();
}

// `index` counts the sets from 0. The mask goes out last, after the profile has been fitted, and
// whether or not the edited set is the active one.
void CGnssProfileStore::EditTolerance(int index)
{
    {
        CGPSDlgTolerance dialog;
        dialog.EditTolerance(index);
    }
    FinishEdit();
    ApplyElevationMask();
}

void CGnssProfileStore::EditRefTolerance()
{
    {
        CGPSDlgRefTolerance dialog;
        dialog.DoModal();
    }
    FinishEdit();
}

void CGnssProfileStore::EditAutoRecord()
{
    {
        CGPSDlgAutoRecord dialog;
        dialog.DoModal();
    }
    FinishEdit();
}
