#pragma once
// The main display context's true pixels per inch, for drawing code below the display metrics
// (the vector canvas's curve precision follows it). 96 until the display metrics point it at
// their context.
#include <cstdint>

int32_t MainContextTruePPI();
// The field to read from now on; none goes back to 96.
void SetMainContextTruePPISource(const int32_t* TruePPI);
