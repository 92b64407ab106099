// The inverse tool bar: distance and direction between two points.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"
class CCgPoint;

class CInverseToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CInverseToolbar)
public:
    enum : UINT { IDD = 2163 };

    CInverseToolbar() = default;
    ~CInverseToolbar() override = default;
    CInverseToolbar(const CInverseToolbar&) = delete;
    CInverseToolbar& operator=(const CInverseToolbar&) = delete;

    // Starts from a point (or none).
    void Start(CCgPoint* point) { m_point = point; }
    CCgPoint* GetPoint() const { return m_point; }
    // The last distance and direction, as shown and as values.
    const CString& GetDistanceText() const { return m_distanceText; }
    double GetDistance() const { return m_distance; }
    const CString& GetDirectionText() const { return m_directionText; }
    double GetDirection() const { return m_direction; }
    void SetResult(
        const CString& distanceText, double distance, const CString& directionText, double direction)
    {
        m_distanceText = distanceText;
        m_distance = distance;
        m_directionText = directionText;
        m_direction = direction;
    }

private:
    CCgPoint* m_point = nullptr;
    CString m_distanceText;
    double m_distance = 0.0;
    CString m_directionText;
    double m_direction = 0.0;
};
