/*
 * Checks a grid of boxes against a plain linear search, then pins down edge cases at cell borders,
 * repeated ids and huge or non-finite boxes. The random tests keep their own list of boxes and
 * live flags beside the hash and must change both together, since the linear search reads only
 * that list. Results are compared as whole vectors, so a query has to return its ids in ascending
 * order and without repeats. The global operator new is replaced for this whole program to count
 * allocations.
 */
#include "platform/geometry/spatial_hash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <vector>

// Counts heap allocations so a test can show that queries allocate nothing once warmed up.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// GCC cannot see that these replace the global pair and flags free() on new'd memory.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  // Relaxed order is enough, since the counter guards no other data.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a size of zero, while operator new must return a valid pointer, so
  // at least one byte is requested.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  // Has to be free, because the replaced operator new takes its memory from malloc.
  std::free(p);
}
// Compilers may call this sized form instead of the plain one, so it has to release memory the
// same way.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace bc {
namespace {

// Reference answer for a query: tests each live box in turn. Walking the ids upwards gives the
// sorted order that the hash is compared with.
std::vector<uint32_t> bruteForce(const std::vector<Aabb>& boxes, const std::vector<bool>& live,
                                 const Aabb& q) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    if (live[i] && overlaps(boxes[i], q)) ids.push_back(i);
  }
  return ids;
}

// Random boxes with a fixed seed, mirrored in boxes and live. The index in both vectors is the id
// used in the hash.
class RandomScene : public testing::Test {
 protected:
  Aabb randomBox(float maxSize) {
    std::uniform_real_distribution<float> pos(-200.0f, 200.0f);
    std::uniform_real_distribution<float> size(0.05f, maxSize);
    // Heights span only -20 to 20 against -200 to 200 on the other axes, which makes a flat, wide
    // scene.
    const Vec3 c(pos(rng), pos(rng) * 0.1f, pos(rng));
    // fromCenter takes half extents, so the random full sizes are halved.
    return Aabb::fromCenter(c, Vec3(size(rng), size(rng), size(rng)) * 0.5f);
  }

  // Expects empty vectors, because ids start at 0 and must equal the positions the boxes get.
  void fill(SpatialHash& hash, int count) {
    for (int i = 0; i < count; ++i) {
      // Mostly small boxes, some long rails, one stage-sized floor that lands in the oversized
      // list.
      const float maxSize = i % 50 == 0 ? 120.0f : 6.0f;
      boxes.push_back(i == 7 ? Aabb{{-5000, -1, -5000}, {5000, 0, 5000}} : randomBox(maxSize));
      live.push_back(true);
      hash.insert(static_cast<uint32_t>(i), boxes.back());
    }
  }

  void expectMatchesBruteForce(const SpatialHash& hash, int queries) {
    std::vector<uint32_t> got;
    for (int i = 0; i < queries; ++i) {
      // Every tenth query is wider than the populated grid, to take the walk-all-cells path.
      const Aabb q = i % 10 == 9 ? Aabb{{-300, -300, -300}, {300, 300, 300}} : randomBox(30.0f);
      hash.query(q, got);
      // A fatal failure leaves only this helper; the calling test goes on.
      ASSERT_EQ(got, bruteForce(boxes, live, q)) << "query " << i;
    }
  }

  std::mt19937 rng{2024};
  std::vector<Aabb> boxes;
  std::vector<bool> live;
};

TEST_F(RandomScene, QueriesMatchBruteForceThroughUpdatesAndRemovals) {
  SpatialHash hash(8.0f);
  fill(hash, 3000);
  expectMatchesBruteForce(hash, 300);

  // The upper bound is the last id from fill(hash, 3000); both have to change together.
  std::uniform_int_distribution<uint32_t> pick(0, 2999);
  for (int i = 0; i < 600; ++i) {
    const uint32_t id = pick(rng);
    boxes[id] = randomBox(i % 3 == 0 ? 40.0f : 4.0f);
    if (!live[id]) {
      hash.insert(id, boxes[id]);
      live[id] = true;
    } else {
      hash.update(id, boxes[id]);
    }
  }
  for (int i = 0; i < 400; ++i) {
    const uint32_t id = pick(rng);
    // The same id can be drawn twice, so this also relies on removing an absent id doing nothing.
    hash.remove(id);
    live[id] = false;
  }
  hash.remove(7);  // the oversized floor leaves too
  live[7] = false;
  expectMatchesBruteForce(hash, 300);

  // Counted from the flags, since repeated draws mean that fewer than 400 distinct ids may have
  // gone.
  size_t alive = 0;
  for (bool l : live) alive += l;
  EXPECT_EQ(hash.size(), alive);
}

TEST_F(RandomScene, QueriesAllocateNothingOnceWarm) {
  SpatialHash hash;
  fill(hash, 2000);
  std::vector<Aabb> queries;
  for (int i = 0; i < 100; ++i) queries.push_back(randomBox(30.0f));
  // This wide box joins the warm-up too, so the buffer has already held the largest kind of result
  // before counting starts.
  queries.push_back({{-300, -300, -300}, {300, 300, 300}});
  std::vector<uint32_t> out;
  for (const Aabb& q : queries) hash.query(q, out);  // warm-up sizes `out`
  // A body moving inside its cells, as the runner does every frame.
  hash.update(3, Aabb::fromCenter({1, 1, 1}, {0.5f, 0.5f, 0.5f}));

  // Everything the test itself allocates has to happen above this line, because the counter sees
  // the whole process.
  const long before = gAllocations.load();
  for (int frame = 0; frame < 3; ++frame) {
    for (const Aabb& q : queries) hash.query(q, out);
    // The centre goes from x = 1.0 to 1.2, so the box stays between 0.5 and 1.7.
    hash.update(3, Aabb::fromCenter({1.0f + 0.1f * frame, 1, 1}, {0.5f, 0.5f, 0.5f}));
  }
  EXPECT_EQ(gAllocations.load() - before, 0);
}

