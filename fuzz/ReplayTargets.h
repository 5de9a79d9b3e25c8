#pragma once
// The fuzz targets linked into the replay program, each under a name of its own (see CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplayTarget {
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
};

const std::vector<ReplayTarget> &replayTargets();
