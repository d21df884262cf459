// The bare frame that a whole mission frame is measured against: the background under the view,
// a grey frame box from a surface of its own for each visible piece, and the flip.
#pragma once

#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"

#include <chrono>
#include <cstdint>
#include <vector>

class BareFrameSequence {
public:
    // `view` is the level rectangle the map area shows; it lands on `screenView`.
    BareFrameSequence(VCDrawManager& drawManager, VCSurfaceId background,
                      const VCGeoBoundingBox2D& view, const VCGeoBoundingBox2D& screenView)
        : m_drawManager(drawManager), m_background(background), m_view(view),
          m_screenView(screenView)
    {}
    ~BareFrameSequence()
    {
        for (const Piece& p : m_pieces) m_drawManager.DeleteSurface(p.surface);
    }
    BareFrameSequence(const BareFrameSequence&) = delete;
    BareFrameSequence& operator=(const BareFrameSequence&) = delete;

    // A piece at a level position; one outside the view is left out.
    void AddPiece(float left, float top, uint16_t width, uint16_t height)
    {
        if (left + width <= m_view.min.x || left >= m_view.max.x || top + height <= m_view.min.y ||
            top >= m_view.max.y)
            return;
        AddScreenPiece(left - m_view.min.x, top - m_view.min.y, width, height);
    }
    // A piece at a screen position, wherever the view lies (the head-up display's, a map's).
    void AddScreenPiece(float x, float y, uint16_t width, uint16_t height)
    {
        const VCSurfaceId surface = m_drawManager.CreateSurface(width, height, 0);
        m_drawManager.Fill(surface, nullptr, 0x8410, 0);
        m_pieces.push_back({surface, VCGeoBoundingBox2D(0, 0, width, height),
                            VCGeoBoundingBox2D(x, y, x + width, y + height)});
    }
    size_t PieceCount() const { return m_pieces.size(); }

    // Milliseconds of one frame: `warm` frames first, then the mean of `frames`.
    double MeasureFrame(uint32_t warm, uint32_t frames)
    {
        for (uint32_t i = 0; i < warm; ++i) Frame();
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < frames; ++i) Frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count() /
               frames;
    }

private:
    struct Piece {
        VCSurfaceId surface;
        VCGeoBoundingBox2D source, destination;
    };
    void Frame()
    {
        m_drawManager.Blit(m_background, &m_view, kVCScreenSurfaceId, &m_screenView, 0);
        for (const Piece& p : m_pieces)
            m_drawManager.Blit(p.surface, &p.source, kVCScreenSurfaceId, &p.destination,
                               kVCBlitColorKey);
        m_drawManager.Flip();
    }

    VCDrawManager& m_drawManager;
    VCSurfaceId m_background;
    VCGeoBoundingBox2D m_view, m_screenView;
    std::vector<Piece> m_pieces;
};
