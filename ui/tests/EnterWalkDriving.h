// A form driven by Enter alone, as a crew types down it: where each Enter
// leaves the focus, against the tab order the form's controls give.
#pragma once

#include "platform/grid/GridCtrl.h"
#include "platform/win/Wnd.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace kw_enter_walk {

inline bool HasClass(HWND w, const char* name)
{
    char cls[64] = {};
    ::GetClassName(w, cls, sizeof cls);
    return strcasecmp(cls, name) == 0;
}

// The child of `form` that holds `w` (a combo box for its edit field).
inline HWND ChildOf(HWND form, HWND w)
{
    while (w != nullptr && ::GetParent(w) != form)
        w = ::GetParent(w);
    return w;
}

inline bool IsPushButton(HWND w)
{
    return w != nullptr
        && (::SendMessage(w, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A box a crew types a value into.
inline bool IsBox(HWND w)
{
    if (w == nullptr || !::IsWindowVisible(w) || !::IsWindowEnabled(w))
        return false;
    if (HasClass(w, "Edit"))
        return (::GetWindowLong(w, GWL_STYLE) & ES_READONLY) == 0;
    return HasClass(w, "ComboBox");
}

// Whether the control takes Enter itself (a box whose own action Enter is).
inline bool TakesEnter(HWND w)
{
    MSG enter {};
    enter.hwnd = w;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    return (::SendMessage(w, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS) != 0;
}

inline std::string Describe(HWND w)
{
    char cls[64] = {};
    ::GetClassName(w, cls, sizeof cls);
    return std::string(cls) + " " + std::to_string(::GetDlgCtrlID(w));
}

// The walk of a form by Enter from its first box.
struct EnterWalk {
    std::vector<std::string> expected; // the tab stops from the first box to the first push button
    std::vector<std::string> visited;  // where each Enter left the focus
    std::vector<std::string> faults;   // what went wrong on the way
    int boxes = 0;
};

// Presses Enter in the first box of `form` and on, until the focus lands
// on a push button: the focus must go through every tab stop that is not a
// push button (boxes, check boxes, lists) in the tab order and then land on
// the form's own button (a dialog's OK, its bottom button 1; a tool bar's
// Enter button, `own`), the form staying open and `stored` staying false
// all the way. A control that takes Enter itself ends the walk; on a bar
// without an Enter button the walk ends in its last box.
inline EnterWalk WalkByEnter(HWND form, const std::function<bool()>& stored,
                             std::optional<HWND> own = std::nullopt)
{
    EnterWalk walk;
    const HWND start = ::GetNextDlgTabItem(form, nullptr, FALSE);
    HWND first = nullptr;
    for (HWND c = start; c != nullptr;) {
        if (IsBox(c)) {
            first = c;
            break;
        }
        c = ::GetNextDlgTabItem(form, c, FALSE);
        if (c == start)
            break;
    }
    if (first == nullptr) {
        walk.faults.push_back("no box");
        return walk;
    }
    const HWND ok = own ? *own : ::GetDlgItem(form, IDOK);
    for (HWND c = ::GetNextDlgTabItem(form, first, FALSE); c != nullptr && c != first && walk.expected.size() < 40;
         c = ::GetNextDlgTabItem(form, c, FALSE)) {
        if (IsPushButton(c) && c != ok)
            continue;
        walk.expected.push_back(Describe(c));
        if (c == ok || TakesEnter(c))
            break;
    }
    ::SetFocus(first);
    UiPumpUntilIdle();
    for (size_t i = 0; i < walk.expected.size(); ++i) {
        HWND at = ChildOf(form, ::GetFocus());
        if (IsBox(at))
            ++walk.boxes;
        UiKeyPress(VK_RETURN);
        UiPumpUntilIdle();
        if (!::IsWindow(form) || !::IsWindowVisible(form)) {
            walk.faults.push_back("closed by Enter in " + Describe(at));
            return walk;
        }
        if (stored && stored())
            walk.faults.push_back("stored by Enter in " + Describe(at));
        HWND now = ChildOf(form, ::GetFocus());
        walk.visited.push_back(Describe(now));
        if (IsPushButton(now) || TakesEnter(now))
            break;
    }
    // Back in the first box for the key that ends the form.
    ::SetFocus(first);
    UiPumpUntilIdle();
    return walk;
}

// An editable table walked by Enter, as a crew types down it: from its
// first cell that takes a value, each cell is opened by Enter and left by
// Enter, which must move the focus on to the next cell that takes a value
// (along the row, then down), `stored` staying false all the way.
inline EnterWalk WalkGridByEnter(CGridCtrl* grid, const std::function<bool()>& stored)
{
    EnterWalk walk;
    auto name = [](CCellID cell) { return "cell " + std::to_string(cell.row) + "," + std::to_string(cell.col); };
    std::vector<CCellID> cells;
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
        for (int col = grid->GetFixedColumnCount(); col < grid->GetColumnCount(); ++col)
            if (grid->IsCellEditable(row, col))
                cells.emplace_back(row, col);
    if (cells.empty()) {
        walk.faults.push_back("no cell");
        return walk;
    }
    for (size_t i = 1; i < cells.size(); ++i)
        walk.expected.push_back(name(cells[i]));
    grid->SetFocus();
    grid->SetFocusCell(cells.front());
    UiPumpUntilIdle();
    for (size_t i = 1; i < cells.size(); ++i) {
        UiKeyPress(VK_RETURN); // opens the cell
        UiPumpUntilIdle();
        if (grid->IsEditing())
            ++walk.boxes;
        UiKeyPress(VK_RETURN); // leaves it
        UiPumpUntilIdle();
        if (!::IsWindow(grid->GetSafeHwnd()) || !grid->IsWindowVisible()) {
            walk.faults.push_back("closed by Enter in " + name(cells[i - 1]));
            return walk;
        }
        if (stored && stored())
            walk.faults.push_back("stored by Enter in " + name(cells[i - 1]));
        walk.visited.push_back(name(grid->GetFocusCell()));
        if (grid->GetFocusCell() != cells[i])
            break;
    }
    return walk;
}

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// A modal form walked by Enter from its first box, then `endKey` pressed.
struct ModalWalk {
    EnterWalk walk;
    bool keptOpen = false; // the form was still open after `endKey`
    std::string focusAfterEnd; // where the focus was then
    int answer = 0; // what `run` answered
    bool walked = false; // the form was open and walked
};

// Runs the modal `form` through `run`; inside its loop walks it by Enter
// (`stored` is asked after each key), presses `endKey`, and when the form
// is still open notes the focus and closes it by OK.
inline ModalWalk WalkModalByEnter(
    CWnd* form, const std::function<int()>& run, const std::function<bool()>& stored, UINT endKey = VK_ESCAPE)
{
    ModalWalk result;
    // A form that closes before its loop is ever idle leaves the walk
    // undone; the queued walk must not run in a later form's loop then.
    auto running = std::make_shared<bool>(true);
    UiQueueIdleAction([&, running] {
        if (!*running)
            return;
        HWND active = form->GetSafeHwnd();
        result.walked = true;
        ::SetActiveWindow(active);
        result.walk = WalkByEnter(active, stored);
        UiKeyPress(endKey);
        UiPumpUntilIdle();
        result.keptOpen = ::IsWindow(active) && ::IsWindowVisible(active);
        if (result.keptOpen) {
            char cls[64] = {};
            ::GetClassName(::GetFocus(), cls, sizeof cls);
            result.focusAfterEnd = Describe(ChildOf(active, ::GetFocus())) + " (" + cls + ")";
            ::SendMessage(active, WM_COMMAND, IDOK, 0);
        }
    });
    result.answer = run();
    *running = false;
    return result;
}

} // namespace kw_enter_walk
