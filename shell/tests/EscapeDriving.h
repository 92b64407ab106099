// What the Escape tests share: the places the focus can be in a window when
// Escape comes, putting it there by keys and clicks, the three screen
// layouts, and opening a menu entry by its keys from the coding bar's menu
// button.
#pragma once

#include "ProjectFixture.h"
#include "StartupFixture.h"

#include "foundation/cogo_point.h"
#include "model/CPointDatabase.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CRoadsManagerDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/TopoToolbar1.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace kw_escape_driving {

// Where the focus is when Escape is pressed.
enum class Focus { AsOpened, Tab, Nothing, Box, List, OpenList, Button };

inline const char* FocusName(Focus focus)
{
    switch (focus) {
    case Focus::AsOpened: return "as opened";
    case Focus::Tab: return "after Tab";
    case Focus::Nothing: return "nothing";
    case Focus::Box: return "box";
    case Focus::List: return "list";
    case Focus::OpenList: return "open list";
    case Focus::Button: return "button";
    }
    return "?";
}

inline const Focus kFocusPlaces[]
    = { Focus::AsOpened, Focus::Tab, Focus::Nothing, Focus::Box, Focus::List, Focus::OpenList, Focus::Button };

struct LayoutCase {
    const char* name;
    const char* option;
};

inline const LayoutCase kLayouts[] = {
    { "desktop", "-desktop" },
    { "landscape", "-landscape" },
    { "portrait", "-portrait" },
};

inline std::string LayoutName(const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; }

// The program running with a project on the layout of the case.
class LayoutProjectTest : public ProjectTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        StartProgramWithProject(GetParam().option);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }

    CMainFrame* frame = nullptr;
};

inline bool IsClass(HWND hwnd, const char* kind)
{
    char name[32] = "";
    return ::GetClassName(hwnd, name, sizeof name) > 0 && strcasecmp(name, kind) == 0;
}

inline bool IsPushButton(HWND hwnd)
{
    if (!IsClass(hwnd, "Button"))
        return false;
    const UINT kind = static_cast<UINT>(::GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW;
}

inline bool IsEditBox(HWND hwnd) { return IsClass(hwnd, "Edit") && !IsClass(::GetParent(hwnd), "ComboBox"); }
inline bool IsDropList(HWND hwnd) { return IsClass(hwnd, "ComboBox"); }

// The first shown, enabled window inside `parent` (children before their
// own children) that the test says fits.
inline HWND FirstChild(HWND parent, bool (*fits)(HWND))
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child) && ::IsWindowEnabled(child) && fits(child))
            return child;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child) && !IsDropList(child))
            if (HWND inner = FirstChild(child, fits))
                return inner;
    return nullptr;
}

// Puts the focus where the case says inside `window`; false when it has no
// such place (the case is then passed over).
inline bool PlaceFocus(HWND window, Focus focus)
{
    switch (focus) {
    case Focus::AsOpened: return true;
    case Focus::Tab: UiKeyPress(VK_TAB); break;
    case Focus::Nothing: ::SetFocus(nullptr); break;
    case Focus::Box:
    case Focus::List:
    case Focus::OpenList:
    case Focus::Button: {
        HWND target = FirstChild(
            window, focus == Focus::Box ? IsEditBox : focus == Focus::Button ? IsPushButton : IsDropList);
        if (target == nullptr)
            return false;
        ::SetFocus(target);
        if (focus == Focus::OpenList) {
            UiKeyPress(VK_F4);
            UiPumpUntilIdle();
            EXPECT_NE(::SendMessage(target, CB_GETDROPPEDSTATE, 0, 0), 0);
        }
        break;
    }
    }
    UiPumpUntilIdle();
    return true;
}

