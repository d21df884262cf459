// Placeholder for the path finder that the world owns: requests queue here and come back with
// their path through Update; the search itself (worker thread, path graph) is not built yet,
// so results are only those handed to Deliver. The behaviour subsystem replaces it.
#pragma once

#include "AI/MWPathRequest.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include <cstdint>
#include <deque>
#include <vector>

class VCDrawManager;
class VCFile;

class MWPathFinder {
public:
    MWPathFinder() = default;
    ~MWPathFinder();
    MWPathFinder(const MWPathFinder&) = delete;
    MWPathFinder& operator=(const MWPathFinder&) = delete;

    // A finished search: true with the request (the caller's from then on) and its points.
    bool Update(const VCGeoBoundingBox2D& viewBox, MWPathRequest*& request,
                std::vector<VCGeoPoint2D>& points);
    // The path graph of the "MOVE" hunk; answers the bytes consumed (none yet).
    uint32_t LoadGraph(VCFile& file);
    void SetDrawManager(VCDrawManager* manager) { drawManager = manager; }
    void Start() { running = true; }
    void Stop() { running = false; }

    // Queues a finished search (the finder owns the request until Update hands it over).
    void Deliver(MWPathRequest* request, std::vector<VCGeoPoint2D> points);

    // The requests and results in a save.
    bool Serialize(VCFile& file);

    VCGeoBoundingBox2D lastViewBox;
    VCDrawManager* drawManager = nullptr;
    bool running = false;

private:
    struct Result {
        MWPathRequest* request;
        std::vector<VCGeoPoint2D> points;
    };
    std::deque<Result> results;
};
