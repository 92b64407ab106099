// Values a hair below zero and what they show as at a number of decimal
// places, for every writer and box that shows a number at fixed places: a
// value that rounds to zero, minus zero among them, shows without a sign; a
// true negative keeps it.
#pragma once

#include <vector>

struct ValueAtPlaces {
    int places;
    double value;
    const char* shown;
};

inline const std::vector<ValueAtPlaces>& ValuesNearZero()
{
    static const std::vector<ValueAtPlaces> values = {
        { 0, -0.4, "0" },
        { 0, -0.0, "0" },
        { 0, -0.6, "-1" },
        { 1, -0.0, "0.0" },
        { 2, -0.001, "0.00" },
        { 2, -0.0, "0.00" },
        { 2, -0.006, "-0.01" },
        { 3, -0.0, "0.000" },
        { 6, -0.0000004, "0.000000" },
        { 6, -0.0, "0.000000" },
        { 6, -0.0000005001, "-0.000001" },
        { 6, -0.0000006, "-0.000001" },
        { 6, -0.006, "-0.006000" },
    };
    return values;
}

// Those of the values shown at one number of places.
inline std::vector<ValueAtPlaces> ValuesNearZeroAt(int places)
{
    std::vector<ValueAtPlaces> at;
    for (const ValueAtPlaces& v : ValuesNearZero())
        if (v.places == places)
            at.push_back(v);
    return at;
}