// Tabs round the window in front until the focus is on the control the
// test names, then presses Enter there (a focused button or menu entry is
// pressed by it); false when Tab never came to it.
inline bool TabToAndPress(bool (*wanted)(HWND))
{
    for (int i = 0; i < 60; ++i) {
        if (::GetFocus() != nullptr && wanted(::GetFocus())) {
            UiKeyPress(VK_RETURN);
            return true;
        }
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    ADD_FAILURE() << "Tab never came to the control";
    return false;
}

inline bool HasText(HWND hwnd, const char* text)
{
    char got[64] = "";
    ::GetWindowText(hwnd, got, sizeof got);
    return strcmp(got, text) == 0;
}

// Presses the keys of a menu path from the coding bar's menu button (the
// main page's key, then the page's; `then` runs in whatever window comes up
// after the last key, such as a file chooser). False when a key found no
// window to take it.
inline bool OpenFromMenu(CKestrelwickApp* app, const std::string& keys, std::function<void()> then = nullptr)
{
    IdleScript script;
    std::vector<std::function<void()>> steps;
    for (char key : keys)
        steps.push_back([key] { UiKeyPress(static_cast<UINT>(key)); });
    if (then)
        steps.push_back(then);
    script.Run(steps);
    CWnd* button = app->GetTopoToolbar1()->GetDlgItem(CTopoToolbar1::IdOptions);
    EXPECT_NE(button, nullptr);
    if (button == nullptr)
        return false;
    UiClickCenter(button->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(script.Done()) << keys;
    return script.Done();
}

// Stores a point of the role in the open project; the stored record.
inline cogo_point_rec StoreProjectPoint(const char* id, double north, double east, double elevation, int role)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    std::snprintf(record.id, sizeof record.id, "%s", id);
    record.north = north;
    record.east = east;
    record.elevation = elevation;
    EXPECT_EQ(GetApp()->GetPointDatabase()->StorePoint(&record, 1, 1, role, 0, 0, 1, 0, 0, 1), 1) << id;
    return record;
}

// Clicks a button of the window in front.
inline void ClickInFront(UINT id)
{
    CWnd* button = CWnd::FromHandle(::GetActiveWindow())->GetDlgItem(static_cast<int>(id));
    ASSERT_NE(button, nullptr);
    UiClickCenter(button->GetSafeHwnd());
    UiPumpUntilIdle();
}

// Enter in the question that comes up next (its offered name taken).
inline void EnterInTheNextQuestion()
{
    UiQueueIdleAction([] { UiKeyPress(VK_RETURN); });
}

// The Roads Manager's Add Road, its offered name taken: the road editor
// opens on the new road.
inline void AddRoad()
{
    EnterInTheNextQuestion();
    ClickInFront(CRoadsManagerDlg::IdAddRoad);
}

// Clicks a button of the window in front that drops a menu and picks its
// entry `entry` (counted from 0) with the keys; with `asks`, Enter in the
// question the entry brings.
inline void PickFromMenuInFront(UINT id, int entry, bool asks = false)
{
    UiQueueIdleAction([entry, asks] {
        UiKeyPress(VK_HOME);
        for (int i = 0; i < entry; ++i)
            UiKeyPress(VK_DOWN);
        UiKeyPress(VK_RETURN);
        if (asks)
            EnterInTheNextQuestion();
    });
    ClickInFront(id);
}

// The window in front, when it is of the kind the test expects.
template <class Window> Window* InFront()
{
    CWnd* front = CWnd::FromHandlePermanent(::GetActiveWindow());
    auto* window = dynamic_cast<Window*>(front);
    EXPECT_NE(window, nullptr) << "in front: " << (front != nullptr ? front->GetRuntimeClass()->m_lpszClassName : "none");
    return window;
}

// Types into a box of the window in front and leaves it by Tab.
inline void TypeInFront(UINT id, const char* text)
{
    CWnd* box = CWnd::FromHandle(::GetActiveWindow())->GetDlgItem(static_cast<int>(id));
    ASSERT_NE(box, nullptr);
    UiClickCenter(box->GetSafeHwnd());
    UiPumpUntilIdle();
    box->SetWindowText("");
    UiTypeText(text);
    UiKeyPress(VK_TAB);
    UiPumpUntilIdle();
}

// Edit of a new road's alignment, its point of beginning typed first (the
// alignment is drawn from it): the alignment editor opens.
inline void EditAlignment()
{
    AddRoad();
    TypeInFront(CAlignSettings::IdFirstCoordinate, "5000");
    TypeInFront(CAlignSettings::IdSecondCoordinate, "1000");
    PickFromMenuInFront(CAlignSettings::IdAlignment, 0);
    InFront<CAlignEditorDlg>();
}

} // namespace kw_escape_driving
