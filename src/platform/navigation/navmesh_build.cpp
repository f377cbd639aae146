/*
 * Turns flat ground rectangles and obstacle boxes into two independent walkability structures.
 * buildNavMesh runs a chain in which each Recast stage feeds the next: voxel field, compact field
 * with obstacles cut out and clearance eroded, regions, contours, polygons with a detail mesh, and
 * last a single Detour tile. A stage that fails ends the chain with an error text and no mesh.
 * WalkGrid takes nothing from that chain; it sets bits for the grounds, then clears those under
 * grown obstacles.
 */
#include "platform/navigation/navmesh_build.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "DetourAlloc.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"

namespace lh {

namespace {

// Detour's default query filter passes a polygon only when its flags share a bit with the include
// mask, so a polygon left at 0 is not walked.
constexpr unsigned short kWalkFlag = 1;

// Older Recast releases (the browser build's) return nothing from rcRasterizeTriangles: they cannot fail
// there.
template <class Rasterize>
bool Rasterized(Rasterize&& rasterize) {
    if constexpr (std::is_void_v<std::invoke_result_t<Rasterize&>>) {
        rasterize();
        return true;
    } else {
        return static_cast<bool>(rasterize());
    }
}

// Recast objects must go back through their own free functions; with these deleters an early
// return in buildNavMesh releases what was built so far.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

NavBuildResult fail(std::string why) {
    NavBuildResult r;
    r.error = std::move(why);
    return r;
}

}  // namespace

NavBuildResult buildNavMesh(const std::vector<NavRect>& grounds, const std::vector<NavRect>& obstacles,
                            const NavBuildSettings& s) {
    if (grounds.empty()) return fail("no walkable ground");
    // Written as negated comparisons so that NaN is refused too.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return fail("cell size and height must be positive");

    float bmin[3] = {grounds[0].minX, grounds[0].y, grounds[0].minZ};
    float bmax[3] = {grounds[0].maxX, grounds[0].y, grounds[0].maxZ};
    for (const NavRect& g : grounds) {
        bmin[0] = std::min(bmin[0], g.minX), bmin[1] = std::min(bmin[1], g.y),
        bmin[2] = std::min(bmin[2], g.minZ);
        bmax[0] = std::max(bmax[0], g.maxX), bmax[1] = std::max(bmax[1], g.y),
        bmax[2] = std::max(bmax[2], g.maxZ);
    }
    // A span's top is the next cell boundary above the surface: starting the field just under a whole number
    // of cells below the (lowest) ground keeps the mesh within a thousandth of a cell of it, not a cell
    // above.
    bmin[1] -= (4.0f + 0.999f) * s.cellHeight;
    // Example for the floor above: ground at 0 and a cell height of 0.2 give -0.9998. The surface
    // is then 4.999 cells up, rounds to 5, and the span's top lands at 0.0002.
    bmax[1] += std::max(1.0f, s.agentHeight);

    // A field far larger than a battlefield coarsens the cell rather than allocating gigabytes.
    float cs = s.cellSize;
    const double area = double(bmax[0] - bmin[0]) * double(bmax[2] - bmin[2]);
    const double maxCells = std::max(1024, s.maxGridCells);
    // With the default limit of 16,777,216 cells, a 2000 x 2000 field at 0.25 would need 64
    // million, so the cell becomes 2000 / 4096 * 1.01, about 0.493, and each side about 4055
    // cells. The extra 1% leaves slack for rounding the sides to whole cells.
    if (area / (double(cs) * cs) > maxCells) cs = static_cast<float>(std::sqrt(area / maxCells)) * 1.01f;
    const float ch = s.cellHeight;

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = 45.0f;
    // Recast counts these three in voxels: the default settings give 10, 2 and 2. Height and
    // radius round up and climb rounds down, so rounding errs towards less walkable space. Recast
    // requires a height of at least 3. The radius divides by the coarsened cell, not the requested
    // one.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
    cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(s.agentClimb / ch)));
    cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cs)));
    cfg.maxEdgeLen = 0;               // flat ground: long edges cost nothing
    cfg.maxSimplificationError = cs;  // one cell, so corners stay clear of the wall margin
    // Counted in cells, not world units: at 0.25 an isolated island under 4 square units is
    // dropped, and a coarser cell raises that.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) return fail("walkable ground has no area");

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the heightfield");

    std::vector<float> verts;
    std::vector<int> tris;
    verts.reserve(grounds.size() * 12);
    tris.reserve(grounds.size() * 6);
    for (const NavRect& g : grounds) {
        const int base = static_cast<int>(verts.size() / 3);
        const float v[12] = {g.minX, g.y, g.minZ, g.minX, g.y, g.maxZ,
                             g.maxX, g.y, g.maxZ, g.maxX, g.y, g.minZ};
        verts.insert(verts.end(), v, v + 12);
        // Wound so the face normal points up, as Recast expects of walkable triangles.
        const int t[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        tris.insert(tris.end(), t, t + 6);
    }
    const int nt = static_cast<int>(tris.size() / 3);
    std::vector<unsigned char> areas(nt, RC_WALKABLE_AREA);
    auto rasterize = [&] {
        return rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                                    areas.data(), nt, *hf, cfg.walkableClimb);
    };
    if (!Rasterized(rasterize)) return fail("could not rasterize the ground");

    // Neighbouring cells are linked only when their floors differ by no more than walkableClimb,
    // so grounds at heights further apart stay disconnected.
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return fail("could not build the compact heightfield");
    // The later stages read only the compact field, so this memory can go before they allocate
    // theirs.
    hf.reset();

    // Obstacles cut through the whole height of the field: the battlefield is flat, so a box's vertical
    // extent only matters in the scene. Marking before erosion gives obstacles the agent clearance too.
    for (const NavRect& o : obstacles) {
        const float omin[3] = {o.minX, cfg.bmin[1], o.minZ};
        const float omax[3] = {o.maxX, cfg.bmax[1], o.maxZ};
        rcMarkBoxArea(&ctx, omin, omax, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("could not erode the walkable area");
    // Regions grow from this distance field, so it has to be computed after erosion and before
    // rcBuildRegions.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("could not build the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("could not build regions");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("could not build contours");
    if (cset->nconts == 0) return fail("nothing walkable is left once obstacles and clearance are taken off");

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("could not build polygons");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("could not build the detail mesh");
    if (pmesh->npolys == 0)
        return fail("nothing walkable is left once obstacles and clearance are taken off");
    // Polygon vertex indices are 16-bit, and 0xffff marks an unused slot.
    if (pmesh->nverts >= 0xffff) return fail("the mesh has too many vertices for one tile");

    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Zeroed so that fields not set below, such as the off-mesh connections, mean none.
    // dtCreateNavMeshData copies out of these borrowed arrays, so pmesh and dmesh may be freed on
    // return.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    // Mesh vertices are stored in whole cells, so Detour needs the cell sizes of the bake to get
    // world positions back; s.cellSize would misplace them once the cell was coarsened.
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("could not create the navmesh data");
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) {
        dtFree(data);
        return fail("out of memory for the navmesh");
    }
    // With DT_TILE_FREE_DATA the mesh owns the buffer once init succeeds; after a failure it is
    // still ours, hence the separate dtFree.
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        return fail("could not initialise the navmesh");
    }
    NavBuildResult r;
    r.mesh = mesh;
    r.polygons = pmesh->npolys;
    r.cellSize = cs;
    return r;
}

