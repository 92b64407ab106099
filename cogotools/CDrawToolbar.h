// The drawing tool bar: figures drawn on the map from points.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"
struct FigureNode;

class CDrawToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CDrawToolbar)
public:
    enum : UINT { IDD = 2902 };

    CDrawToolbar() = default;
    ~CDrawToolbar() override = default;
    CDrawToolbar(const CDrawToolbar&) = delete;
    CDrawToolbar& operator=(const CDrawToolbar&) = delete;

    // Starts at a point (its text, or none) and on a figure node (or none).
    void Start(const char* startPoint, FigureNode* node)
    {
        m_startPoint = startPoint != nullptr ? startPoint : "";
        m_node = node;
    }
    // The tool ends (`closing` 1: the frame closes it).
    void Close(int closing)
    {
        m_closed = closing;
        m_node = nullptr;
    }
    const CString& GetStartPoint() const { return m_startPoint; }
    FigureNode* GetNode() const { return m_node; }

private:
    CString m_startPoint;
    FigureNode* m_node = nullptr;
    int m_closed = 0;
};
