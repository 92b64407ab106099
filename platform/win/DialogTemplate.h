// Dialog templates: the layout of a dialog and its controls in dialog
// units, kept in one table by template id. The code that owns a dialog
// registers its template (KW_REGISTER_DIALOG_TEMPLATE beside the dialog's
// class); the dialog manager creates the controls from it, converting
// dialog units with the template font's metrics.
#pragma once

#include "platform/win/WinApi.h"

#include <string>
#include <vector>

struct DialogItemTemplate {
    // Window class: "Button", "Edit", "Static", "ComboBox", "ListBox",
    // "ScrollBar", "SysListView32", "SysTreeView32", "msctls_progress32",
    // "msctls_updown32", or a registered class such as "MFCGridCtrl".
    std::string className;
    std::string text;
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0; // WS_CHILD is implied
    DWORD exStyle = 0;
};

struct DialogTemplate {
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    DWORD exStyle = 0;
    std::string caption;
    std::string fontFace = "MS Shell Dlg";
    int fontPointSize = 8;
    bool fontBold = false;
    std::vector<DialogItemTemplate> items;

    // Appends a visible control and answers it for further settings.
    DialogItemTemplate& AddItem(
        const char* className, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style)
    {
        DialogItemTemplate item;
        item.className = className;
        item.text = text;
        item.id = id;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.style = style | WS_VISIBLE;
        items.push_back(item);
        return items.back();
    }
};

// Registering an id again replaces the earlier template.
void RegisterDialogTemplate(const DialogTemplate& dialogTemplate);
// Null when no template of that id is registered.
const DialogTemplate* FindDialogTemplate(UINT id);

// Registers a template when the program starts; place it in the .cpp of the
// dialog class that uses it, so that it is linked whenever the class is.
struct DialogTemplateRegistrar {
    explicit DialogTemplateRegistrar(DialogTemplate (*make)());
};
#define KW_REGISTER_DIALOG_TEMPLATE(maker)                                                                   \
    static const DialogTemplateRegistrar kwDialogTemplate_##maker(&maker)

// Creates a dialog from a template. `dialogProc` may be null (the class
// library's dialogs handle their messages in C++).
HWND CreateDialogFromTemplate(
    const DialogTemplate& dialogTemplate, HWND parent, DLGPROC dialogProc, LPARAM initParam);
HWND CreateDialogParam(
    HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam);
INT_PTR DialogBoxParam(
    HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam);

// Pixel size of the base units of a font face and point size (the width is
// the mean width of the 52 letters, the height the font's cell height).
SIZE DialogBaseUnits(const char* face, int pointSize, bool bold = false);
