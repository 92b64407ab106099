/*
 * Gives the profile pages their instrument and their layout. A derived constructor hands its row
 * tables to SetRows, OnInitDialog fetches the instrument, and OnPaint places the controls when an
 * arrangement has been requested.
 */
#include "totalstation/CT2CfgPage.h"

#include "shell/KestrelwickApp.h"

IMPLEMENT_DYNAMIC(CT2CfgPage, CXGDialog)

BEGIN_MESSAGE_MAP(CT2CfgPage, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CT2CfgPage::CT2CfgPage(UINT templateId, CWnd* parent)
    : CXGDialog(templateId, parent)
{
}

CT2CfgPage::CT2CfgPage(UINT landscapeId, UINT portraitId, CWnd* parent)
    : CXGDialog(GnssUiLandscape() ? landscapeId : portraitId, parent)
{
}

BOOL CT2CfgPage::OnInitDialog()
{
    // Every page takes a box into the profile as the box is left, and its
    // only button, Close, leaves the box: Escape must not press it.
    SetButton2Acts();
    CXGDialog::OnInitDialog();
    CKestrelwickApp* app = GetApp();
    // Stays null without an application, so derived pages test it before use.
    m_instrument = app != nullptr ? app->GetInstrument() : nullptr;
    return TRUE;
}

void CT2CfgPage::SetRows(std::span<const GnssDialogRow> rows, int labelShare, std::span<const Group> groups)
{
    m_rows = rows;
    m_labelShare = labelShare;
    m_groups = groups;
}

void CT2CfgPage::ArrangeBody(const CRect& body)
{
    ArrangeGnssRows(this, body, m_rows.data(), m_rows.size(), m_labelShare);
    FitGroups(body);
}

void CT2CfgPage::FitGroups(const CRect& body)
{
    for (const Group& group : m_groups)
        FitGnssGroupBox(this, group.box, group.last, body.left + 2, body.right - 2);
}

void CT2CfgPage::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        // Cleared before the controls are placed, so a request made while placing them is kept for
        // the next paint.
        m_rearrange = 0;
        ArrangeBody(body);
    }
    // The default handler does the actual painting and validates the window; without it WM_PAINT
    // would keep coming.
    Default();
}
