// The instrument's menus that the tool bar opens: the EDM mode choice and
// the settings menu.
#include "totalstation/CT2Instrument.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "shell/MenuDlg.h"

void CT2Instrument::ChooseEdmMode(int allowPrism, int allowReflectorless)
{
    CMenuDlg menu;
    menu.SetCaption(LoadStr(65420, "Select EDM Mode"));
    const int current = GetCurrentEdmMode();
    for (int mode = 0; mode < 10; ++mode) {
        const CString name = GetEdmModeName(mode);
        // The list ends at the first mode the model does not have.
        if (name.IsEmpty())
            break;
        const int reflectorless = IsReflectorlessMode(mode);
        if ((reflectorless == 1 && allowReflectorless == 1) || (reflectorless == 0 && allowPrism == 1))
            menu.AddEntry(name, mode, mode == current ? 594 : 561);
    }
    if (menu.Run(0) != CMenuDlg::Picked)
        return;
    CWaitCursor wait;
    SelectEdmMode(menu.GetPickedIndex());
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}

// The settings menu's entries come with the instrument settings; until
// then the button opens nothing.
void CT2Instrument::ShowSettingsMenu()
{
}
