// The pictures of the instrument tool bar, its measure-mode menu and the
// level dialog's vial, drawn by us into the resource table once.
#pragma once

void RegisterInstrumentBarIcons();