// ---------------------------------------------------------------- WalkGrid

void WalkGrid::clear() {
    // Zero dimensions make walkable return false before it would index the empty bits.
    bits_.clear();
    width_ = height_ = 0;
}

void WalkGrid::build(const std::vector<NavRect>& grounds, const std::vector<NavRect>& obstacles, float cell,
                     float margin, int maxCells) {
    clear();
    if (grounds.empty() || !(cell > 0.0f)) return;
    float minX = grounds[0].minX, minZ = grounds[0].minZ, maxX = grounds[0].maxX, maxZ = grounds[0].maxZ;
    for (const NavRect& g : grounds) {
        minX = std::min(minX, g.minX), minZ = std::min(minZ, g.minZ);
        maxX = std::max(maxX, g.maxX), maxZ = std::max(maxZ, g.maxZ);
    }
    const double area = double(maxX - minX) * double(maxZ - minZ);
    const double limit = std::max(1024, maxCells);
    if (area / (double(cell) * cell) > limit) cell = static_cast<float>(std::sqrt(area / limit)) * 1.01f;
    cell_ = cell;
    invCell_ = 1.0f / cell;
    minX_ = minX;
    minZ_ = minZ;
    // Rounded up so a partial last cell is kept: 10.1 units at 0.25 is 40.4, hence 41 columns. A
    // zero extent still gets one.
    width_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil((maxX - minX) * invCell_)));
    height_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil((maxZ - minZ) * invCell_)));
    // One bit per cell in 64-bit words, rounded up: 41 x 41 = 1681 cells take 27 words.
    bits_.assign((static_cast<size_t>(width_) * height_ + 63) / 64, 0);

    // Grounds go first: set after the obstacles, they would turn cut-out cells back on.
    for (const NavRect& g : grounds) setRange(g, true, true);
    const float m = std::max(0.0f, margin);
    for (const NavRect& o : obstacles)
        setRange(NavRect{o.minX - m, o.minZ - m, o.maxX + m, o.maxZ + m, o.y}, false, false);
}

// byCentre: cells whose centre lies inside r; otherwise every cell the rectangle touches.
void WalkGrid::setRange(const NavRect& r, bool on, bool byCentre) {
    const float shift = byCentre ? 0.5f : 0.0f;
    // Take edges at 0.6 and 2.4 cells. By centre only cell 1 qualifies, since 1.5 lies between
    // them while 0.5 and 2.5 do not; by touch, cells 0, 1 and 2 do.
    auto lo = [&](float v, float origin, uint32_t n) {
        // Clamping before the integer cast keeps far values in range and leaves an empty loop for
        // a rectangle well outside the grid.
        float f = byCentre ? std::ceil((v - origin) * invCell_ - shift) : std::floor((v - origin) * invCell_);
        return static_cast<int64_t>(std::clamp(f, 0.0f, static_cast<float>(n)));
    };
    auto hi = [&](float v, float origin, uint32_t n) {  // exclusive
        float f = byCentre ? std::floor((v - origin) * invCell_ - shift) + 1.0f
                           : std::floor((v - origin) * invCell_) + 1.0f;
        return static_cast<int64_t>(std::clamp(f, 0.0f, static_cast<float>(n)));
    };
    const int64_t x0 = lo(r.minX, minX_, width_), x1 = hi(r.maxX, minX_, width_);
    const int64_t z0 = lo(r.minZ, minZ_, height_), z1 = hi(r.maxZ, minZ_, height_);
    for (int64_t z = z0; z < z1; ++z)
        for (int64_t x = x0; x < x1; ++x) {
            // Row-major, the layout walkable reads: index 130 is word 2, bit 2. The shifted 1 must
            // be 64 bits wide to reach the upper half of a word.
            const size_t i = static_cast<size_t>(z) * width_ + static_cast<size_t>(x);
            if (on)
                bits_[i >> 6] |= (uint64_t{1} << (i & 63));
            else
                bits_[i >> 6] &= ~(uint64_t{1} << (i & 63));
        }
}

}  // namespace lh
