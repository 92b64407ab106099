// The scene kit's segment tree: segments addressed by name paths and keys,
// the open-segment stack, deletion and flushing, includes and styles, keys and
// their renumbering, searches, user data and aliases.
//
// Name paths: "/a/b" from the root, "a/b" from the open segment (the root
// when none is open), "." the open segment, ".." its owner, "?alias/rest"
// through an alias ("?include library" and "?style library" are predefined),
// "@<key>" an anonymous segment in a path the kit wrote. Names are compared
// exactly, case included.
//
// Filters name kinds of contents, separated by commas: "everything",
// "geometry", "segments", "includes", "styles", "attributes" (flush only) and
// the geometry kinds ("markers", "polylines", "lines", "polygons", "shells",
// "text", "images", "circular arcs", "circles", "grids").
#pragma once

#include "platform/scene/SceneTypes.h"

#include <cstdint>
#include <string>

// Opens a segment by name, creating it (and missing owners) first; "" opens a
// new anonymous segment inside the open one. Returns its key, or -1 when the
// name cannot be resolved (an unknown alias, a key that is no sub-segment).
// Every successful open must be paired with a close.
SceneKey scene_open_segment(const char* name);
// Opens an existing segment by key; -1 (and nothing opened) when the key is
// not a live segment.
SceneKey scene_open_segment_by_key(SceneKey key);
void scene_close_segment();
// Creates a segment (and missing owners) without opening it.
SceneKey scene_create_segment(const char* name);
// Key of an existing segment, -1 when there is none (nothing is created).
SceneKey scene_find_segment(const char* name);
// Key of the open segment, -1 when none is open.
SceneKey scene_show_open_segment();

// Deletes a segment with its tree, a geometry item, an include or a style.
void scene_delete_by_key(SceneKey key);
// Deletes a segment by name; nothing when there is none.
void scene_delete_segment(const char* name);
// Removes the contents of a segment that the filter selects. "everything"
// also removes the segment's own attributes.
void scene_flush_contents(const char* segment, const char* filter);
// Moves a segment (with its tree) to a new name path; keys stay. False when
// the source is missing, the target name is taken or the target lies inside
// the source.
bool scene_move_segment(const char* oldName, const char* newName);

// Includes a segment into the open one: its tree is drawn there with the
// includer's attributes as its inherited ones. Returns the include's key.
SceneKey scene_include_segment(const char* name);
SceneKey scene_include_segment_by_key(SceneKey segment);
// Styles the open segment after a segment: that segment's attributes apply
// as if they were set here, below the ones set here. Returns the style's key.
SceneKey scene_style_segment(const char* name);
SceneKey scene_style_segment_by_key(SceneKey segment);
// The segment an include or style refers to; -1 when the key is neither or
// the segment is gone.
SceneKey scene_show_include_segment(SceneKey include);
SceneKey scene_show_style_segment(SceneKey style);
// Number of items of the open segment that the filter selects; the filter
// may also name "style", "include" or an attribute ("color", "visibility",
// "selectability", "camera", "modelling matrix", "marker symbol", "user data").
int scene_show_existence(const char* filter);

// Type text of a key: "segment", "include", "style", "marker", "polyline",
// "polygon", "shell", "line", "circular arc", "circle", "text", "image",
// "grid"; "invalid" for a key that names nothing.
std::string scene_show_key_type(SceneKey key);
// Status of a key: "invalid" when it names nothing, "local" for a number
// given in a segment's local scope, else "global".
std::string scene_show_key_status(SceneKey key);
// Key of the segment that owns an item (or of a segment's owner); -1 for the
// root or an invalid key.
SceneKey scene_show_owner(SceneKey key);
// Full name path of a segment ("/" for the root, "" for an invalid key).
std::string scene_show_segment_name(SceneKey segment);
// Gives an item a number of the caller's in the scope "global" or "local"
// (unique among the items of its segment) and returns it. A new key of -1
// takes the number away and returns the kit's own key. -1 when the key is
// invalid, the new key is below -1 or taken in that scope.
SceneKey scene_renumber_key(SceneKey key, SceneKey newKey, const char* scope);

// Searches. They nest: each begin pushes a search that its end removes, and
// finds read the innermost one. Results are taken when the search begins, so
// the tree may be changed while they are read.
void scene_begin_contents_search(const char* segment, const char* filter);
// Next item: its type text and key; false at the end.
bool scene_find_contents(std::string* type, SceneKey* key);
void scene_end_contents_search();
// Sub-segments whose name path matches a pattern ("*" any name, "a*"; a path
// before the last component names the segment searched).
void scene_begin_segment_search(const char* pattern);
// Next full name path; false at the end.
bool scene_find_segment(std::string* path);
void scene_end_segment_search();

// User data of the open segment by index (pointer-sized values of the caller).
void scene_set_user_index(long index, intptr_t value);
void scene_unset_user_index(long index);
bool scene_show_user_index(long index, intptr_t* value);
bool scene_show_user_index_by_key(SceneKey segment, long index, intptr_t* value);

// Aliases: "?name" stands for a path. Names are compared without case.
void scene_define_alias(const char* alias, const char* path);
void scene_undefine_alias(const char* alias);

// System options are kept for the program to read back; they change nothing.
void scene_define_system_options(const char* options);
std::string scene_show_system_options();

// Empties the whole database (every segment, alias, texture and callback).
// Keys handed out before may name new items afterwards: drop them all.
void scene_reset_system();
