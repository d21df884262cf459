/*
 * Keeps up to three surface locks for one blit, in slots filled in the order of the Lock calls. A
 * later role on the same surface copies the first one's viewport and stays unheld, so that surface
 * is released once. Both release methods and the destructor go by the held flags.
 */
#include "VCLIBNG/Draw/VCBlitLocks.h"

#include "VCLIBNG/Draw/VCDrawManager.h"

VCBlitLocks::~VCBlitLocks()
{
    for (int role = 0; role < m_count; ++role)
        if (m_held[role]) m_manager.ReleaseSurface(m_ids[role]);
}

bool VCBlitLocks::Lock(VCSurfaceId id, VCViewport& view)
{
    if (m_count == kRoles) return false;
    for (int role = 0; role < m_count; ++role) {
        // Ids are compared as given, so two ids for one surface must be mapped to the same one
        // before locking.
        if (m_ids[role] != id) continue;
        view = m_views[role];
        m_views[m_count] = view;
        m_ids[m_count++] = id;
        return true;
    }
    if (!m_manager.LockViewport(id, view, 0)) return false;
    m_views[m_count] = view;
    m_ids[m_count] = id;
    m_held[m_count++] = true;
    return true;
}

unsigned VCBlitLocks::ReleaseAll()
{
    unsigned failed = 0;
    for (int role = 0; role < m_count; ++role) {
        if (!m_held[role]) continue;
        m_held[role] = false;
        if (!m_manager.ReleaseSurface(m_ids[role])) failed |= 1u << role;
    }
    return failed;
}

int VCBlitLocks::ReleaseUntilFailure()
{
    for (int role = 0; role < m_count; ++role) {
        if (!m_held[role]) continue;
        // Cleared before the call, so the destructor does not try a failed release again.
        m_held[role] = false;
        if (!m_manager.ReleaseSurface(m_ids[role])) return role;
    }
    return -1;
}
