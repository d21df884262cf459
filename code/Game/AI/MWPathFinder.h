// Placeholder for the path finder that the world owns: requests queue here and come back with
// their path through Update; the search itself (worker thread, path graph) is not built yet,
// so results are only those handed to Deliver. The behaviour subsystem replaces it.
#pragma once

#include "AI/MWPathRequest.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"

#include "Geometry/VCGeoSegment2D.h"
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class VCDrawManager;
class VCFile;
class MWEngine;
class MWSectorMotionArea;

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

    // ---------------------------------------------------------------------------------------
    // The motion half of the "MOVE" hunk, filled by the grid's reader.
public:
    // One motion area (or lift) of a layer with the boundary segments the hunk gives for it.
    // The area belongs to the grid.
    struct MotionAreaRecord {
        MWSectorMotionArea* area = nullptr;
        std::vector<VCGeoSegment2D> segments;
    };
    // Per layer, in hunk order: the area records, and a second list per layer that the graph
    // search fills. Owned by the finder.
    std::vector<std::vector<std::unique_ptr<MotionAreaRecord>>> motionAreas;
    std::vector<std::vector<MotionAreaRecord*>> secondAreas;
    // The world whose log the finder reports to once the graph is loaded.
    void SetLog(const MWEngine* engine) { log = engine; }
    const MWEngine* log = nullptr;
};
