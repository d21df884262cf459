// The elements of the running world filed by the cell their ground point lies in, so that a
// walking element finds the bodies near its step without reading every element. The filing
// outlives the world's update passes: every ground point written moves its element to its new
// cell, a deleted element leaves it, and the first gather of a pass compares the list with the
// one filed before and files again only the places that changed (added, removed or reordered
// elements), so a pass costs what moved rather than what is there. Gathers answer only while
// the list holds still (a `Steady` scope); outside one, or when the list was changed under it,
// they answer nothing and the caller reads the whole list as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

class MWElement;
class MWPositionInterface;

class MWElementCells {
public:
    // Opens the index over the list for its lifetime; the list must not change meanwhile (a
    // changed size or buffer is noticed and turns the index off). Scopes nest.
    class Steady {
    public:
        explicit Steady(const std::vector<MWElement*>& list);
        ~Steady();
        Steady(const Steady&) = delete;
        Steady& operator=(const Steady&) = delete;

    private:
        bool m_outer;
    };

    // Called by every writer of a ground point: refiles the element when its cell changed.
    static void NoteMoved(const MWPositionInterface* sprite);
    // Called as an element is deleted: it leaves the filing (another may take its address).
    static void NoteGone(const MWElement* element);
    // Drops the filing; the next gather files the whole list again (a loaded world).
    static void Forget();
    // The list positions, ascending, of the elements whose ground point may lie in the box (a
    // superset of those that do). False when the index is not open: read the whole list.
    static bool Gather(const VCGeoBoundingBox2D& box, std::vector<uint32_t>& positions);
};