TEST(SpatialHash, CellBoundariesAndNegativeCoordinates) {
  SpatialHash hash(8.0f);
  hash.insert(0, {{0, 0, 0}, {8, 1, 1}});                 // right face on a cell boundary
  hash.insert(1, {{-1, -1, -1}, {-0.5f, -0.5f, -0.5f}});  // just below zero: cell -1, not 0
  // With cells of 8, -17 falls in cell -3 and -16 in cell -2, so this box lies across a border
  // below zero.
  hash.insert(2, {{-17, 0, 0}, {-16, 1, 1}});
  struct Case {
    const char* name;
    Aabb q;
    std::vector<uint32_t> expected;
  };
  // Sharing a cell is not enough for a hit. Queries starting at x = 8 and at x = 8.001 both begin
  // in cell 1, but only the first touches box 0, which ends at 8.
  const Case cases[] = {
      {"touching on the boundary", {{8, 0, 0}, {9, 1, 1}}, {0}},
      {"just past the boundary", {{8.001f, 0, 0}, {9, 1, 1}}, {}},
      {"small negative", {{-0.9f, -0.9f, -0.9f}, {-0.8f, -0.8f, -0.8f}}, {1}},
      {"two cells left", {{-16.5f, 0.5f, 0.5f}, {-16.2f, 0.6f, 0.6f}}, {2}},
      {"spanning all", {{-20, -2, -2}, {10, 2, 2}}, {0, 1, 2}},
      {"inverted box", {{5, 5, 5}, {-5, -5, -5}}, {}},
  };
  // The stale 99 shows that query replaces the contents of the vector instead of appending.
  std::vector<uint32_t> out = {99};
  for (const Case& c : cases) {
    hash.query(c.q, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(SpatialHash, UpdateRemoveAndReinsert) {
  SpatialHash hash;
  std::vector<uint32_t> out;
  const Aabb here = Aabb::fromCenter({0, 0, 0}, {1, 1, 1});
  const Aabb there = Aabb::fromCenter({100, 0, 0}, {1, 1, 1});

  hash.insert(5, here);
  hash.update(5, there);
  hash.query(here, out);
  EXPECT_TRUE(out.empty()) << "moved boxes leave their old cells";
  hash.query(there, out);
  EXPECT_EQ(out, std::vector<uint32_t>{5});

  hash.insert(5, here);  // inserting again moves rather than duplicates
  // The merged box covers both places, so an entry left behind at the old one would show up as a
  // second 5.
  hash.query(merge(here, there), out);
  EXPECT_EQ(out, std::vector<uint32_t>{5});
  EXPECT_EQ(hash.size(), 1u);

  hash.update(9, there);  // unknown id: inserted
  EXPECT_TRUE(hash.contains(9));
  hash.remove(5);
  hash.remove(5);
  hash.remove(12345);  // absent ids are ignored
  hash.query(merge(here, there), out);
  EXPECT_EQ(out, std::vector<uint32_t>{9});
  EXPECT_FALSE(hash.contains(5));
  EXPECT_EQ(hash.size(), 1u);

  // A box overlapping many cells is still reported once.
  hash.insert(1, {{-30, -30, -30}, {30, 30, 30}});
  // Id 9 is still stored at x = 99 to 101, outside this query, so only id 1 is expected.
  hash.query({{-40, -40, -40}, {40, 40, 40}}, out);
  EXPECT_EQ(out, std::vector<uint32_t>{1});

  hash.clear();
  hash.query({{-1000, -1000, -1000}, {1000, 1000, 1000}}, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(hash.size(), 0u);
}

// Boxes that would cover too many cells are kept in a separate oversized list. They must still be
// tested exactly, and must leave that list when removed or shrunk.
TEST(SpatialHash, HugeAndNonFiniteBoxes) {
  SpatialHash hash(1.0f);
  const float inf = std::numeric_limits<float>::infinity();
  hash.insert(0, {{-1e7f, -1, -1e7f}, {1e7f, 0, 1e7f}});  // would be ~10^14 cells
  hash.insert(1, {{-inf, 5, -inf}, {inf, 6, inf}});
  hash.insert(2, {{0, 0, 0}, {1, 1, 1}});
  std::vector<uint32_t> out;
  // Far from the origin, and in height it meets only box 0, which spans y from -1 to 0; box 1
  // starts at 5.
  hash.query({{123456, -0.5f, -98765}, {123457, 0.5f, -98764}}, out);
  EXPECT_EQ(out, std::vector<uint32_t>{0});
  // The query is itself about three million cells long, yet has to find both the oversized boxes
  // and the small one in the grid.
  hash.query({{0.5f, -0.5f, 0.5f}, {3e6f, 5.5f, 0.6f}}, out);
  EXPECT_EQ(out, (std::vector<uint32_t>{0, 1, 2}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  hash.query({{nan, nan, nan}, {nan, nan, nan}}, out);
  // Comparisons with NaN are false, so such a query overlaps nothing, not even the infinite box.
  EXPECT_TRUE(out.empty());
  hash.remove(0);
  hash.update(1, {{0, 5, 0}, {1, 6, 1}});  // back from the oversized list to the grid
  hash.query({{0.5f, 0.5f, 0.5f}, {0.6f, 5.5f, 0.6f}}, out);
  EXPECT_EQ(out, (std::vector<uint32_t>{1, 2}));
  // Box 1 used to reach this spot with its infinite extent. An empty result shows that the old
  // entry is gone, not just joined by a new one.
  hash.query({{10, 5, 10}, {11, 6, 11}}, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace bc
