// What the property tree's tests share: a host window that records every
// notification (code, label of the item at the time) and can answer or act
// on them, and a tree created as the settings dialogs create it.
#pragma once

#include "DialogFrameworkTestSupport.h"

#include "ui/SettingsTree.h"
#include "ui/SettingsTreeItems.h"

#include <functional>
#include <string>
#include <vector>

class CTreeHost : public CWnd {
public:
    struct Note {
        int code;
        std::string label; // "-" for a null item
        CSettingsTreeItem* item;
    };

    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        auto* record = reinterpret_cast<NMSETTINGSTREE*>(lParam);
        const int code = static_cast<int>(record->hdr.code);
        EXPECT_EQ(record->hdr.idFrom, 2578u);
        notes.push_back({ code, record->item ? std::string(record->item->GetLabel()) : std::string("-"), record->item });
        *result = handler ? handler(code, record->item) : 0;
        return TRUE;
    }

    // Codes in order; with a code given, only those.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Note& n : notes)
            codes.push_back(n.code);
        return codes;
    }
    std::vector<std::string> Labels(int code) const
    {
        std::vector<std::string> labels;
        for (const Note& n : notes)
            if (n.code == code)
                labels.push_back(n.label);
        return labels;
    }
    int Count(int code) const { return static_cast<int>(Labels(code).size()); }

    std::vector<Note> notes;
    std::function<LRESULT(int code, CSettingsTreeItem* item)> handler;
};

class SettingsTreeTestBase : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 320, nullptr, nullptr);
        tree = std::make_unique<CSettingsTree>();
        ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 0x18, 2578));
        tree->EnableNotify(TRUE, &host);
        UiPumpUntilIdle();
    }

    void TearDown() override
    {
        tree.reset();
        FrameworkTest::TearDown();
    }

    HWND List() { return tree->GetListWindow().GetSafeHwnd(); }
    CRect ListClient()
    {
        CRect r;
        tree->GetListWindow().GetClientRect(&r);
        return r;
    }
    // A click at a point of the list window, handled at once.
    // Time passes before each click, so that two clicks never make a
    // double click.
    void ClickList(int x, int y)
    {
        UiAdvanceClock(1000);
        UiClick(List(), x, y);
        UiPumpUntilIdle();
    }
    void Key(UINT vk)
    {
        UiKeyPress(vk);
        UiPumpUntilIdle();
    }
    void FocusList()
    {
        tree->GetListWindow().SetFocus();
        UiPumpUntilIdle();
    }
    // The middle of an item's row in list-window coordinates.
    CPoint LabelPoint(CSettingsTreeItem* item)
    {
        return CPoint(40, item->GetLocation().y - tree->GetScrollOffset() + item->GetHeight() / 2);
    }
    CPoint ValuePoint(CSettingsTreeItem* item)
    {
        return CPoint(tree->GetColumn() + 40, item->GetLocation().y - tree->GetScrollOffset() + item->GetHeight() / 2);
    }
    std::vector<std::string> Displayed()
    {
        std::vector<std::string> labels;
        for (CSettingsTreeItem* d = tree->GetFirstDisplayed(); d != nullptr; d = d->GetNextDisplayed())
            labels.push_back(std::string(d->GetLabel()));
        return labels;
    }

    CTreeHost host;
    std::unique_ptr<CSettingsTree> tree;
};
