// Builds the level record of one sight obstacle, byte for byte as the sight hunk holds it, for
// our sample levels and the tests. A plain value filled by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "LevelWriter/LevelBytes.h"

class SightObstacleRecord {
public:
    struct Vertex {
        float x = 0.0f;
        float y = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
    };

    // Written as given: a count that disagrees with the vertices makes a malformed record.
    uint16_t vertexCount = 0;
    std::vector<Vertex> vertices;
    // The volume box, each corner in file order x, z, y.
    float boxMin[3] = {0.0f, 0.0f, 0.0f};
    float boxMax[3] = {0.0f, 0.0f, 0.0f};
    uint8_t hasArea = 0;
    uint16_t layer = 0;
    uint16_t areaId = 0;
    uint8_t stopsSight = 1;
    uint8_t stopsShots = 1;
    uint8_t furtherProperty = 0;
    uint8_t kindValue = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    uint8_t value3 = 0;

    // Sets the vertices and a matching count.
    void SetVertices(const std::vector<Vertex>& list);
    // Appends the record to out.
    void Write(LevelBytes& out) const;
};
