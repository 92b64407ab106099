// What a crew types and presses to set up on a local site without control:
// Occupy Room (the origin typed, the instrument occupied and its station
// stored) and the reference line (the building line typed, the stakes
// observed). A measurement test fixture takes it in as a second base; the
// room's steps run as modal steps (RunSteps), the reference line's page is
// modeless.
#pragma once

#include "foundation/cogo_obs.h"
#include "measure/CDlgEditPnts.h"
#include "measure/COccupyRoomDlg.h"
#include "measure/CRefLineDlg.h"
#include "platform/win/tests/ModalSteps.h"
#include "ui/tests/DialogDriving.h"

#include <gtest/gtest.h>

class LocalSetupDriving : protected DialogDriving {
protected:
    // Occupy Room's page as it opens: the origin typed as 0, 0, 0 with
    // `instrumentHeight`, then Measure Baseline.
    static void StartRoomAtOrigin(const char* instrumentHeight)
    {
        auto* room = ActiveDialog<COccupyRoomDlg>();
        ASSERT_NE(room, nullptr);
        Type(room, COccupyRoomDlg::IdX, "0");
        Type(room, COccupyRoomDlg::IdY, "0");
        Type(room, COccupyRoomDlg::IdZ, "0");
        Type(room, COccupyRoomDlg::IdInstrumentHeight, instrumentHeight);
        room->GetButton1()->SendMessage(BM_CLICK);
    }
    // Occupy Inst, with the origin measured: the station's store page opens.
    static void OccupyInstrument()
    {
        auto* room = ActiveDialog<COccupyRoomDlg>();
        ASSERT_NE(room, nullptr);
        room->GetButton3()->SendMessage(BM_CLICK);
    }
    // Store on the station's store page, under the ID it offers.
    static void StoreStation()
    {
        auto* page = ActiveDialog<CDlgEditPnts>();
        ASSERT_NE(page, nullptr);
        page->GetButton1()->SendMessage(BM_CLICK);
    }

    // The reference line's page opened afresh, with the building line
    // typed: 10 long in direction 90, the first corner 2 from the first
    // stake and the second stake 3 past the second corner, the instrument
    // height 1.5.
    static void EnterReferenceLine(CRefLineDlg& line)
    {
        line.ShowModeless(1);
        line.Reset();
        Type(line, CRefLineDlg::IdLength, "10");
        Type(line, CRefLineDlg::IdDirection, "90");
        Type(line, CRefLineDlg::IdFirstOffset, "2");
        Type(line, CRefLineDlg::IdSecondOffset, "3");
        Type(line, CRefLineDlg::IdInstrumentHeight, "1.5");
    }
    // Picks the first (0) or second (1) stake and hands the page the
    // reading to it.
    static void ObserveStake(CRefLineDlg& line, int stake, const cogo_obs_rec& reading)
    {
        line.SendMessage(WM_COMMAND, stake == 0 ? CRefLineDlg::IdFirstStake : CRefLineDlg::IdSecondStake, 0);
        line.SetObservation(reading);
    }
};
