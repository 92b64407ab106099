// Small vector and matrix helpers of the scene kit (internal).
//
// Matrices follow the kit's public convention: a point is a row vector
// multiplied on the left, p' = p x M, so the translation sits in elements 12,
// 13 and 14 and "apply A, then B" is A x B.
#pragma once

#include <cmath>

namespace scene_detail {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;

    Vec3() = default;
    Vec3(double x_, double y_, double z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }
    explicit Vec3(const double* v)
        : x(v[0])
        , y(v[1])
        , z(v[2])
    {
    }

    Vec3 operator+(const Vec3& o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator-(const Vec3& o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator*(double s) const { return { x * s, y * s, z * s }; }
    Vec3 operator-() const { return { -x, -y, -z }; }
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x }; }
    double length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const
    {
        double len = length();
        return len > 0.0 ? *this * (1.0 / len) : Vec3 {};
    }
    void store(double* out) const
    {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
};

struct Matrix {
    double m[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    static Matrix identity() { return {}; }
    static Matrix translation(double x, double y, double z)
    {
        Matrix r;
        r.m[12] = x;
        r.m[13] = y;
        r.m[14] = z;
        return r;
    }
    static Matrix scaling(double x, double y, double z)
    {
        Matrix r;
        r.m[0] = x;
        r.m[5] = y;
        r.m[10] = z;
        return r;
    }
    // Rotation by an angle in degrees about the x (axis 0), y (1) or z (2)
    // axis, counter-clockwise when looking from the positive axis.
    static Matrix rotation(int axis, double degrees);

    // this x o: this transformation first, then o.
    Matrix operator*(const Matrix& o) const
    {
        Matrix r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double s = 0.0;
                for (int k = 0; k < 4; ++k)
                    s += m[i * 4 + k] * o.m[k * 4 + j];
                r.m[i * 4 + j] = s;
            }
        }
        return r;
    }

    bool isIdentity() const
    {
        static const Matrix id;
        for (int i = 0; i < 16; ++i) {
            if (m[i] != id.m[i])
                return false;
        }
        return true;
    }

    Vec3 apply(const Vec3& p) const
    {
        double x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
        double y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
        double z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
        double w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
        if (w != 1.0 && w != 0.0)
            return { x / w, y / w, z / w };
        return { x, y, z };
    }

    // The inverse; false (and the identity) when the matrix is singular.
    bool inverse(Matrix& out) const;
};

inline Matrix Matrix::rotation(int axis, double degrees)
{
    double a = degrees * 3.14159265358979323846 / 180.0;
    double c = std::cos(a), s = std::sin(a);
    Matrix r;
    switch (axis) {
    case 0:
        r.m[5] = c;
        r.m[6] = s;
        r.m[9] = -s;
        r.m[10] = c;
        break;
    case 1:
        r.m[0] = c;
        r.m[2] = -s;
        r.m[8] = s;
        r.m[10] = c;
        break;
    default:
        r.m[0] = c;
        r.m[1] = s;
        r.m[4] = -s;
        r.m[5] = c;
        break;
    }
    return r;
}

// Rotates v about the unit axis by an angle in radians (right-hand rule).
inline Vec3 rotateAbout(const Vec3& v, const Vec3& axis, double radians)
{
    double c = std::cos(radians), s = std::sin(radians);
    return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1.0 - c));
}

} // namespace scene_detail
