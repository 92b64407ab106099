// The check shot dialog: a measured point compared with the stored point it
// checks, accepted or declined by the surveyor. This is the share the GNSS
// measurement reaches today; the dialog itself completes it with the
// measurement subsystem, and until then nothing is shown and nothing is
// accepted.
#pragma once

#include "platform/base/WinTypes.h"

class CSetupManager;
struct cogo_obs_rec;
struct cogo_point_rec;

class CDlgCheckShot {
public:
    explicit CDlgCheckShot(CSetupManager* owner)
        : m_owner(owner)
    {
    }
    virtual ~CDlgCheckShot() = default;
    CDlgCheckShot(const CDlgCheckShot&) = delete;
    CDlgCheckShot& operator=(const CDlgCheckShot&) = delete;

    // A total-station observation or a GNSS point (either may be none);
    // IDOK when the surveyor accepts the check.
    int RunCheck(const cogo_obs_rec* /*observation*/, const cogo_point_rec* /*gnssPoint*/) { return IDCANCEL; }

private:
    CSetupManager* m_owner;
};
