// World files: the six numbers beside a geo-referenced image (".jgw" beside
// a ".jpg", ".tfw" beside a ".tif") that place its pixels in the world.
// In file order: A (x size of a pixel), D and B (rotation terms), E (y size
// of a pixel, negative for north-up images), C and F (x and y of the centre
// of the upper-left pixel). A pixel at (column, row) lies at
// x = A·column + B·row + C, y = D·column + E·row + F.
#pragma once

#include <string>
#include <string_view>

struct WorldFile {
    double a = 0.0, d = 0.0, b = 0.0, e = 0.0, c = 0.0, f = 0.0;

    double X(double column, double row) const { return a * column + b * row + c; }
    double Y(double column, double row) const { return d * column + e * row + f; }
};

// The image's four corners in world coordinates (the outer edges of its
// corner pixels, as GDAL reads a world file), in the order the map's shell
// takes them: lower-left, lower-right, upper-right, upper-left.
struct WorldCorners {
    double x[4];
    double y[4];
};

// Reads the six numbers from the text of a world file. Each is one
// whitespace-separated word that is wholly a finite number; anything that
// follows the sixth is not looked at. False with `error` set to "Invalid
// world file." when a number is missing or is not a number, or when the six
// place every pixel on one line or point (no area).
bool ParseWorldFile(std::string_view text, WorldFile& world, std::string& error);

// The world file's path for an image: the image path without its last three
// characters followed by "jgw" for the extension "jpg" and "tfw" for "tif"
// (extension compared without regard to case). Empty for any other
// extension.
std::string WorldFilePathFor(const std::string& imagePath, const std::string& extension);

// Reads and parses the world file at `path`: "Failed to locate world file."
// when it cannot be read, else as ParseWorldFile.
bool ReadWorldFile(const std::string& path, WorldFile& world, std::string& error);

// The corners of an image of width x height pixels. False with "Invalid
// world file." when a corner lies beyond the range of a double (pixel sizes
// too large for the image).
bool ImageCorners(const WorldFile& world, int width, int height, WorldCorners& corners, std::string& error);
