// VCBlitLocks: the surfaces one locked blit holds, owned by that blit for its run. Source,
// destination and alpha surface are locked in that order; a surface that plays two roles is
// locked once, and whatever is still held is released on every way out.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/Draw/VCViewport.h"

class VCDrawManager;

class VCBlitLocks {
public:
    enum Role {
        Source = 0,
        Destination = 1,
        Alpha = 2
    };

    explicit VCBlitLocks(VCDrawManager& manager) : m_manager(manager) {}
    ~VCBlitLocks();
    VCBlitLocks(const VCBlitLocks&) = delete;
    VCBlitLocks& operator=(const VCBlitLocks&) = delete;

    // Locks `id` (without flags: sizes and key only) for the next role into `view`. A surface
    // that an earlier role holds lends its viewport instead. False when the lock fails.
    bool Lock(VCSurfaceId id, VCViewport& view);

    // Releases every surface held, in lock order; answers one bit (1 << role) per failure.
    unsigned ReleaseAll();
    // Releases in lock order up to the first failure and answers its role, or -1 when none
    // failed; the surfaces after it are released quietly.
    int ReleaseUntilFailure();

private:
    static constexpr int kRoles = 3;

    VCDrawManager& m_manager;
    VCSurfaceId m_ids[kRoles] = {};
    VCViewport m_views[kRoles];
    bool m_held[kRoles] = {}; // locked by this role and not yet released
    int m_count = 0;
};
