#include "platform/geometry/spatial_hash.h"

#include <algorithm>
#include <cmath>

namespace bc {

namespace {

// Cell coordinates are clamped to 21 bits each so a cell packs into one 64-bit key. Boxes beyond
// the clamp (over 8 million units out at the default size) share the edge cells, which stays
// correct: clamping keeps every shared point in a shared cell.
constexpr int32_t kCellLimit = (1 << 20) - 1;
// Three axes of 21 bits use 63 of the key's 64 bits.
constexpr int kBits = 21;
constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1;

// The offset of 1048576 makes clamped coordinates positive: cell -1 is stored as 1048575, and
// unpackAxis subtracts the same offset.
uint64_t packKey(int32_t x, int32_t y, int32_t z) {
  const auto u = [](int32_t c) { return static_cast<uint64_t>(c + kCellLimit + 1) & kMask; };
  return (u(x) << (2 * kBits)) | (u(y) << kBits) | u(z);
}

int32_t unpackAxis(uint64_t key, int shift) {
  return static_cast<int32_t>((key >> shift) & kMask) - (kCellLimit + 1);
}

bool isFinite(const Aabb& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
         std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// floor(v * inv) clamped to +-kCellLimit (NaN to -kCellLimit). floor(x) > -L exactly when
// x >= 1 - L, and floor(x) > L when x >= L + 1 (both exact in float); in between, truncation
// rounded down is the floor, without a call to floorf on every box corner.
int32_t cellOf(float v, float inv) {
  const float x = v * inv;
  if (!(x >= static_cast<float>(1 - kCellLimit))) return -kCellLimit;
  if (x >= static_cast<float>(kCellLimit + 1)) return kCellLimit;
  const auto t = static_cast<int32_t>(x);
  return static_cast<float>(t) > x ? t - 1 : t;
}

// Both ends are inclusive, so lo 0 and hi 2 count as 3 cells; an inverted axis makes the total 0.
uint64_t cellCount(const int32_t lo[3], const int32_t hi[3]) {
  uint64_t n = 1;
  for (int a = 0; a < 3; ++a) {
    if (hi[a] < lo[a]) return 0;
    n *= static_cast<uint64_t>(hi[a] - lo[a]) + 1;  // each factor < 2^21: no overflow
  }
  return n;
}

}  // namespace

size_t SpatialHash::KeyHash::operator()(uint64_t key) const {
  // Mix the packed coordinates so neighbouring cells spread over buckets.
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  key *= 0xc4ceb9fe1a85ec53ULL;
  key ^= key >> 33;
  return static_cast<size_t>(key);
}

// A zero, negative or NaN size falls back to 8, which keeps the division valid.
SpatialHash::SpatialHash(float cellSize)
    : cellSize_(cellSize > 0.0f ? cellSize : 8.0f), invCellSize_(1.0f / cellSize_) {}

SpatialHash::CellRange SpatialHash::rangeOf(const Aabb& box) const {
  CellRange r;
  for (int a = 0; a < 3; ++a) {
    r.lo[a] = cellOf(box.min[a], invCellSize_);
    r.hi[a] = cellOf(box.max[a], invCellSize_);
  }
  return r;
}

// Expects the box to be stored already and the id not to be linked, or it would be listed twice.
void SpatialHash::link(uint32_t id) {
  Entry& e = entries_[id];
  e.range = rangeOf(e.box);
  // Boxes that are not finite or cover too many cells go to a separate list, which every query
  // tests in full.
  e.oversized = !isFinite(e.box) || cellCount(e.range.lo, e.range.hi) > kMaxCellsPerBox;
  if (e.oversized) {
    e.oversizedSlot = static_cast<uint32_t>(oversized_.size());
    oversized_.push_back(id);
    return;
  }
  const CellRange& r = e.range;
  for (int32_t x = r.lo[0]; x <= r.hi[0]; ++x) {
    for (int32_t y = r.lo[1]; y <= r.hi[1]; ++y) {
      for (int32_t z = r.lo[2]; z <= r.hi[2]; ++z) cells_[packKey(x, y, z)].push_back(id);
    }
  }
}

// Relies on the range and flag saved by link, so it must run before link computes new ones.
void SpatialHash::unlink(uint32_t id) {
  const Entry& e = entries_[id];
  if (e.oversized) {
    // The last id fills the gap and its slot is corrected: removing 4 from {4, 9, 2} leaves {2,
    // 9}, with slot 0 for id 2.
    const uint32_t last = oversized_.back();
    oversized_[e.oversizedSlot] = last;
    entries_[last].oversizedSlot = e.oversizedSlot;
    oversized_.pop_back();
    return;
  }
  const CellRange& r = e.range;
  for (int32_t x = r.lo[0]; x <= r.hi[0]; ++x) {
    for (int32_t y = r.lo[1]; y <= r.hi[1]; ++y) {
      for (int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
        auto it = cells_.find(packKey(x, y, z));
        if (it == cells_.end()) continue;
        std::vector<uint32_t>& ids = it->second;
        auto pos = std::find(ids.begin(), ids.end(), id);
        if (pos == ids.end()) continue;
        *pos = ids.back();
        ids.pop_back();
      }
    }
  }
}

void SpatialHash::insert(uint32_t id, const Aabb& box) {
  // Ids index the vectors directly, so memory grows with the largest id. New stamps are 0, a value
  // no query uses.
  if (id >= entries_.size()) {
    entries_.resize(static_cast<size_t>(id) + 1);
    stamps_.resize(entries_.size(), 0);
  }
  Entry& e = entries_[id];
  if (e.live) {
    update(id, box);
    return;
  }
  e.box = box;
  e.live = true;
  ++live_;
  link(id);
}

void SpatialHash::update(uint32_t id, const Aabb& box) {
  if (!contains(id)) {
    insert(id, box);
    return;
  }
  Entry& e = entries_[id];
  // Most moves stay within the same cells: only the stored box changes.
  if (isFinite(box) && !e.oversized && rangeOf(box) == e.range) {
    // The cell lists are still right here: at cell size 8, a move from x = 1 to x = 3 stays in
    // cell 0.
    e.box = box;
    return;
  }
  unlink(id);
  e.box = box;
  link(id);
}

void SpatialHash::remove(uint32_t id) {
  if (!contains(id)) return;
  unlink(id);
  entries_[id].live = false;
  --live_;
}

void SpatialHash::clear() {
  entries_.clear();
  cells_.clear();
  oversized_.clear();
  stamps_.clear();
  live_ = 0;
  stamp_ = 0;
}

bool SpatialHash::contains(uint32_t id) const {
  return id < entries_.size() && entries_[id].live;
}

void SpatialHash::visit(uint32_t id, const Aabb& box, std::vector<uint32_t>& out) const {
  // A box listed in several cells is tested only once per query.
  if (stamps_[id] == stamp_) return;
  stamps_[id] = stamp_;
  if (overlaps(entries_[id].box, box)) out.push_back(id);
}

void SpatialHash::query(const Aabb& box, std::vector<uint32_t>& out) const {
  out.clear();
  if (live_ == 0) return;
  if (++stamp_ == 0) {
    std::fill(stamps_.begin(), stamps_.end(), 0);
    stamp_ = 1;
  }
  const CellRange r = rangeOf(box);
  const uint64_t span = isFinite(box) ? cellCount(r.lo, r.hi) : UINT64_MAX;
  if (span <= cells_.size()) {
    for (int32_t x = r.lo[0]; x <= r.hi[0]; ++x) {
      for (int32_t y = r.lo[1]; y <= r.hi[1]; ++y) {
        for (int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
          const auto it = cells_.find(packKey(x, y, z));
          if (it == cells_.end()) continue;
          for (uint32_t id : it->second) visit(id, box, out);
        }
      }
    }
  } else {
    // A query wider than the populated grid: walk the cells that exist instead.
    for (const auto& [key, ids] : cells_) {
      const int32_t c[3] = {unpackAxis(key, 2 * kBits), unpackAxis(key, kBits), unpackAxis(key, 0)};
      bool inside = true;
      for (int a = 0; a < 3; ++a) inside = inside && c[a] >= r.lo[a] && c[a] <= r.hi[a];
      if (!inside && isFinite(box)) continue;
      for (uint32_t id : ids) visit(id, box, out);
    }
  }
  for (uint32_t id : oversized_) visit(id, box, out);
  // A body's query finds a handful of ids: insertion sort is quicker there than a full sort.
  if (out.size() > 16) {
    std::sort(out.begin(), out.end());
    return;
  }
  for (size_t i = 1; i < out.size(); ++i) {
    const uint32_t id = out[i];
    size_t j = i;
    for (; j > 0 && out[j - 1] > id; --j) out[j] = out[j - 1];
    out[j] = id;
  }
}

}  // namespace bc
