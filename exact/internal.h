// What the files of the exact search share: a group of triangles, the
// state of a search in it with each concern's scratch, a group's outcome,
// and the functions each file offers the others. Not for use outside
// exact/; the public face is exact/search.h. The files, in the order a
// group meets them:
//   groups.cpp     the groups, built on the threads, and their packing order
//   policy.cpp     how one group is solved: first phase, second phase, trials
//   branch.cpp     the branch and bound on an explicit stack
//   node.cpp       assigning and undoing cells, the memo of refuted states
//   packing.cpp    the packing bound and the smallest colour class
//   dominance.cpp  keeping dominated cells
//   relaxing.cpp   the search's use of the linear relaxation (relax.h, cuts.h,
//                  rounding.h: a list from its fractions, swaps.h: the swaps
//                  that shorten it)
//   split.cpp      the split bound's choice and counts (partition.h)
//   stripping.cpp  the fewest of a narrow group at once (strip.h: strip.cpp
//                  along the positions or from an end, strip_ranked.cpp the
//                  first list along any narrow order, strip_plan.h the
//                  orders and their frontiers)
//   witness.cpp    the second phase, the positions against a witness: swaps,
//                  colour classes, repairs, the bound with a cell kept (on a
//                  patch, relax.h's patch_bound, or whole), searches
//   asked_cuts.cpp odd-cycle cuts found at a question's state, kept for
//                  the later questions
//   rebuild.cpp    a question's witness rounded over the whole group
//   windowed.cpp   a question's witness solved exactly on a window around
//                  its cell
//   slack.cpp      the room a question's prices leave, and what it forces
//                  (slack.h)
//   search.cpp     the public entry (search.h)
// and tuning.h, the table of every tuning value.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "exact/cell_state.h"
#include "exact/partition.h"
#include "exact/relax.h"
#include "exact/rounding.h"
#include "exact/search.h"
#include "exact/slack.h"
#include "text/threads.h"

