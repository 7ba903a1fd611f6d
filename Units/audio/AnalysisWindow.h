#pragma once
// Analysis windows of n values.
#include <cstdint>

enum : int32_t {
    WIN_BlackmanHarris = 0,  // 4-term Blackman-Harris
    WIN_BlackmanNuttall = 1,
    WIN_Hann = 2,
    WIN_Hamming = 3,
    WIN_Triangle = 4,
    WIN_Gauss = 5,           // X = width
    WIN_Kaiser = 6,          // the vector library's Kaiser window with parameter X x 2 / n
    WIN_Tukey = 7,           // X = flat share; raised-cosine ends
    WIN_FlatTop = 8,
    WIN_Blackman = 9,        // X = alpha: (1 - X)/2 - cos/2 + (X/2) cos 2
};

// Fills Values with window Type (parameter X where the type has one) and returns the sum of its
// values. A single value is 1.0; an unknown type gives the rectangular window.
float MakeWindow(float* Values, int32_t N, int32_t Type, float X);
