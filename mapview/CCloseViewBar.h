// The close view bar over the full map for a dialog that gave the map its place.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"
class CXGDialog;

class CCloseViewBar : public CXGToolbar {
    DECLARE_DYNCREATE(CCloseViewBar)
public:
    enum : UINT { IDD = 2578 };

    CCloseViewBar() = default;
    ~CCloseViewBar() override = default;
    CCloseViewBar(const CCloseViewBar&) = delete;
    CCloseViewBar& operator=(const CCloseViewBar&) = delete;

    // Opens for the dialog hidden behind it.
    void Open(CXGDialog* dialog) { m_dialog = dialog; }
    CXGDialog* GetDialog() const { return m_dialog; }

private:
    CXGDialog* m_dialog = nullptr;
};