namespace tri::exact {

using enum CellState;
constexpr size_t kAll = SIZE_MAX;  // every cell, not only those near recent decisions

// One group of triangles. Local cell 0 has the highest position.
struct Group {
  std::vector<int32_t> pos;
  std::vector<uint8_t> cls;  // colour class
  std::vector<std::array<int32_t, 3>> tri;
  std::vector<int32_t> first, list;  // the triangles of cell c: list[first[c] .. first[c + 1])
  std::vector<int32_t> order;        // the triangles in the order the packing takes them
  const std::vector<Cell>* xy = nullptr;  // the instance's cells by position, where known
};

// What is left of a search, as far as the rest of it can tell: the
// surviving triangles with their kept corners, hashed in 128 bits. A cell
// in no surviving triangle is kept at no cost, and dominance, the bound
// and the branches look at nothing else, so two states with one key need
// the same deletions from there on.
struct Key {
  uint64_t a = 0, b = 0;
};

// The packing's scratch (exact/packing.cpp): its triangles, the one
// holding each open cell, and the candidates of a swap. A cell is in the
// packing when its stamp is the packing's mark.
struct Packing {
  std::vector<int32_t> packed, owner, stamp, cand;
  std::vector<int32_t> later;  // the surviving triangles with no corner kept, for the second round
  int32_t mark = 0;
};

// Dominance's scratch (exact/dominance.cpp): the cells to look at, each
// once a look by its stamp.
struct Dominance {
  std::vector<int32_t> work, stamp;
  int32_t mark = 0;
};

// States proven hopeless (exact/node.cpp): the deletions any completion
// still needs. A state met again, after decisions elsewhere, is refuted at
// once. Kept in the second phase of a large group only: its questions meet
// the same states.
struct Memo {
  bool on = false;
  std::vector<uint8_t> corners;  // per triangle: its kept corners as bits
  Key key;                       // of the current state
  std::unordered_map<uint64_t, std::pair<uint64_t, int32_t>> refuted;
  std::vector<std::pair<Key, int32_t>> path;  // states of the current node, with their deletions
};

// The cells near a question's cell that a repair may change
// (exact/witness.cpp), marked by their stamps; sized on first use.
struct Repair {
  std::vector<int32_t> stamp;
  int32_t mark = 0;
};

// A question's windows' scratch (exact/windowed.cpp): per cell, near
// the question only, its state in the list tried and whether it is open,
// the cells so set; sized on first use.
struct Windows {
  Window w;
  std::vector<uint8_t> del, free;
  std::vector<int32_t> touched;
};

// A search in one group: the cells' states with what follows from them,
// the budget and the steps, and each concern's own scratch.
struct Search {
  const Group* g;
  std::vector<CellState> status;
  std::vector<uint8_t> kept, hit;  // per triangle: corners kept, corners deleted
  std::vector<int32_t> trail;      // the cells decided, in order
  std::vector<int32_t> queue;      // an assignment's cells still to decide
  std::vector<CellState> want;     // the state queued for each entry of queue
  int32_t dels = 0, budget = 0;
  uint64_t steps = 0, limit = 0;
  int64_t alive = 0;  // triangles no deletion hits
  Memo memo;
  Packing pack;
  Dominance dom;
  Repair repair;
  Windows windows;
  HeldPrices held;              // the second phase's prices for its patches, when held
  Relaxation* relax = nullptr;  // the group's linear relaxation, when it is worth its cost
  // A list to follow: a cell the relaxation branches on first takes the
  // state this list gives it. Which list a search finds first is all it
  // changes, never whether one exists.
  const std::vector<CellState>* guide = nullptr;
  // Split bound: with a budget of exactly a split's sum, the counts per
  // part bound a node instead of a packing (exact/partition.h).
  SplitCount* split = nullptr;
  std::vector<int32_t> full;  // a part's open cells to keep, from split_change
  Slack* slack = nullptr;     // a question's room, spent by each decision (exact/slack.h)
};

enum class Found { kYes, kNo, kGaveUp };

struct Outcome {
  bool solved = false;
  int32_t found = 0, lower = 0;  // the shortest list found, and no list is shorter
  uint64_t steps = 0;
  uint64_t spared = 0;  // of them, counted but not taken from the budget (the rounding's)
};

// Calls f(i) for i = 0 .. count-1 on up to threads threads, each taking
// the next i as it comes free; f(i, w) also learns its thread w, and a
// thread stops when it returns false.
template <class F>
void on_threads(unsigned threads, size_t count, F f) {
  std::atomic<size_t> next{0};
  auto work = [&](size_t w) {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      if constexpr (std::is_invocable_v<F, size_t, size_t>) {
        if (!f(i, w)) return;
      } else {
        f(i);
      }
    }
  };
  std::vector<std::thread> pool;
  for (size_t w = 1; w < threads && w < count && spawn(pool, work, w); ++w) {
  }
  work(0);
  for (std::thread& t : pool) t.join();
}

// Groups (exact/groups.cpp): those of the cells, and a part of one as a
// group of its own (for the split's rests).
std::vector<Group> make_groups(const std::vector<Cell>& xy, unsigned threads);
Group sub_group(const Group& g, const std::vector<int32_t>& cells, const std::vector<int32_t>& tris);

// Node state and the memo (exact/node.cpp). A search within budget
// deletions and limit steps, used of them already spent; assign decides c
// and what follows (false on a contradiction or past the budget); undo_to
// takes the decisions back to a trail size; hopeless asks the memo about
// the state, learn teaches it the states of a node that failed.
Search start_search(const Group& g, int32_t budget, uint64_t limit, uint64_t used, bool memo = false,
                    Relaxation* relax = nullptr);
bool assign(Search& s, int32_t c, CellState st);
void undo_to(Search& s, size_t mark);
bool hopeless(Search& s);
void learn(Search& s);

// The packing bound (exact/packing.cpp): the bound of a node with the
// triangle to branch on, that of a whole group, and the group's smallest
// colour class with its size.
int32_t bound(Search& s, int32_t& lower);
int32_t root_bound(const Group& g);
uint8_t smallest_class(const Group& g, int32_t& size);

