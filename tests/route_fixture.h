// A world of its own on a client rectangle: a private settings folder with nothing stored, and a fixed seed.
#pragma once

#include "shell/world.h"

#include <QTemporaryDir>

struct RouteFixture {
    QTemporaryDir folder;
    World world;

    RouteFixture(int32_t width, int32_t height, int64_t seed)
    {
        world.settingsFile = folder.filePath("settings.conf").toStdString();
        world.fixedSeed = seed;
        world.client = {0, 0, width, height};
    }
};
