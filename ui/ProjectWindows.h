// The windows that may show or hold the open project's objects (points,
// figures, roads, parcels, surfaces). Every modeless dialog of the program is
// on the list from its first showing to its destruction, put there by the
// dialog base, and the project's close goes through the list: no window can
// be left out because nobody names them by hand. (The tool bars are the main
// frame's, which tells each of them.)
#pragma once

#include <vector>

class CXGDialog;

void AddProjectWindow(CXGDialog* dialog);
void RemoveProjectWindow(CXGDialog* dialog);

// The open project is closing and its objects are freed next: every modeless
// dialog on the list that has a window of its own closes (a dialog placed
// inside another window goes with it). The owners keep their objects and
// fill them anew from the next project when they show them again.
void CloseProjectWindows();

// The project's LandXML design is about to be freed while the project stays
// open: every dialog on the list lets go of it (CXGDialog::ForgetDesign).
void ForgetDesignInProjectWindows();
// The design is freed: every dialog on the list shows what is left
// (CXGDialog::ListDesignLeft).
void ListDesignLeftInProjectWindows();

// The dialogs on the list now, oldest first.
std::vector<CXGDialog*> ProjectWindows();
