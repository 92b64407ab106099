// The point/figure template tests: the COGO tools' project (headless
// windows, the frame's tool bars, a map view, scripted message boxes,
// lettered point IDs, angles in decimal degrees) with helpers to write a
// template file and to read what a template holds.
#pragma once

#include "cogotools/tests/CogoToolsFixture.h"

#include "exchange/CPointTemplate.h"
#include "ui/FileBrowserDlg.h"

#include <fstream>
#include <string>
#include <vector>

class TemplateFixture : public CogoToolsFixture {
protected:
    // The next file browser opens the file of that name from its list (a
    // double click, as the user does); without a name, or when the list
    // lacks it, the browser is cancelled. The caption is noted.
    void AnswerOpen(const char* name)
    {
        std::string wanted = name != nullptr ? name : "";
        UiQueueIdleAction([this, wanted] {
            CFileBrowserDlg* browser = ActiveDialog<CFileBrowserDlg>();
            ASSERT_NE(browser, nullptr);
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            CListCtrl& list = browser->GetList();
            for (int i = 0; i < list.GetItemCount() && !wanted.empty(); ++i) {
                CRect r;
                if (list.GetItemText(i, 0) == CString(wanted.c_str()) && list.GetItemRect(i, &r, LVIR_LABEL)) {
                    UiDoubleClick(list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
                    return;
                }
            }
            browser->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
    }
    // The next file browser saves under the name (or is cancelled).
    void AnswerSave(const char* name)
    {
        std::string wanted = name != nullptr ? name : "";
        UiQueueIdleAction([this, wanted] {
            CFileBrowserDlg* browser = ActiveDialog<CFileBrowserDlg>();
            ASSERT_NE(browser, nullptr);
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            if (wanted.empty()) {
                browser->SendMessage(WM_COMMAND, IDCANCEL, 0);
                return;
            }
            browser->GetNameBox().SetWindowText(wanted.c_str());
            browser->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    void Click(CWnd& button)
    {
        UiClickCenter(button.GetSafeHwnd());
        UiPumpUntilIdle();
    }
    static std::string TextOf(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return std::string(text);
    }

    std::string browserCaption;
    void WriteText(const char* name, const std::string& text)
    {
        std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
    CString Path(const char* name) const { return CString(PathOf(name).c_str()); }

    // "ID N E Z code" of each point entry, as read (Z "-" without one).
    static std::vector<std::string> PointsOf(const CPointTemplate& t)
    {
        std::vector<std::string> out;
        for (const CTemplateEntry& e : t.GetEntries()) {
            if (e.kind != CTemplateEntry::KindPoint)
                continue;
            char text[200];
            const double z = e.point->GetZ();
            if (cogo_is_valid(z))
                std::snprintf(text, sizeof text, "%s %.4f %.4f %.4f %s", e.point->GetName().c_str(), e.point->GetY(),
                    e.point->GetX(), z, e.point->GetCode().c_str());
            else
                std::snprintf(text, sizeof text, "%s %.4f %.4f - %s", e.point->GetName().c_str(), e.point->GetY(),
                    e.point->GetX(), e.point->GetCode().c_str());
            out.push_back(text);
        }
        return out;
    }
    // Each figure entry as "ID:type ID:type ...".
    static std::vector<std::string> FiguresOf(const CPointTemplate& t)
    {
        std::vector<std::string> out;
        for (const CTemplateEntry& e : t.GetEntries()) {
            if (e.kind != CTemplateEntry::KindFigure)
                continue;
            std::string text;
            for (const FigureNode* n = e.figure->first_node; n != nullptr; n = n->next)
                text += (text.empty() ? "" : " ") + std::string(n->point.id) + ":" + std::to_string(n->node_type);
            out.push_back(text);
        }
        return out;
    }
    static const CTemplateEntry* EntryOf(const CPointTemplate& t, const char* name)
    {
        for (const CTemplateEntry& e : t.GetEntries())
            if (e.kind == CTemplateEntry::KindPoint && e.point->GetName() == CString(name))
                return &e;
        return nullptr;
    }
};
