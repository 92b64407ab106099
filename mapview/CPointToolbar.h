// The point tool bar: the point selected on the map and what can be done
// with it. This is the share the main frame reaches (its window among the
// frame's bars, the point it starts on, its part that takes map picks);
// the bar's commands complete it.
#pragma once

#include "model/CLandXmlElement.h"
#include "ui/XGToolbar.h"

class CCgPoint;

class CPointToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CPointToolbar)
public:
    enum : UINT { IDD = 2031 };

    CPointToolbar() = default;
    ~CPointToolbar() override = default;
    CPointToolbar(const CPointToolbar&) = delete;
    CPointToolbar& operator=(const CPointToolbar&) = delete;

    void Start(CCgPoint* point) { m_point = point; }
    CCgPoint* GetPoint() const { return m_point; }
    // A map pick while the bar is open: a picked point becomes the bar's.
    void OnNotify(UINT code, void* object, WPARAM extra, LPARAM kind) override;

private:
    CCgPoint* m_point = nullptr;
};
