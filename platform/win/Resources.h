// The program's one resource table: icons, bitmaps and menus by resource
// id, registered at start-up by the code that owns them and loaded with
// LoadIcon, LoadBitmap, LoadImage and LoadMenu. Standard icons (IDI_*) and
// cursors (IDC_*) need no registration.
#pragma once

#include "platform/win/WinApi.h"

#include <vector>

// Paints a resource picture of the given size into `dc` (a memory DC with
// a bitmap of that size selected). Icons get their transparency from what
// the painter leaves unpainted.
typedef void (*ResourcePainter)(HDC dc, int width, int height);

BOOL RegisterIconResource(UINT id, int width, int height, ResourcePainter painter);
// Registers the painter for an icon id that has no picture yet; an id that
// has one keeps it.
BOOL RegisterIconResourceIfNew(UINT id, int width, int height, ResourcePainter painter);
// Pixels as 0xAARRGGBB (straight alpha), rows from the top.
BOOL RegisterIconPixels(UINT id, int width, int height, const DWORD* argb);
BOOL RegisterBitmapResource(UINT id, int width, int height, ResourcePainter painter);
// Pixels as 0x00RRGGBB, rows from the top.
BOOL RegisterBitmapPixels(UINT id, int width, int height, const DWORD* rgb);
// A PNG file as an icon (IMAGE_ICON) or a bitmap (IMAGE_BITMAP).
BOOL RegisterImageFile(UINT id, LPCSTR pngPath, UINT type);

// One line of a menu resource: MF_POPUP opens a submenu with the given
// text, an entry with MF_END closes it; other entries are AppendMenu's
// flags, command id and text (MF_SEPARATOR for a separator).
struct MenuResourceItem {
    UINT flags;
    UINT id;
    LPCSTR text;
};
BOOL RegisterMenuResource(UINT id, const MenuResourceItem* items, int count);
// Removes a resource of any kind (tests).
void UnregisterResource(UINT id);
// The icon and bitmap ids that two or more painters have been registered
// for in this run, whether or not the later one replaced the picture: an
// id with two painters shows whichever came first or last, so each picture
// has one painter that every user calls (tests).
std::vector<UINT> ResourceIdsOfSeveralPainters();
