#include "gnssui/GnssReferenceSupport.h"

#include "coordsys/CCoordSysConverter.h"
#include "foundation/UnitsSettings.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cmath>

double GnssDistanceFromReceiver(double latitude, double longitude, double height)
{
    CGnssController* controller = GnssUiController();
    CGnssData data;
    if (controller == nullptr || controller->GetData(data) != 1)
        return 0.0;
    const CGnssSolution* s = data.GetSolution();
    // A receiver without a usable position yet (a type below autonomous)
    // has no true position to measure against: its record still holds 0, 0.
    if (s->Type < 8)
        return 0.0;
    CCoordSysConverter* converter = controller->GetConverter();
    double set[3] = {}, own[3] = {};
    if (converter->GeodeticToEcef(latitude, longitude, height, &set[0], &set[1], &set[2]) != 1
        || converter->GeodeticToEcef(s->Latitude, s->Longitude, s->Height, &own[0], &own[1], &own[2]) != 1)
        return 0.0;
    return std::sqrt((set[0] - own[0]) * (set[0] - own[0]) + (set[1] - own[1]) * (set[1] - own[1])
        + (set[2] - own[2]) * (set[2] - own[2]));
}

void GnssWriteBasePosition(const cogo_point_rec* point, double latitude, double longitude, double height)
{
    CKestrelwickApp* app = GetApp();
    CGnssProfileStore* store = GnssUiProfileStore();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    if (raw == nullptr || store == nullptr)
        return;
    CUnitsSettings* units = app->GetUnitsSettings();
    auto toProject = [units](double metres) { return units->ConvertDistance(metres, CUnitsSettings::kUnitMetre, 0); };
    raw->WriteBasePosition(point, toProject(store->GetAntennaHeight(1)), toProject(store->GetAntennaHeight(0)),
        latitude, longitude, toProject(height));
}

void GnssConfigureReference(const CString& caption, CWnd* owner)
{
    CGnssController* controller = GnssUiController();
    if (controller == nullptr)
        return;
    const GnssProfile& profile = controller->GetProfile();
    CGnssReceiver* receiver = controller->GetReceiver();
    if (receiver != nullptr)
        receiver->SetReferencePosition(
            profile.ReferenceLatitude, profile.ReferenceLongitude, profile.ReferenceHeight, profile.ReferenceID);
    // A base already transmitting goes on broadcasting the position its
    // link was set up with: the link is set up again with the new one at
    // once (a receiver silent for the moment is tried all the same), or the
    // crew learns that the rovers may still get the old one.
    if (receiver != nullptr && receiver->IsLinkConfigured() == 1) {
        receiver->SetLinkJob(2, 0);
        if (receiver->RunJob(2) != 1)
            CMessageDlg(caption, owner)
                .ShowContinue("The receiver did not take the new reference position and may still transmit the "
                              "previous one. Set up the correction link again before the rovers measure.");
    }
    // The base holds the new position and antenna height now.
    controller->GetProfileStore()->SaveAsSent();
    controller->GetProfileStore()->EditLinkConfig();
}
