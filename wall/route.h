// Route generation: a random wall of holds and cracks over the client rectangle, and the starting stances.
#pragma once

#include "core/world.h"

#include <cstddef>

// Allocates a table; a test replaces it to make an allocation fail.
extern void* (*allocateTable)(std::size_t bytes);

// The side of the wall's square cells, from the reach of an arm and the hold spacing.
int32_t cellSizeFor(const BodyDimensions& body, int32_t holdSpacing);

// What route generation takes from the settings: the size and the hold spacing, held to their ranges.
struct RouteSettings {
    int32_t size;
    int32_t holdSpacing;
};

// Reads the settings through the world's route source into its colours and body, and returns the size and hold
// spacing held to their ranges.
RouteSettings loadSettings(World& world);

// The seed of the route about to start: the route source's, or from the clock.
int32_t routeSeedFor(const World& world);

// Makes a new route on world.client; 1 when ready, 0 when a table could not be allocated.
int32_t startRoute(World& world);

// Frees the route's tables; the turn timer stops with them.
void endRoute(World& world);
