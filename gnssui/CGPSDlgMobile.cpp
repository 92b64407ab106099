/*
 * Edits the modem settings of a GNSS profile in a tree whose groups follow from the chosen
 * connection method and from the flags of the receiver model. OnInitDialog copies the stored
 * method into m_method and builds the tree; a change in the method list alters only m_method and
 * builds it again from the profile. m_items links each Item to its current tree item, or to null
 * when the tree has none. The checks and the closing step go through m_items, so settings that are
 * not displayed keep their stored values.
 */
#include "gnssui/CGPSDlgMobile.h"

#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/MessageDlg.h"
#include "ui/SettingsTreeItems.h"

#include <cstring>

namespace {

// The template holds only the method label and its list. The settings tree has no entry here
// because OnInitDialog creates it by hand, and OnPaint gives both their final places.
DialogTemplate MakeMobileTemplate()
{
    DialogTemplate t;
    t.id = CGPSDlgMobile::IDD;
    t.cx = 164;
    t.cy = 176;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Connection Method", CGPSDlgMobile::IDC_METHOD_LABEL, 5, 8, 70, 8, SS_LEFT);
    // The height of 60 covers the dropped-down list as well, as usual for a Windows combo box.
    t.AddItem(
        "ComboBox", "", CGPSDlgMobile::IDC_METHOD, 80, 6, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMobileTemplate);

// The items whose text goes into a modem or caster command field.
constexpr CGPSDlgMobile::Item kCommandTexts[] = { CGPSDlgMobile::ItemPin, CGPSDlgMobile::ItemInternetUser,
    CGPSDlgMobile::ItemInternetPassword, CGPSDlgMobile::ItemInternetApn, CGPSDlgMobile::ItemGprsUser,
    CGPSDlgMobile::ItemGprsPassword, CGPSDlgMobile::ItemNtripUser, CGPSDlgMobile::ItemNtripPassword };

// Positions are flag numbers within MobileFlags; BuildSettingsTree uses them to decide which items
// a receiver model gets.
bool Feature(const GnssModelRow& row, int position)
{
    return CGnssProfileStore::IsFlagSet(row.MobileFlags, position) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgMobile, CXGDialog)
ON_CBN_SELCHANGE(CGPSDlgMobile::IDC_METHOD, OnConnectionMethodChange)
ON_NOTIFY(STN_ITEMCHANGED, CGPSDlgMobile::IDC_TREE, OnTreeNotify)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgMobile::CGPSDlgMobile(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CGPSDlgMobile::~CGPSDlgMobile() = default;

void CGPSDlgMobile::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    // Only the method list is attached here, since the tree is not a template control. The list
    // can be filled only after this exchange has run, which is why OnInitDialog fills it after the
    // base call.
    DDX_Control(dx, IDC_METHOD, m_methodList);
}

BOOL CGPSDlgMobile::OnInitDialog()
{
    SetCaption("Mobile Settings");
    SetButtonLayout(2);
    SetButton2(m_textClose, IconCancel);
    // Close takes what the boxes hold: Escape must not press it.
    SetButton2Acts();
    CXGDialog::OnInitDialog();
    // A store given through SetProfileStore before the dialog opens wins; otherwise the shared one
    // of the GNSS dialogs is used.
    if (m_store == nullptr)
        m_store = GnssUiProfileStore();
    CRect client;
    GetClientRect(&client);
    // A provisional rectangle, 20 pixels in from each side; OnPaint moves the tree when an
    // arrangement is requested.
    client.DeflateRect(20, 20);
    if (m_store == nullptr
        || !m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, STS_NOTIFY | 0x18, IDC_TREE)) {
        // Without a store or a tree there is nothing to edit, so the dialog ends before any
        // profile field is read.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_tree.EnableNotify(TRUE, this);
    const GnssProfile& p = m_store->GetProfile();
    // Must precede BuildSettingsTree, which picks the groups by m_method and not by the profile's
    // MobileMode.
    m_method = p.MobileMode;
    BuildSettingsTree();
    const GnssModelRow& row = m_store->GetCurrentProfile()->Model;
    m_methodList.ResetContent();
    // The method codes double as bit masks: 2, 4 and 8 are both the values of the list entries and
    // the bits of MobileMethods. A model with MobileMethods 6 offers Direct Dial and GPRS but not
    // NTRIP.
    if (row.MobileMethods & 2)
        m_methodList.AddItem("Direct Dial", MobileMethodDirectDial);
    if (row.MobileMethods & 4)
        m_methodList.AddItem("GPRS", MobileMethodGprs);
    if (row.MobileMethods & 8)
        m_methodList.AddItem("NTRIP", MobileMethodNtrip);
    m_methodList.SelectValue(p.MobileMode, 1);
    return TRUE;
}

// A group is a plain item inserted without a parent. It carries no value, so it gets no entry in
// m_items.
CSettingsTreeItem* CGPSDlgMobile::AddGroup(const char* label)
{
    return m_tree.InsertItem(new CSettingsTreeItem, nullptr, label);
}

// Adds an edit item and records it under its Item, which is what makes it visible to CheckText and
// OnCancel. Here width is the full size of the profile's char array, including the terminating
// zero.
void CGPSDlgMobile::AddText(
    CSettingsTreeItem* group, Item item, const char* label, const char* value, size_t width, DWORD flags)
{
    auto* edit = static_cast<CSettingsTreeEdit*>(m_tree.InsertItem(new CSettingsTreeEdit, group, label));
    edit->CreateEditWindow(flags, 0);
    // The profile's field holds no more.
    edit->SetLimitText(static_cast<UINT>(width - 1));
    edit->SetWindowText(value);
    m_items[item] = edit;
}

// Each entry pairs a label with the code kept in the profile, so the order of the entries may
// change without altering stored data. OnCancel reads the code back, not the position in the list.
void CGPSDlgMobile::AddList(CSettingsTreeItem* group, Item item, const char* label,
    std::initializer_list<std::pair<const char*, int>> entries, int value)
{
    auto* list = static_cast<CSettingsTreeCombo*>(m_tree.InsertItem(new CSettingsTreeCombo, group, label));
    list->CreateComboBox(0);
    for (const auto& entry : entries)
        list->AddItem(entry.first, entry.second);
    list->SelectValue(value);
    m_items[item] = list;
}

CSettingsTreeEdit* CGPSDlgMobile::GetEditItem(Item item) const
{
    // The cast gives null both for an item missing from the current tree and for one that is a
    // list, so callers need a single test.
    return dynamic_cast<CSettingsTreeEdit*>(m_items[item]);
}

CSettingsTreeCombo* CGPSDlgMobile::GetListItem(Item item) const
{
    return dynamic_cast<CSettingsTreeCombo*>(m_items[item]);
}

void CGPSDlgMobile::BuildSettingsTree()
{
    // This method is public and may be called before the dialog has a window; it then does
    // nothing.
    if (m_store == nullptr || m_tree.GetSafeHwnd() == nullptr)
        return;
    const GnssProfile& p = m_store->GetProfile();
    const GnssModelRow& row = m_store->GetCurrentProfile()->Model;
    // The tree stays hidden while it is emptied and refilled, so the intermediate states are not
    // drawn.
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The old pointers belong to the tree just emptied. Left in place, ItemDialNumber would still
    // look present after a switch from Direct Dial to GPRS, and OnCancel would read from it.
    for (CSettingsTreeItem*& item : m_items)
        item = nullptr;

    CSettingsTreeItem* network = AddGroup("Network Options");
    // Flag 24 decides between a list of known modems and free AT commands. The two branches
    // exclude each other, so closing the dialog writes either the model code or the five AT
    // strings and leaves the others alone.
    if (Feature(row, 24)) {
        // The codes are those stored in MobileModel and follow no order: a stored 9 selects
        // "Siemens MC45". For any other make the list has the single code 0, whatever the profile
        // holds.
        if (strcmp(row.Make, "Leica") == 0)
            AddList(network, ItemModel, "Model",
                { { "AirLink CDMA", 50 }, { "Motorola", 51 }, { "MultiTech Bell", 13 }, { "MultiTech Verizon", 12 },
                    { "MultiTech AllTel", 15 }, { "Nokia", 52 }, { "Siemens MC45", 9 }, { "Siemens MC75", 14 },
                    { "Sony Ericsson", 53 }, { "User Defined", 0 } },
                p.MobileModel);
        else
            AddList(network, ItemModel, "Model", { { "Default", 0 } }, 0);
        if (Feature(row, 14))
            AddList(network, ItemBand, "Band (GSM)", { { "850/1900 MHz (NA)", 0 }, { "900/1800 MHz (EU)", 1 } },
                p.GSMBand);
    } else {
        AddText(network, ItemInit1, "AT Init1", p.MobileATInit[0], sizeof p.MobileATInit[0], 0);
        AddText(network, ItemInit2, "AT Init2", p.MobileATInit[1], sizeof p.MobileATInit[1], 0);
        AddText(network, ItemDial, "AT Dial", p.MobileATDial, sizeof p.MobileATDial, 0);
        AddText(network, ItemHangup, "AT Hangup", p.MobileATHangup, sizeof p.MobileATHangup, 0);
        AddText(network, ItemEscape, "AT Escape", p.MobileATEscape, sizeof p.MobileATEscape, 0);
    }
    // NTRIP is reached over the modem's internet access as well, so both methods share these
    // items, while Direct Dial has none of them.
    if (m_method == MobileMethodGprs || m_method == MobileMethodNtrip) {
        if (Feature(row, 6))
            AddText(network, ItemPin, "PIN Code", p.GSMPIN, sizeof p.GSMPIN, STE_NUMBER | STE_PASSWORD);
        AddText(network, ItemInternetUser, "Internet User ID", p.InternetUsername, sizeof p.InternetUsername, 0);
        AddText(network, ItemInternetPassword, "Internet Password", p.InternetPassword, sizeof p.InternetPassword,
            STE_PASSWORD);
        AddText(network, ItemInternetApn, "Internet APN (GSM)", p.InternetAPN, sizeof p.InternetAPN, 0);
    }
    if (m_method == MobileMethodDirectDial) {
        CSettingsTreeItem* dial = AddGroup("Direct Dial Options");
        AddText(dial, ItemDialNumber, "Dial Number", p.MobileDialNumber, sizeof p.MobileDialNumber, 0);
        if (Feature(row, 16))
            AddList(dial, ItemDialRetry, "Dial Retries", { { "1", 1 }, { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 } },
                p.MobileDialRetry);
        if (Feature(row, 9))
            AddList(dial, ItemProtocol, "Protocol (GSM)", { { "Analog", 0 }, { "ISDN v.110", 1 }, { "ISDN v.120", 2 } },
                p.GSMProtocol);
        if (Feature(row, 7))
            AddList(dial, ItemDataRate, "Net Data Rate (GSM)",
                { { "Autobauding", 0 }, { "2400", 5 }, { "4800", 6 }, { "9600", 7 }, { "19200", 8 }, { "38400", 9 },
                    { "48000", 10 }, { "56000", 11 } },
                p.GSMDataRate);
        if (Feature(row, 8))
            AddList(dial, ItemElement, "Connection Element (GSM)", { { "Transparent", 0 }, { "Non-Transparent", 1 } },
                p.GSMElement);
    }
    if (m_method == MobileMethodGprs) {
        CSettingsTreeItem* gprs = AddGroup("GPRS Options");
        const char* names[6] = { "None", "Nearest", "i-MAX", "MAX", "VRS", "FKP" };
        // Built by hand instead of through AddList, because the entries depend on GprsFlags and
        // AddList takes a fixed set. The code is the flag position, not the row: with flags 0 and
        // 4 set the list shows "None" and "VRS", and choosing the second row yields 4.
        auto* list = static_cast<CSettingsTreeCombo*>(m_tree.InsertItem(new CSettingsTreeCombo, gprs, "Network Type"));
        list->CreateComboBox(0);
        for (int i = 0; i < 6; ++i)
            if (CGnssProfileStore::IsFlagSet(row.GprsFlags, i))
                list->AddItem(names[i], i);
        list->SelectValue(p.GPRSNetwork);
        // AddList would have done this registration; without it OnCancel could not find the
        // network type.
        m_items[ItemNetwork] = list;
        if (Feature(row, 0))
            AddText(gprs, ItemGprsUser, "User ID", p.GPRSID1, sizeof p.GPRSID1, 0);
        if (Feature(row, 1))
            AddText(gprs, ItemGprsPassword, "Password", p.GPRSID2, sizeof p.GPRSID2, STE_PASSWORD);
        AddText(gprs, ItemGprsAddress, "IP Address", p.GPRSIPAddress, sizeof p.GPRSIPAddress, 0);
        AddText(gprs, ItemGprsPort, "TCP/IP Port", p.GPRSPort, sizeof p.GPRSPort, 0);
    }
    if (m_method == MobileMethodNtrip) {
        CSettingsTreeItem* ntrip = AddGroup("NTRIP Options");
        AddText(ntrip, ItemNtripUser, "User ID", p.NTRIPUsername, sizeof p.NTRIPUsername, 0);
        AddText(ntrip, ItemNtripPassword, "Password", p.NTRIPPassword, sizeof p.NTRIPPassword, STE_PASSWORD);
        AddText(ntrip, ItemNtripAddress, "IP Address", p.NTRIPIPAddress, sizeof p.NTRIPIPAddress, 0);
        AddText(ntrip, ItemNtripPort, "TCP/IP Port", p.NTRIPPort, sizeof p.NTRIPPort, 0);
    }
    m_tree.ExpandAll();
    m_tree.ShowWindow(SW_SHOW);
}

void CGPSDlgMobile::OnConnectionMethodChange()
{
    const int value = m_methodList.GetSelectedValue();
    if (value == CB_ERR)
        return;
    // The profile's MobileMode stays unchanged until the dialog closes. The rebuild reads the
    // profile again, so entries typed under the former method are not carried over.
    m_method = value;
    BuildSettingsTree();
}

CString CGPSDlgMobile::CheckText(Item item) const
{
    const CSettingsTreeEdit* edit = GetEditItem(item);
    // An item missing from the current tree counts as having no problem, so texts of another
    // method cannot block closing.
    return edit != nullptr ? GnssCommandTextProblem(edit->GetText()) : CString();
}

// Warns as soon as a command text has been changed, but neither restores the old text nor refuses
// the new one; OnCancel does the refusing.
void CGPSDlgMobile::OnTreeNotify(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* record = reinterpret_cast<const NMSETTINGSTREE*>(header);
    for (Item item : kCommandTexts) {
        // The null test is needed because missing items are null in m_items too: a notification
        // without an item would otherwise match each of them.
        if (record->item == nullptr || record->item != m_items[item])
            continue;
        const CString problem = CheckText(item);
        if (!problem.IsEmpty()) {
            CMessageDlg box(GetCaption(), this);
            box.ShowContinue(problem);
        }
    }
}

// Closing works in two passes: all command texts are checked first, then the fields are written. A
// rejected text therefore leaves the profile wholly unchanged, the method included.
void CGPSDlgMobile::OnCancel()
{
    if (m_store == nullptr) {
        CXGDialog::OnCancel();
        return;
    }
    // Nothing is written while a text would break the modem's command.
    for (Item item : kCommandTexts) {
        const CString problem = CheckText(item);
        if (problem.IsEmpty())
            continue;
        CMessageDlg box(GetCaption(), this);
        // Only the first problem is reported; the tree scrolls to its item and the dialog stays
        // open for the correction.
        box.ShowContinue(problem);
        if (CSettingsTreeEdit* edit = GetEditItem(item))
            m_tree.EnsureVisible(edit);
        return;
    }
    GnssProfile& p = m_store->GetProfile();
    p.MobileMode = m_method;
    // A list without a selection keeps the stored code.
    auto storeList = [&](Item item, int& field) {
        const CSettingsTreeCombo* list = GetListItem(item);
        const int value = list != nullptr ? list->GetSelectedValue() : CB_ERR;
        if (value != CB_ERR)
            field = value;
    };
    auto storeText = [&](Item item, char* field, size_t width) {
        if (const CSettingsTreeEdit* edit = GetEditItem(item))
            GnssSetText(field, width, edit->GetText());
    };
    // The calls cover the items of all methods and rely on the two helpers to pass over missing
    // ones. Under GPRS, for instance, ItemDialNumber is null and MobileDialNumber stays as stored.
    // A new item needs its line here besides the one in BuildSettingsTree, with the same field and
    // size.
    storeList(ItemModel, p.MobileModel);
    storeText(ItemInit1, p.MobileATInit[0], sizeof p.MobileATInit[0]);
    storeText(ItemInit2, p.MobileATInit[1], sizeof p.MobileATInit[1]);
    storeText(ItemDial, p.MobileATDial, sizeof p.MobileATDial);
    storeText(ItemHangup, p.MobileATHangup, sizeof p.MobileATHangup);
    storeText(ItemEscape, p.MobileATEscape, sizeof p.MobileATEscape);
    storeText(ItemPin, p.GSMPIN, sizeof p.GSMPIN);
    storeText(ItemInternetUser, p.InternetUsername, sizeof p.InternetUsername);
    storeText(ItemInternetPassword, p.InternetPassword, sizeof p.InternetPassword);
    storeText(ItemInternetApn, p.InternetAPN, sizeof p.InternetAPN);
    storeText(ItemDialNumber, p.MobileDialNumber, sizeof p.MobileDialNumber);
    storeList(ItemDialRetry, p.MobileDialRetry);
    storeList(ItemProtocol, p.GSMProtocol);
    storeList(ItemDataRate, p.GSMDataRate);
    storeList(ItemElement, p.GSMElement);
    storeList(ItemBand, p.GSMBand);
    storeList(ItemNetwork, p.GPRSNetwork);
    storeText(ItemGprsUser, p.GPRSID1, sizeof p.GPRSID1);
    storeText(ItemGprsPassword, p.GPRSID2, sizeof p.GPRSID2);
    storeText(ItemGprsAddress, p.GPRSIPAddress, sizeof p.GPRSIPAddress);
    storeText(ItemGprsPort, p.GPRSPort, sizeof p.GPRSPort);
    storeText(ItemNtripUser, p.NTRIPUsername, sizeof p.NTRIPUsername);
    storeText(ItemNtripPassword, p.NTRIPPassword, sizeof p.NTRIPPassword);
    storeText(ItemNtripAddress, p.NTRIPIPAddress, sizeof p.NTRIPIPAddress);
    storeText(ItemNtripPort, p.NTRIPPort, sizeof p.NTRIPPort);
    // Ends with IDOK although it came in through the cancel button, so the caller can tell that
    // the profile was written.
    EndDialog(IDOK);
}

void CGPSDlgMobile::OnPaint()
{
    // Controls are moved only when an arrangement was requested; the flag is cleared so that
    // ordinary repaints skip this work.
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        const int rowHeight = 22;
        // The label column takes 45 percent: a body 240 wide gives 108 to the label and 240 - 108
        // - 4 = 128 to the list.
        const int labelWidth = body.Width() * 45 / 100;
        if (CWnd* label = GetDlgItem(IDC_METHOD_LABEL))
            label->MoveWindow(body.left + 4, body.top + 7, labelWidth - 6, rowHeight - 4, TRUE);
        m_methodList.MoveWindowFullHeight(
            body.left + labelWidth, body.top + 4, body.Width() - labelWidth - 4, rowHeight, TRUE);
        // The tree starts 30 pixels below the top of the body and is 32 shorter than it, which
        // leaves a margin of 2 at the bottom.
        if (m_tree.GetSafeHwnd() != nullptr)
            m_tree.MoveWindow(body.left + 2, body.top + rowHeight + 8, body.Width() - 4,
                body.Height() - rowHeight - 10, TRUE);
    }
    // The default handler completes the WM_PAINT message and validates the window; without it
    // Windows would keep sending paint messages.
    Default();
}
