// What every page of a total-station profile shares: the template for the
// screen's orientation, the instrument whose profile the page edits, and
// the arrangement of its lines and group boxes on every screen size.
#pragma once

#include "gnssui/GnssDialogSupport.h"
#include "ui/XGDialog.h"

#include <span>

class CT2Instrument;

class CT2CfgPage : public CXGDialog {
    DECLARE_DYNAMIC(CT2CfgPage)
public:
    // A page with one template, or with one for each orientation.
    CT2CfgPage(UINT templateId, CWnd* parent);
    CT2CfgPage(UINT landscapeId, UINT portraitId, CWnd* parent);

    // The base's set-up, then the application's instrument.
    BOOL OnInitDialog() override;

    // A group box, stretched around its lines down to `last`.
    struct Group {
        UINT box;
        UINT last;
    };

protected:
    // The lines ArrangeBody places, the percent of the width their labels
    // take and the group boxes around them; the arrays outlive the page.
    void SetRows(std::span<const GnssDialogRow> rows, int labelShare, std::span<const Group> groups = {});
    // Places the controls in the body the frame leaves: by default the
    // lines one below the other and the group boxes around them.
    virtual void ArrangeBody(const CRect& body);
    void FitGroups(const CRect& body);

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CT2Instrument* m_instrument = nullptr;

private:
    std::span<const GnssDialogRow> m_rows;
    int m_labelShare = 40;
    std::span<const Group> m_groups;
};
