// The random numbers of play. The game links random.cpp; a test build may link a version of
// random_between that answers from a script.
#pragma once

#include <random>

// The source of play's random numbers. The game seeds it from the system's entropy; tests
// seed it.
using Rng = std::mt19937_64;

// A value drawn uniformly from the closed range [low, high].
int random_between(Rng& rng, int low, int high);
