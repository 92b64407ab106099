// A point of three floats, as the view classes and their operators pass them.
#pragma once

struct HPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    HPoint() = default;
    HPoint(float x_, float y_, float z_ = 0.0f)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }
    void Set(float x_, float y_, float z_ = 0.0f)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    bool operator==(const HPoint& o) const { return x == o.x && y == o.y && z == o.z; }
};
