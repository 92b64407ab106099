// The point chooser: the tool bar over the map with which every tool asks
// for a point (picked on the map or typed). This is the share the main
// frame reaches (its window among the frame's bars, how it is opened, its
// part that takes map picks, the chosen object and text); choosing from
// the list and new points complete it.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CCgPoint;

class CSelectPointToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CSelectPointToolbar)
public:
    enum : UINT { IDD = 2069 };
    // The chooser's answer: 2382 with the chosen point, 2472 with none.
    using Callback = void (*)(int code, CCgPoint* point);

    CSelectPointToolbar() = default;
    ~CSelectPointToolbar() override = default;
    CSelectPointToolbar(const CSelectPointToolbar&) = delete;
    CSelectPointToolbar& operator=(const CSelectPointToolbar&) = delete;

    void Open(const CString& prompt, const CString& startText, Callback callback, int flag);
    const CString& GetPrompt() const { return m_prompt; }
    Callback GetCallback() const { return m_callback; }
    int GetFlag() const { return m_flag; }
    // The point picked on the map, none before a pick.
    CLandXmlElement* GetSelectedObject() const { return m_selected; }
    // The text of the chosen point (the start text before a pick).
    const CString& GetResultText() const { return m_result; }
    // A point picked on the map becomes the chosen one.
    void OnNotify(UINT code, void* object, WPARAM extra, LPARAM kind) override;

private:
    CString m_prompt;
    CString m_result;
    Callback m_callback = nullptr;
    int m_flag = 0;
    CLandXmlElement* m_selected = nullptr;
};
