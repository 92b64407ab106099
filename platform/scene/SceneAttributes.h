// Attributes of the open segment, set by the option texts the program uses.
// A segment inherits every attribute it does not set from its owner (or, for
// a segment reached through an include, from the includer); a style segment's
// attributes apply below the styled segment's own.
//
// Kinds of geometry named in visibility, selectability and colour options:
// "faces", "edges", "lines" (polylines, lines, arcs), "markers", "text",
// "images", "lights", "windows" (the window background, colour only), and the
// groups "geometry" (all drawn kinds) and "everything". A bare "on" or "off"
// means "everything=on" or "everything=off".
#pragma once

#include "platform/scene/SceneTypes.h"

#include <string>

// Visibility: "faces=on", "edges=on,markers=off", "off", "text=off".
void scene_set_visibility(const char* options);
void scene_unset_visibility();
// Removes the open segment's own setting for one kind ("markers", "lines",
// "text") so that it inherits again.
void scene_unset_one_visibility(const char* kind);
// Selectability: "everything=off,geometry=on", "markers=on", "off".
void scene_set_selectability(const char* options);
void scene_unset_selectability();
void scene_unset_one_selectability(const char* kind);
// The open segment's own visibility or selectability as an option text that
// the setters take back ("faces=on,markers=off"); false when it sets none.
bool scene_show_visibility(std::string* options);
bool scene_show_selectability(std::string* options);

// Colour by name or option: "green" (all geometry), "faces=green, edges=red",
// "lines=grey", "faces=texture0" (a texture by name), "windows=white",
// "lines=(r=0.5 g=0.5 b=1)". Names: black, white, red, green, blue, yellow,
// cyan, magenta, grey (gray), light grey, dark grey, orange, brown, pink,
// purple, navy.
void scene_set_color(const char* options);
// Colour by index into the net colour map, for kinds like "edges,faces".
void scene_set_color_by_index(const char* kinds, double index);
// Colour by value, red, green and blue from 0 to 1.
void scene_set_color_by_value(const char* kinds, double red, double green, double blue);
void scene_unset_color();
void scene_unset_one_color(const char* kind);
// The colour map: count entries of red, green and blue from 0 to 1.
void scene_set_color_map_by_value(int count, const float* rgb);
void scene_unset_color_map();

// Markers: symbol ("+", "x", ".", "*", "()", "(*)", "[]", "<>", "/\", "|>",
// ...) and size (1 is 3 % of the window height).
void scene_set_marker_symbol(const char* symbol);
void scene_set_marker_size(double size);
// Lines: pattern ("----" solid, "- -" dashed, "...." dotted, "-.-." dash-dot)
// and weight in pixels.
void scene_set_line_pattern(const char* pattern);
void scene_set_line_weight(double weight);
void scene_set_face_pattern(const char* pattern);
// Text: font options "name = tahoma.ttf, size=9pt, transforms=off" with sizes
// in px, pt, sru (share of the window height), wru (the same) or oru (world
// units), and alignment: first character horizontal ("<" left, "*" centre,
// ">" right), second vertical ("^" top, "*" centre, "v" bottom).
void scene_set_text_font(const char* options);
void scene_set_text_alignment(const char* alignment);
// "left" or "right".
void scene_set_handedness(const char* handedness);

// Option sets kept per segment and inherited option by option.
void scene_set_heuristics(const char* options);
void scene_set_rendering_options(const char* options);
void scene_unset_rendering_options();
void scene_unset_one_rendering_option(const char* name);
void scene_set_user_options(const char* options);
void scene_unset_user_options();
void scene_set_driver_options(const char* options);
// Drawing callbacks: "draw dc polyline = arrow_line", "draw dc marker = name".
void scene_set_callback(const char* options);
void scene_unset_callback();

// Direction of the light on lit faces (the view direction when not set).
void scene_set_light_direction(double x, double y, double z);

// Modelling transformations of the open segment, applied before the owner's.
void scene_translate_object(double x, double y, double z);
void scene_rotate_object(double xDegrees, double yDegrees, double zDegrees);
void scene_scale_object(double x, double y, double z);
// Row-vector matrix, translation in elements 12 to 14.
void scene_set_modelling_matrix(const float matrix[16]);
void scene_unset_modelling_matrix();
bool scene_show_modelling_matrix(float matrix[16]);

// Net attributes of a segment as seen along a path: path[0] is the segment,
// path[1..] the include keys through which it is reached, innermost first
// (an empty remainder means the segment's own owners only).
struct SceneNetAttributes {
    bool faces = true, edges = true, lines = true, markers = true, text = true, images = true, lights = true;
    bool selectFaces = false, selectEdges = false, selectLines = false, selectMarkers = false,
         selectText = false;
    // Colours resolved to red, green, blue (0..1).
    float faceColor[3] = { 0, 0, 0 };
    float edgeColor[3] = { 0, 0, 0 };
    float lineColor[3] = { 0, 0, 0 };
    float markerColor[3] = { 0, 0, 0 };
    float textColor[3] = { 0, 0, 0 };
    float windowColor[3] = { 1, 1, 1 };
    std::string faceTexture; // texture named as the face colour, else empty
    std::string markerSymbol;
    double markerSize = 1.0;
    std::string linePattern;
    double lineWeight = 1.0;
    std::string fontName;
    double fontSize = 0.0;
    std::string fontSizeUnit; // "px", "pt", "sru", "wru", "oru"
    std::string textAlignment;
    bool rightHanded = false;
    bool colorLocked = false;
    std::string dcPolylineCallback;
    std::string dcMarkerCallback;
    SceneCamera camera;
};
bool scene_show_net_attributes(int count, const SceneKey* path, SceneNetAttributes* out);
// One option of the net option sets along a segment's owners: heuristics,
// rendering, user or driver options (kind "heuristics", "rendering options",
// "user options", "driver options"). False when no segment sets it.
bool scene_show_net_option(SceneKey segment, const char* kind, const char* name, std::string* value);
