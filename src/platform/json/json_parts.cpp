#include "platform/json/json_parts.h"

#include "platform/task/processors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace bc {

namespace detail {

std::size_t jsonNumberEnd(std::string_view text, std::size_t i, bool& outOfRange) {
  std::size_t end = i;
  bool exponent = false;
  for (; end < text.size(); ++end) {
    const char d = text[end];
    if (d == 'e' || d == 'E')
      exponent = true;
    else if (!((d >= '0' && d <= '9') || d == '+' || d == '-' || d == '.'))
      break;
  }
  outOfRange = false;
  // Without an exponent only a number of over 308 digits can exceed a double.
  if (exponent || end - i > 308) {
    const std::string token(text.substr(i, end - i));
    outOfRange = std::isinf(std::strtod(token.c_str(), nullptr));
  }
  return end;
}

}  // namespace detail

namespace {

using nlohmann::json;
constexpr std::size_t kFault = std::string_view::npos;

constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;

// Where a container's brackets stand.
struct Box {
  std::size_t open = 0, close = 0;
};

// The serial pass: every container in the order they open, or false for anything the whole
// parse should see (a bracket or string left open or closed wrongly, a limit passed).
bool findBoxes(std::string_view t, int maxDepth, std::vector<Box>& boxes) {
  std::vector<std::size_t> open;  // indices into boxes
  const char* p = t.data();
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n; ++i) {
    switch (p[i]) {
      case '"':
        for (++i;; i += 2) {  // past an escape's two characters
          while (i < n && p[i] != '"' && p[i] != '\\') ++i;
          if (i >= n) return false;
          if (p[i] == '"') break;
        }
        break;
      case '{':
      case '[':
        if (static_cast<int>(open.size()) >= maxDepth) return false;
        open.push_back(boxes.size());
        boxes.push_back({i, 0});
        break;
      case '}':
      case ']': {
        if (open.empty()) return false;
        Box& b = boxes[open.back()];
        if (p[b.open] != (p[i] == '}' ? '{' : '[')) return false;
        b.close = i;
        open.pop_back();
        break;
      }
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        bool outOfRange = false;
        i = detail::jsonNumberEnd(t, i, outOfRange) - 1;
        if (outOfRange) return false;
        break;
      }
      case ' ': {  // indentation runs are most of a pretty-printed file: eight at a time
        std::uint64_t word = 0;
        while (i + 9 <= n && (std::memcpy(&word, p + i + 1, 8), word == kEightSpaces)) i += 8;
        break;
      }
      case '\0':  // the library takes it for the end of the text, the parts would read on
        return false;
      default:
        break;
    }
  }
  return open.empty();
}

// A value of the document: a part the library parses, or a container walked here.
struct Node {
  enum class Kind : std::uint8_t { Part, Object, Array } kind = Kind::Part;
  std::size_t begin = 0, end = 0;  // a part's text
  std::vector<std::size_t> kids;   // node indices
  std::vector<std::string> keys;   // an object's, one per kid
};

class Walk {
 public:
  Walk(std::string_view text, const std::vector<Box>& boxes, std::size_t partBytes)
      : t_(text), boxes_(boxes), partBytes_(partBytes) {}

  // The root, or false when the text is no single value walked cleanly.
  bool document() {
    std::size_t root = 0;
    const std::size_t end = value(ws(0), root);
    return end != kFault && ws(end) == t_.size();
  }
  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<std::size_t>& parts() const { return parts_; }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  std::size_t ws(std::size_t i) const {
    while (i < t_.size() && isSpace(t_[i])) ++i;
    return i;
  }
  char at(std::size_t i) const { return i < t_.size() ? t_[i] : '\0'; }

  std::size_t stringEnd(std::size_t i) const {
    for (++i; i < t_.size(); ++i) {
      if (t_[i] == '"') return i + 1;
      if (t_[i] == '\\') ++i;
    }
    return kFault;
  }

  std::size_t part(std::size_t begin, std::size_t end, std::size_t& made) {
    made = nodes_.size();
    nodes_.push_back({Node::Kind::Part, begin, end, {}, {}});
    parts_.push_back(made);
    return end;
  }

  // The value at i: its node in `made` and the position past it, or kFault.
  std::size_t value(std::size_t i, std::size_t& made) {
    const char c = at(i);
    if (c == '{' || c == '[') {
      const auto box = std::lower_bound(boxes_.begin(), boxes_.end(), i,
                                        [](const Box& b, std::size_t at) { return b.open < at; });
      if (box == boxes_.end() || box->open != i) return kFault;
      if (box->close - box->open < partBytes_) return part(box->open, box->close + 1, made);
      return container(*box, made);
    }
    // What may start a value; anything else (a byte-order mark inside, say) is the parse's to
    // refuse.
    if (c == '"') {
      const std::size_t end = stringEnd(i);
      return end == kFault ? kFault : part(i, end, made);
    }
    if (c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n') {
      std::size_t end = i;
      while (end < t_.size() && !isSpace(t_[end]) && t_[end] != ',' && t_[end] != ']' &&
             t_[end] != '}')
        ++end;
      return part(i, end, made);
    }
    return kFault;
  }

