// A road centre line given by its curvature alone (lines, circular curves,
// clothoids), walked here by Gauss-Legendre quadrature of the heading, and
// the LandXML file whose points are that walk's: the reference the road
// geometry's stations, offsets and points are held against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace integrated_road {

// One element: its kind ("Line", "Curve", "Spiral"), its length and its
// curvature at the start and at the end, signed (+ turning right).
struct Piece {
    std::string kind;
    double length;
    double k0;
    double k1;
};

struct Place {
    double east = 0.0, north = 0.0;
    double heading = 0.0; // azimuth in radians
};

class Road {
public:
    Road(double east, double north, double azimuthDegrees, std::vector<Piece> pieces)
        : m_pieces(std::move(pieces))
    {
        m_start.east = east;
        m_start.north = north;
        m_start.heading = azimuthDegrees * M_PI / 180.0;
    }

    const std::vector<Piece>& Pieces() const { return m_pieces; }
    double Length() const
    {
        double total = 0.0;
        for (const Piece& p : m_pieces)
            total += p.length;
        return total;
    }
    // Distance along the road where piece i starts.
    double StartOf(size_t i) const
    {
        double s = 0.0;
        for (size_t j = 0; j < i; ++j)
            s += m_pieces[j].length;
        return s;
    }

    // The centre line at distance d (before the start the first piece runs
    // on backwards, beyond the end the last runs on), with its heading.
    Place At(double d) const
    {
        Place p = m_start;
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            const Piece& piece = m_pieces[i];
            const bool last = i + 1 == m_pieces.size();
            const double t = (d <= piece.length || last) ? d : piece.length;
            p = Advance(p, piece, t);
            if (t == d)
                return p;
            d -= piece.length;
        }
        return p;
    }
    // The point `offset` right of the centre line at distance d.
    Place Beside(double d, double offset) const
    {
        Place p = At(d);
        p.east += offset * std::cos(p.heading);
        p.north -= offset * std::sin(p.heading);
        return p;
    }

    // The road as a LandXML file: one set, one alignment starting at
    // `staStart`, its elements with the points of this walk; lengths in the
    // file's unit of `metresPerUnit` (the walk is in those units).
    std::string Xml(const char* setName, const char* name, double staStart, bool usFeet = false) const
    {
        std::string xml = "<?xml version=\"1.0\"?>\n<LandXML version=\"1.2\"><Units>";
        xml += usFeet ? "<Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicFeet\" "
                        "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" "
                        "directionUnit=\"decimal degrees\"/>"
                      : "<Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                        "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
                        "directionUnit=\"decimal degrees\"/>";
        xml += "</Units><Alignments name=\"" + std::string(setName) + "\">";
        xml += AlignmentXml(name, staStart);
        xml += "</Alignments></LandXML>\n";
        return xml;
    }

    std::string AlignmentXml(const char* name, double staStart) const
    {
        std::string xml = "<Alignment name=\"" + std::string(name) + "\" length=\"" + Number(Length())
            + "\" staStart=\"" + Number(staStart) + "\"><CoordGeom>";
        double s = 0.0;
        for (const Piece& piece : m_pieces) {
            const Place a = At(s);
            const Place b = At(s + piece.length);
            if (piece.kind == "Line") {
                xml += "<Line length=\"" + Number(piece.length) + "\">" + Point("Start", a) + Point("End", b)
                    + "</Line>";
            } else if (piece.kind == "Curve") {
                const double radius = 1.0 / std::fabs(piece.k0);
                const double side = piece.k0 > 0.0 ? 1.0 : -1.0;
                Place centre = a;
                centre.east += side * radius * std::cos(a.heading);
                centre.north -= side * radius * std::sin(a.heading);
                xml += "<Curve rot=\"" + Rot(piece.k0) + "\" radius=\"" + Number(radius) + "\" length=\""
                    + Number(piece.length) + "\">" + Point("Start", a) + Point("Center", centre) + Point("End", b)
                    + Point("PI", Crossing(a, b)) + "</Curve>";
            } else {
                xml += "<Spiral length=\"" + Number(piece.length) + "\" radiusStart=\"" + Radius(piece.k0)
                    + "\" radiusEnd=\"" + Radius(piece.k1) + "\" rot=\"" + Rot(piece.k0 != 0.0 ? piece.k0 : piece.k1)
                    + "\" spiType=\"clothoid\">" + Point("Start", a) + Point("PI", Crossing(a, b))
                    + Point("End", b) + "</Spiral>";
            }
            s += piece.length;
        }
        xml += "</CoordGeom></Alignment>";
        return xml;
    }

    static std::string Number(double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.9f", value);
        return text;
    }

private:
    // Five-point Gauss-Legendre over steps of at most 5 units: the heading
    // is a quadratic of the distance, and the position its sine and cosine
    // integrated.
    static Place Advance(Place from, const Piece& piece, double t)
    {
        static const double kNodes[5] = { 0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
            0.9061798459386640 };
        static const double kWeights[5] = { 0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
            0.2369268850561891, 0.2369268850561891 };
        auto heading = [&](double u) {
            return from.heading + piece.k0 * u + (piece.k1 - piece.k0) * u * u / (2.0 * piece.length);
        };
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(t) / 5.0)));
        const double h = t / steps;
        Place p = from;
        for (int i = 0; i < steps; ++i) {
            const double mid = (i + 0.5) * h;
            for (int k = 0; k < 5; ++k) {
                const double u = mid + kNodes[k] * h / 2.0;
                p.east += kWeights[k] * h / 2.0 * std::sin(heading(u));
                p.north += kWeights[k] * h / 2.0 * std::cos(heading(u));
            }
        }
        p.heading = heading(t);
        return p;
    }
    // Where the tangents at a and b cross.
    static Place Crossing(const Place& a, const Place& b)
    {
        const double ae = std::sin(a.heading), an = std::cos(a.heading);
        const double be = std::sin(b.heading), bn = std::cos(b.heading);
        const double det = ae * bn - an * be;
        const double along = ((b.east - a.east) * bn - (b.north - a.north) * be) / det;
        Place c = a;
        c.east += along * ae;
        c.north += along * an;
        return c;
    }
    static std::string Point(const char* tag, const Place& p)
    {
        return "<" + std::string(tag) + ">" + Number(p.north) + " " + Number(p.east) + "</" + tag + ">";
    }
    static std::string Rot(double k) { return k > 0.0 ? "cw" : "ccw"; }
    static std::string Radius(double k) { return k == 0.0 ? std::string("INF") : Number(1.0 / std::fabs(k)); }

    std::vector<Piece> m_pieces;
    Place m_start;
};

} // namespace integrated_road
