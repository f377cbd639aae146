// Turning the battlefield's walkable rectangles and box obstacles into a Detour navmesh (one Recast solo
// tile), and into the fine walk grid that keeps moving agents out of obstacles without a mesh query.
// Everything here runs at scene load; nothing in this file is touched by the per-frame agent step.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

class dtNavMesh;

namespace lh {

struct NavBuildSettings {
    float cellSize = 0.25f;  // xz voxel, sized for a ~100 x 100 battlefield (400 x 400 cells)
    float cellHeight = 0.2f;
    float agentRadius = 0.5f;  // clearance the mesh keeps from obstacles and the ground's edge
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    // Hard keep-out around obstacles for moving agents. Kept well below agentRadius: path corners sit at
    // about agentRadius from an obstacle, minus contour simplification, and must stay reachable.
    float wallMargin = 0.1f;
    glm::vec3 snapExtents{4.0f, 4.0f, 4.0f};  // how far from the mesh a point may be and still snap onto it
    int maxGridCells = 4096 * 4096;           // larger fields coarsen the cell instead of exhausting memory
};

// An axis-aligned rectangle on the xz plane at height y.
struct NavRect {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    float y = 0;
};

struct NavBuildResult {
    dtNavMesh* mesh = nullptr;  // owned by the caller (dtFreeNavMesh); null on failure
    int polygons = 0;
    float cellSize = 0;  // the cell actually used (coarser than asked for a huge field)
    std::string error;
};

NavBuildResult buildNavMesh(const std::vector<NavRect>& grounds, const std::vector<NavRect>& obstacles,
                            const NavBuildSettings& settings);

// One bit per cell: the cell lies on a ground and clear of every obstacle grown by the wall margin.
// Obstacle cells are marked conservatively (any overlap), so a point in a walkable cell is never inside one.
class WalkGrid {
public:
    void build(const std::vector<NavRect>& grounds, const std::vector<NavRect>& obstacles, float cell,
               float margin, int maxCells);
    void clear();
    bool empty() const { return bits_.empty(); }
    float cell() const { return cell_; }
    float minX() const { return minX_; }
    float minZ() const { return minZ_; }
    float extentX() const { return width_ * cell_; }
    float extentZ() const { return height_ * cell_; }

    bool walkable(float x, float z) const {
        float fx = (x - minX_) * invCell_;
        float fz = (z - minZ_) * invCell_;
        if (!(fx >= 0.0f && fz >= 0.0f)) return false;  // also rejects NaN
        uint32_t ix = static_cast<uint32_t>(fx), iz = static_cast<uint32_t>(fz);
        if (ix >= width_ || iz >= height_) return false;
        size_t i = static_cast<size_t>(iz) * width_ + ix;
        return (bits_[i >> 6] >> (i & 63)) & 1u;
    }

private:
    void setRange(const NavRect& r, bool on, bool byCentre);

    std::vector<uint64_t> bits_;
    float minX_ = 0, minZ_ = 0, cell_ = 1, invCell_ = 1;
    uint32_t width_ = 0, height_ = 0;
};

}  // namespace lh
