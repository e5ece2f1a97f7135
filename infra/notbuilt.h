#pragma once
// A step of the program that is not built yet logs so and lets the program go on as if the
// step had nothing to do. It never fabricates data or hides an error.
void LogNotBuilt(const char* step);
