// The station and offset tool bar: a point's station and offset on a line.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"
struct FigureRecord;
class CCgPoint;

class CStationOffsetToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CStationOffsetToolbar)
public:
    enum : UINT { IDD = 2889 };

    CStationOffsetToolbar() = default;
    ~CStationOffsetToolbar() override = default;
    CStationOffsetToolbar(const CStationOffsetToolbar&) = delete;
    CStationOffsetToolbar& operator=(const CStationOffsetToolbar&) = delete;

    // Starts on a line and, when given, a point.
    void Start(FigureRecord* line, CCgPoint* point)
    {
        m_line = line;
        m_point = point;
    }
    // The tool ends (`closing` 1: the frame closes it).
    void Close(int)
    {
        m_line = nullptr;
        m_point = nullptr;
    }
    FigureRecord* GetLine() const { return m_line; }
    CCgPoint* GetPoint() const { return m_point; }

private:
    FigureRecord* m_line = nullptr;
    CCgPoint* m_point = nullptr;
};
