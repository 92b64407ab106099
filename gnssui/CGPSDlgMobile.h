// The cellular modem part of the current GNSS profile: the connection
// method (direct dial, GPRS, NTRIP), the modem model or its AT commands,
// the GSM options, the internet access and the server options, in a
// property tree rebuilt whenever the method changes. Close writes the items
// of the tree into the profile.
#pragma once

#include "platform/base/CString.h"
#include "ui/SettingsTree.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;
class CSettingsTreeCombo;
class CSettingsTreeEdit;

class CGPSDlgMobile : public CXGDialog {
public:
    enum : UINT { IDD = 2890, IDC_METHOD_LABEL = 1084, IDC_METHOD = 1246, IDC_TREE = 2578 };
    enum : int { MobileMethodDirectDial = 2, MobileMethodGprs = 4, MobileMethodNtrip = 8 };

    // The items of the tree that carry a value.
    enum Item : int {
        ItemModel,
        ItemBand,
        ItemInit1,
        ItemInit2,
        ItemDial,
        ItemHangup,
        ItemEscape,
        ItemPin,
        ItemInternetUser,
        ItemInternetPassword,
        ItemInternetApn,
        ItemDialNumber,
        ItemDialRetry,
        ItemProtocol,
        ItemDataRate,
        ItemElement,
        ItemNetwork,
        ItemGprsUser,
        ItemGprsPassword,
        ItemGprsAddress,
        ItemGprsPort,
        ItemNtripUser,
        ItemNtripPassword,
        ItemNtripAddress,
        ItemNtripPort,
        ItemCount
    };

    explicit CGPSDlgMobile(CWnd* parent = nullptr);
    ~CGPSDlgMobile() override;

    void SetProfileStore(CGnssProfileStore* store) { m_store = store; }
    BOOL OnInitDialog() override;
    void BuildSettingsTree();

    int GetChosenMethod() const { return m_method; }
    CValueCombo& GetMethodList() { return m_methodList; }
    CSettingsTree& GetTree() { return m_tree; }
    // The text item, or null when the current tree has none.
    CSettingsTreeEdit* GetEditItem(Item item) const;
    CSettingsTreeCombo* GetListItem(Item item) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnConnectionMethodChange();
    afx_msg void OnTreeNotify(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CSettingsTreeItem* AddGroup(const char* label);
    void AddText(CSettingsTreeItem* group, Item item, const char* label, const char* value, size_t width,
        DWORD flags);
    void AddList(CSettingsTreeItem* group, Item item, const char* label,
        std::initializer_list<std::pair<const char*, int>> entries, int value);
    // Empty when the item's text may go into a device command.
    CString CheckText(Item item) const;

    CGnssProfileStore* m_store = nullptr;
    int m_method = 0;
    CValueCombo m_methodList;
    CSettingsTree m_tree;
    CSettingsTreeItem* m_items[ItemCount] = {};
};