// Dominance (exact/dominance.cpp): keeps the dominated cells near the
// cells decided since trail position since (kAll: every cell).
bool keep_dominated(Search& s, size_t since);

// The relaxation (exact/relaxing.cpp): a node's bound and the cells it
// decides, the cell to branch on, whether a group is worth it, and the
// group's relaxation with its cuts.
bool relax_fix(Search& s, int32_t iterations = kTuning.node_iterations);
int32_t relax_pick(const Search& s);
bool worth_relaxing(const Group& g);
Relaxation relaxation_of(const Group& g, uint64_t& steps, uint64_t limit, Team* team = nullptr);
// A list rounded from its last fractions (exact/rounding.h) within limit
// steps, taken into best and o.found when shorter.
void relax_round(const Group& g, const Relaxation& r, uint64_t limit, Outcome& o, std::vector<CellState>& best);

// The split bound (exact/split.cpp): a cell's change noted in its part,
// the node's check with the triangle to branch on, and a group's split.
bool split_note(Search& s, int32_t v, CellState w);
int32_t split_pick(Search& s, size_t since, bool& ok);
Split best_split(const Group& g, uint64_t limit, uint64_t& used);

// The strip's programme (exact/stripping.cpp): the fewest of a narrow
// group within limit steps, with a list of them in best; false, with its
// look counted in o.steps, when the group is too wide.
bool strip_count(const Group& g, uint64_t limit, Outcome& o, std::vector<CellState>& best);
// And where a group of at least options.strip_from triangles is narrow in
// the order of its positions or along an order from an end, its answer
// within the group's budget, appended to positions; false, with the look
// counted in o.steps, when it is not.
bool strip_answer(const Group& g, const ExactOptions& options, Outcome& o, std::vector<int32_t>& positions);

// The branch loop (exact/branch.cpp): a list within the budget from the
// decisions so far, in out. The second phase (exact/witness.cpp): the
// positions against a witness of the fewest cells, which ends as the answer.
Found search(Search& s, std::vector<CellState>& out, size_t since);
Found decide_by_witness(Search& s, std::vector<CellState>& witness);
// Whether the relaxation, with odd-cycle cuts found in rounds from its
// last fractions in the current state and kept in it, bounds the state
// past the budget; bound is that of its last solve, and proof the point
// of the last solve that refuted a question, as for the close solve
// (exact/witness.cpp). A round that lifts the bound too little ends them,
// and cuts that lifted it too little go again.
bool cuts_refute(Search& s, RelaxPoint& proof, double bound);
// A list within the budget that agrees with the decisions, rounded from
// the relaxation's last fractions over the whole group, in out; false
// when the rounding and its swaps, each within passes passes over the
// live triangles, reach none (which proves nothing).
bool rebuild_witness(Search& s, std::vector<CellState>& out, uint64_t passes = kTuning.rebuild_passes);
// A list within the budget that agrees with the decisions and differs
// from the witness only in the decisions since trail position mark and in
// a window of open cells around them, solved exactly, in out
// (exact/windowed.cpp); false when no window of kTuning.local_windows is
// narrow enough and reaches one (which proves nothing).
bool window_witness(Search& s, const std::vector<CellState>& witness, size_t mark, std::vector<CellState>& out);

// Solving one group (exact/policy.cpp): the fewest cells within limit
// steps, best the shortest list found; and the whole group within
// options.group_steps, its positions appended when solved.
Outcome count_group(const Group& g, uint64_t limit, std::vector<CellState>& best, Relaxation* relax = nullptr,
                    uint64_t used = 0);
// Solves one group within options.group_steps; appends its positions when
// solved, and when it gives up leaves the shortest list found in shortest
// (ascending positions), when given one.
Outcome solve_group(const Group& g, const ExactOptions& options, std::vector<int32_t>& positions,
                    std::vector<int32_t>* shortest = nullptr);

}  // namespace tri::exact
