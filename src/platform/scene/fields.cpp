/*
 * Reads colours and bound method calls from scene JSON and redirects object references when a tree
 * is copied. The readers return false with a reason in err, often through a comma expression that
 * sets the text and yields false.
 */
#include "platform/scene/fields.h"

#include <cstdio>

namespace bc {

namespace detail {

bool readColor(const Json& j, Vec4& out, std::string& err) {
  if (j.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA"
    const std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length test matters because sscanf ignores trailing text. "#FF8000" gives 1, about
    // 0.502, 0 and, from the default 255, alpha 1.
    const bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
                    (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) return err = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"", false;
    out = Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return true;
  }
  // Array numbers are stored as given, not divided by 255; three of them imply an alpha of 1.
  if (j.is_array() && j.size() == 3) {
    if (!readFloats(j, &out.x, 3, err)) return false;
    out.w = 1;
    return true;
  }
  return readFloats(j, &out.x, 4, err);
}

// An object outside the copied tree maps to itself, which the component codecs use to tell that no
// redirection is needed.
Object* remap(Object* o, const CopyMap& map) {
  if (!o) return nullptr;
  auto it = map.find(o);
  return it == map.end() ? o : it->second;
}

}  // namespace detail

bool readAction(Action& v, const Json& j, BindContext& ctx, std::string& err) {
  // {"target": "/Canvas/Pages", "call": "ButtonController.Restart", "arg": 1}
  if (j.is_null()) return v = {}, true;
  if (!j.is_object() || !j.contains("target") || !j.contains("call") || !j["target"].is_string() ||
      !j["call"].is_string())
    return err = "expected {\"target\": path, \"call\": \"Class.method\"}", false;
  Object* o = ctx.resolveObject(j["target"].get<std::string>(), err);
  if (!o) return false;
  const std::string call = j["call"].get<std::string>();
  const size_t dot = call.find('.');
  if (dot == std::string::npos) return err = "call '" + call + "' is not Class.method", false;
  const std::string cls = call.substr(0, dot), fn = call.substr(dot + 1);
  const ClassInfo* ci = ctx.classNamed(cls);
  if (!ci) return err = "unknown class '" + cls + "' in call", false;
  const MethodInfo* m = ci->method(fn);
  if (!m) return err = "class '" + cls + "' has no callable method '" + fn + "'", false;
  for (auto& c : o->components())
    if (c->classInfo() == ci) {
      v.target = c.get();
      // Points into the class's method list, which must therefore stay alive and unmoved as long
      // as the action is used.
      v.method = m;
      v.arg = j.contains("arg") ? j["arg"] : Json();
      return true;
    }
  err = "object '" + j["target"].get<std::string>() + "' has no " + cls;
  return false;
}

}  // namespace bc
