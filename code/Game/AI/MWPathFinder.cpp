#include "AI/MWPathFinder.h"

#include "World/SerializePlaceholderTag.h"

MWPathFinder::~MWPathFinder()
{
    for (Result& result : results) delete result.request;
}

bool MWPathFinder::Update(const VCGeoBoundingBox2D& viewBox, MWPathRequest*& request,
                          std::vector<VCGeoPoint2D>& points)
{
    lastViewBox = viewBox;
    if (results.empty()) return false;
    request = results.front().request;
    points = std::move(results.front().points);
    results.pop_front();
    return true;
}

uint32_t MWPathFinder::LoadGraph(VCFile&) { return 0; }

void MWPathFinder::Deliver(MWPathRequest* request, std::vector<VCGeoPoint2D> points)
{
    results.push_back({request, std::move(points)});
}

bool MWPathFinder::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "PATH"); }
