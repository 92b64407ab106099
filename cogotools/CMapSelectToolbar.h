// The map select tool bar: a position picked on the map.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

#include <memory>

class CMapSelectToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CMapSelectToolbar)
public:
    enum : UINT { IDD = 2189 };

    CMapSelectToolbar() = default;
    ~CMapSelectToolbar() override = default;
    CMapSelectToolbar(const CMapSelectToolbar&) = delete;
    CMapSelectToolbar& operator=(const CMapSelectToolbar&) = delete;

    // Starts on the picked position.
    void Start(const cogo_point_rec& position);
    const cogo_point_rec& GetPosition() const { return *m_position; }

private:
    std::unique_ptr<cogo_point_rec> m_position = std::make_unique<cogo_point_rec>();
};
