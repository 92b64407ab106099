/*
 * Turns a short marker text into cairo paths drawn in the source the caller has set.
 * drawMarkerSymbol splits the text into an enclosing shape and an inner symbol, then lets
 * shapePath lay out the outline and plus, cross or dot add the inside. shapePath, plus and cross
 * only add to the current path, so a fill or stroke must follow them, while dot fills at once.
 */
#include "platform/scene/SceneMarkers.h"

#include <cmath>

namespace scene_detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Shape {
    None,
    Circle,
    DoubleCircle,
    Square,
    Diamond,
    TriangleUp,
    TriangleDown,
    TriangleRight,
    TriangleLeft
};

// Adds a closed outline reaching r from the centre along both axes; None adds nothing. In cairo's
// default space y grows downwards, so y - r is the top edge.
void shapePath(cairo_t* cr, Shape shape, double x, double y, double r)
{
    switch (shape) {
    case Shape::Circle:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        break;
    // Each arc starts its own sub-path, or cairo would join the two circles with a line. Both run
    // in the same direction, so under the default winding rule a fill covers the whole disc and
    // leaves no ring.
    case Shape::DoubleCircle:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r * 0.55, 0, 2 * kPi);
        break;
    case Shape::Square:
        cairo_rectangle(cr, x - r, y - r, 2 * r, 2 * r);
        break;
    case Shape::Diamond:
        cairo_move_to(cr, x, y - r);
        cairo_line_to(cr, x + r, y);
        cairo_line_to(cr, x, y + r);
        cairo_line_to(cr, x - r, y);
        cairo_close_path(cr);
        break;
    case Shape::TriangleUp:
        cairo_move_to(cr, x, y - r);
        cairo_line_to(cr, x + r, y + r);
        cairo_line_to(cr, x - r, y + r);
        cairo_close_path(cr);
        break;
    case Shape::TriangleDown:
        cairo_move_to(cr, x - r, y - r);
        cairo_line_to(cr, x + r, y - r);
        cairo_line_to(cr, x, y + r);
        cairo_close_path(cr);
        break;
    case Shape::TriangleRight:
        cairo_move_to(cr, x - r, y - r);
        cairo_line_to(cr, x + r, y);
        cairo_line_to(cr, x - r, y + r);
        cairo_close_path(cr);
        break;
    case Shape::TriangleLeft:
        cairo_move_to(cr, x + r, y - r);
        cairo_line_to(cr, x - r, y);
        cairo_line_to(cr, x + r, y + r);
        cairo_close_path(cr);
        break;
    case Shape::None:
        break;
    }
}

void plus(cairo_t* cr, double x, double y, double r)
{
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x, y + r);
}

void cross(cairo_t* cr, double x, double y, double r)
{
    cairo_move_to(cr, x - r, y - r);
    cairo_line_to(cr, x + r, y + r);
    cairo_move_to(cr, x - r, y + r);
    cairo_line_to(cr, x + r, y - r);
}

void dot(cairo_t* cr, double x, double y, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
}

} // namespace

void drawMarkerSymbol(cairo_t* cr, const std::string& symbol, double x, double y, double diameter, bool solid)
{
    double r = diameter / 2.0;
    if (r < 0.5)
        r = 0.5;
    cairo_save(cr);
    cairo_set_line_width(cr, diameter >= 12.0 ? 1.5 : 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The path is not part of what cairo_save keeps, so a path the caller had begun is dropped
    // here and does not come back with cairo_restore.
    cairo_new_path(cr);

    Shape shape = Shape::None;
    std::string inner;
    size_t n = symbol.size();
    // Tested before the single brackets, since "(())" also begins with "(" and ends with ")". The
    // length of at least 4 keeps n - 4 from wrapping: "((x))" has n = 5 and leaves "x".
    if (n >= 4 && symbol.compare(0, 2, "((") == 0 && symbol.compare(n - 2, 2, "))") == 0) {
        shape = Shape::DoubleCircle;
        inner = symbol.substr(2, n - 4);
    } else if (n >= 2) {
        char a = symbol.front(), b = symbol.back();
        if (a == '(' && b == ')')
            shape = Shape::Circle;
        else if (a == '[' && b == ']')
            shape = Shape::Square;
        else if (a == '<' && b == '>')
            shape = Shape::Diamond;
        else if (a == '/' && b == '\\')
            shape = Shape::TriangleUp;
        else if (a == '\\' && b == '/')
            shape = Shape::TriangleDown;
        else if (a == '|' && b == '>')
            shape = Shape::TriangleRight;
        else if (a == '<' && b == '|')
            shape = Shape::TriangleLeft;
        if (shape != Shape::None)
            inner = symbol.substr(1, n - 2);
    }

    if (shape == Shape::None) {
        // A bare symbol.
        if (solid || symbol == ".") {
            // A bare symbol has no outline to fill, so its solid form is a disc of the full
            // radius. A plain "." takes a third of it but at least 1 pixel: diameter 12 gives
            // radius 2.
            dot(cr, x, y, solid ? r : std::max(1.0, r / 3.0));
        } else if (symbol == "x" || symbol == "X") {
            cross(cr, x, y, r * 0.75);
            cairo_stroke(cr);
        } else if (symbol == "*") {
            plus(cr, x, y, r);
            cross(cr, x, y, r * 0.7);
            cairo_stroke(cr);
        } else {
            plus(cr, x, y, r);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        return;
    }

    // The path is pulled in by half a pixel to make room for the stroke: with diameter 10, r is 5,
    // the path runs at 4.5 and the 1 pixel line ends at 5.
    double outline = r - 0.5;
    if (outline < 0.5)
        outline = 0.5;
    shapePath(cr, shape, x, y, outline);
    if (solid || inner == "*") {
        // Keeps the path, which the stroke below still needs.
        cairo_fill_preserve(cr);
    }
    cairo_stroke(cr);
    if (!solid) {
        double ir = outline * 0.45;
        if (inner == ".")
            dot(cr, x, y, std::max(0.75, ir * 0.6));
        else if (inner == "+") {
            plus(cr, x, y, ir);
            cairo_stroke(cr);
        } else if (inner == "x" || inner == "X") {
            cross(cr, x, y, ir);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

} // namespace scene_detail
