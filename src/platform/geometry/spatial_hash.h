// Broadphase: a uniform grid of cubic cells over world-aligned boxes, keyed by small ids.
//
// Each box is listed in every cell it touches; a query visits the cells its box touches and
// reports each id whose box overlaps (touching counts) exactly once, in ascending order. Boxes
// spanning more than kMaxCellsPerBox cells, or with non-finite bounds, go to an oversized list
// that every query checks, so one huge floor cannot blow up memory.
//
// Ids index a dense table: keep them small (0..N). Inserting a present id moves it; updating an
// absent one inserts it; removing an absent one does nothing. Cells once used stay allocated while
// empty, so bodies moving around a stage reach a steady state with no allocation. query() keeps
// scratch state (mutable), so one SpatialHash must not be queried from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/geometry/aabb.h"

namespace bc {

class SpatialHash {
 public:
  static constexpr uint64_t kMaxCellsPerBox = 4096;

  explicit SpatialHash(float cellSize = 8);

  void insert(uint32_t id, const Aabb& box);
  void update(uint32_t id, const Aabb& box);
  void remove(uint32_t id);
  void clear();

  // Clears out, then appends the ids of boxes overlapping box.
  void query(const Aabb& box, std::vector<uint32_t>& out) const;

  bool contains(uint32_t id) const;
  size_t size() const { return live_; }
  float cellSize() const { return cellSize_; }

 private:
  struct CellRange {
    int32_t lo[3];
    int32_t hi[3];
    bool operator==(const CellRange&) const = default;
  };
  struct Entry {
    Aabb box;
    CellRange range;
    uint32_t oversizedSlot = 0;
    bool live = false;
    bool oversized = false;
  };
  struct KeyHash {
    size_t operator()(uint64_t key) const;
  };

  CellRange rangeOf(const Aabb& box) const;
  void link(uint32_t id);
  void unlink(uint32_t id);
  void visit(uint32_t id, const Aabb& box, std::vector<uint32_t>& out) const;

  float cellSize_;
  float invCellSize_;
  std::vector<Entry> entries_;
  std::unordered_map<uint64_t, std::vector<uint32_t>, KeyHash> cells_;
  std::vector<uint32_t> oversized_;
  size_t live_ = 0;
  // Query scratch: an id is taken once per query when its stamp differs from the current one.
  mutable std::vector<uint32_t> stamps_;
  mutable uint32_t stamp_ = 0;
};

}  // namespace bc
