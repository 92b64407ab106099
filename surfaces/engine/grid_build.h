// The grid of the current surface: its frame (origin, cell sizes and
// counts) and its node values from the TIN, a polynomial trend or kriging.
#pragma once

#include "surfaces/engine/lf_settings.h"

// Where a grid lies: origin, far corner, cell sizes and counts.
struct lf_grid_layout {
    double x0, y0, x1, y1;
    double dx, dy;
    int nc, nr;
};
// The layout over the frame (x0, y0)-(x1, y1) for `points` points, from the
// grid settings (cell size or count, cell factor and bounds, pin point);
// false when the frame has no width or height.
bool grid_layout(double x0, double y0, double x1, double y1, uint32_t points, lf_grid_layout& out);
// Frames and allocates csrf's grid from the grid settings; 0, or 1 when
// no grid could be made (after its message).
int grid_frame();
// The x of every grid column and the y of every row (rebuilt only when the
// frame changed); false when they cannot be had.
bool grid_coords(const std::vector<double>** xs, const std::vector<double>** ys);
// Builds csrf's grid by the `gmethod` setting.
void grid_build();
// Fills the grid with a least-squares polynomial trend of the points.
void grid_trend();
void grid_report();
// Sets the window record from two opposite corners p and q and the switch.
void window_set(const lf_point* p, const lf_point* q, lf_window* window, int16_t mode);
void window_draw(const lf_window* window);
// A node range along one axis for a span [low, high] of a triangle: the
// first and last node, with `margin` cells either side, within 0 .. count.
void grid_span(double low, double high, double origin, double cell, int count, double margin_low, double margin_high,
    int& first, int& last);