  // A key as the library reads it: plain text as it stands, anything else through the library.
  bool key(std::size_t begin, std::size_t end, std::string& out) const {
    const std::string_view quoted = t_.substr(begin, end - begin);
    const bool plain = std::all_of(quoted.begin() + 1, quoted.end() - 1, [](char ch) {
      const auto u = static_cast<unsigned char>(ch);
      return u >= 0x20 && u < 0x80 && ch != '\\';
    });
    if (plain) {
      out.assign(quoted.substr(1, quoted.size() - 2));
      return true;
    }
    const json parsed = json::parse(quoted.begin(), quoted.end(), nullptr, false);
    if (!parsed.is_string()) return false;
    out = parsed.get<std::string>();
    return true;
  }

  std::size_t container(const Box& box, std::size_t& made) {
    const bool object = t_[box.open] == '{';
    const char closing = object ? '}' : ']';
    Node node;
    node.kind = object ? Node::Kind::Object : Node::Kind::Array;
    std::size_t i = ws(box.open + 1);
    if (at(i) != closing) {
      for (;;) {
        if (object) {
          if (at(i) != '"') return kFault;
          const std::size_t end = stringEnd(i);
          if (end == kFault || !key(i, end, node.keys.emplace_back())) return kFault;
          i = ws(end);
          if (at(i) != ':') return kFault;
          i = ws(i + 1);
        }
        std::size_t kid = 0;
        i = value(i, kid);
        if (i == kFault) return kFault;
        node.kids.push_back(kid);
        i = ws(i);
        if (at(i) != ',') break;
        i = ws(i + 1);
      }
    }
    if (i != box.close) return kFault;
    made = nodes_.size();
    nodes_.push_back(std::move(node));
    return box.close + 1;
  }

  std::string_view t_;
  const std::vector<Box>& boxes_;
  std::size_t partBytes_;
  std::vector<Node> nodes_;
  std::vector<std::size_t> parts_;  // in the text's order
};

json build(const std::vector<Node>& nodes, std::vector<json>& values, std::size_t i) {
  const Node& n = nodes[i];
  if (n.kind == Node::Kind::Part) return std::move(values[i]);
  json out = n.kind == Node::Kind::Object ? json::object() : json::array();
  if (n.kind == Node::Kind::Array) out.get_ref<json::array_t&>().reserve(n.kids.size());
  for (std::size_t k = 0; k < n.kids.size(); ++k) {
    // A key given twice keeps its last value, as the library's own parse does.
    if (n.kind == Node::Kind::Object)
      out[n.keys[k]] = build(nodes, values, n.kids[k]);
    else
      out.push_back(build(nodes, values, n.kids[k]));
  }
  return out;
}

}  // namespace

std::optional<json> parseJsonInParts(std::string_view text, int maxDepth,
                                     const JsonPartsPlan& plan) {
  // Sanity guards against std::thread failures and the like: anything unexpected is the whole
  // parse's to handle.
  try {
    std::vector<Box> boxes;
    boxes.reserve(text.size() / 32);
    if (!findBoxes(text, maxDepth, boxes)) return std::nullopt;
    const int threads = std::clamp(plan.threads > 0 ? plan.threads : usableProcessors(), 1, 8);
    const std::size_t partBytes = plan.partBytes > 0
                                      ? plan.partBytes
                                      : std::max<std::size_t>(text.size() / (8 * threads), 4096);
    Walk walk(text, boxes, partBytes);
    if (!walk.document()) return std::nullopt;
    const std::vector<Node>& nodes = walk.nodes();
    const std::vector<std::size_t>& parts = walk.parts();

    // Runs of parts of about equal length, several per thread so that none waits long for the
    // last.
    std::vector<std::size_t> runStart{0};
    const std::size_t runBytes = std::max<std::size_t>(text.size() / (4 * threads), 1);
    std::size_t bytes = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      bytes += nodes[parts[p]].end - nodes[parts[p]].begin;
      if (bytes >= runBytes && p + 1 < parts.size()) {
        runStart.push_back(p + 1);
        bytes = 0;
      }
    }
    runStart.push_back(parts.size());

    std::vector<json> values(nodes.size());
    std::atomic<std::size_t> nextRun{0};
    std::atomic<bool> refused{false};
    auto work = [&] {
      for (std::size_t r; (r = nextRun.fetch_add(1)) + 1 < runStart.size() && !refused;) {
        for (std::size_t p = runStart[r]; p < runStart[r + 1]; ++p) {
          const Node& n = nodes[parts[p]];
          json v = json::parse(text.data() + n.begin, text.data() + n.end, nullptr, false);
          if (v.is_discarded()) {
            refused = true;
            return;
          }
          values[parts[p]] = std::move(v);
        }
      }
    };
    {
      const int helpers = std::min(threads, static_cast<int>(runStart.size()) - 1) - 1;
      std::vector<std::jthread> pool;
      pool.reserve(static_cast<std::size_t>(std::max(helpers, 0)));
      for (int h = 0; h < helpers; ++h) pool.emplace_back(work);
      work();
    }
    if (refused) return std::nullopt;
    return build(nodes, values, nodes.size() - 1);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace bc
