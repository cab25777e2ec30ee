/*
 * Turns a JSON scene document into a World in two passes. The first builds the object tree and
 * queues each component's fields; the second binds the queue, so a field may name an object that
 * stands later in the file. Loader runs both passes and also resolves the object paths and
 * template names met in fields. loadText, loadFile and loadPrepared lead to loadJson, where a
 * failure becomes an error text and a null World. prepareFile parses and loads assets in the
 * background, and its result is collected by loadPrepared or by the function preloadAssets
 * returns.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <typeindex>

#include "platform/json/json_reader.h"
#include "platform/scene/source_digest.h"
#include "platform/task/background.h"

namespace bc {

namespace {

using AssetNames = std::map<std::type_index, std::vector<std::string>>;

// The names a component's fields give to assets, by asset type.
void collectAssetNames(const ClassInfo& info, const Json& fields, AssetNames& names) {
  if (!fields.is_object()) return;
  for (auto& [key, value] : fields.items()) {
    // Keys without a declared field are passed over here; bindAll is what rejects them. A text
    // adds one name and a list adds its text entries, so ["a.png", 3, "b.png"] adds two. Repeated
    // names are kept.
    const FieldInfo* f = info.field(key);
    if (!f || !f->asset) continue;
    auto& list = names[std::type_index(*f->asset)];
    if (value.is_string()) list.push_back(value.get<std::string>());
    if (value.is_array())
      for (const Json& v : value)
        if (v.is_string()) list.push_back(v.get<std::string>());
  }
}

// The same for a whole object tree of a scene file, read leniently: the load reports its faults.
void collectTreeAssetNames(const ComponentRegistry& reg, const Json& obj, AssetNames& names) {
  if (!obj.is_object()) return;
  // Only the class tells which fields name assets, so a component whose class is missing or not
  // registered adds nothing, while its siblings and the object's children are still visited.
  if (auto comps = obj.find("components"); comps != obj.end() && comps->is_array())
    for (const Json& c : *comps)
      if (auto cls = c.find("class"); cls != c.end() && cls->is_string())
        if (const ClassInfo* info = reg.find(cls->get<std::string>()))
          collectAssetNames(*info, c, names);
  if (auto kids = obj.find("children"); kids != obj.end() && kids->is_array())
    for (const Json& k : *kids) collectTreeAssetNames(reg, k, names);
}

// The whole file, read straight into the string the parser reads.
std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The stream was opened at its end, so tellg gives the size and the string is allocated once.
  // The failure value -1 is clamped to 0 instead of becoming a huge size_t.
  std::string text(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
  return text;
}

// A scene file as a document, with the reasons the loaders give when it is none, and the digest
// of its bytes (taken beside the parse where there are threads: it is a long serial loop).
std::optional<Json> parseSceneFile(const std::filesystem::path& file, std::string& error,
                                   std::uint64_t& digest, JsonThreads threads) {
  const auto text = readFile(file);
  if (!text) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  // The task borrows text by reference, so digesting.get() has to come before this function
  // returns. It is called whether or not the parse succeeds; only an unreadable file leaves digest
  // untouched.
  auto digesting = startInBackground([&text] { return sourceDigest(*text); });
  std::string why;
  auto scene = parseJson(*text, why, threads);
  if (!scene) error = file.string() + ": " + why;
  digest = digesting.get();
  return scene;
}

// Thrown by Loader::fail and caught in loadJson. It does not derive from std::exception, so its
// text, which already carries a label, is passed on as it is, while other exceptions get the label
// added there.
struct SceneError {
  std::string text;
};

// One component whose fields wait for bindAll. The pointers are borrowed: fields points into the
// parsed document, which must outlive the binding, and host tells whether the object lives in the
// world or among its templates.
struct PendingBind {
  Component* component;
  const ClassInfo* info;
  const Json* fields;
  Object* object;
  ObjectHost* host;
};

// Serves one load, entered through readScene. A throw leaves the World half built, so loadJson
// then drops both.
class Loader final : public BindContext {
 public:
  Loader(const ComponentRegistry& reg, World& world, std::string label)
      : reg_(reg), world_(world), label_(std::move(label)) {}

  // Ends the load by unwinding to loadJson. Label "town.json", where "/Town/Well" and what
  // "unknown key 'x'" give "town.json: /Town/Well: unknown key 'x'".
  [[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw SceneError{label_ + ": " + where + ": " + what};
  }

  // Templates are read before objects, so their components are also queued and bound first.
  // Binding waits until both lists are built. A misspelt key such as "object" fails the load
  // instead of giving an empty world.
  void readScene(const Json& scene) {
    if (!scene.is_object()) fail("/", "a scene file is a JSON object");
    for (auto& [key, _] : scene.items())
      if (key != "name" && key != "settings" && key != "templates" && key != "objects")
        fail("/", "unknown key '" + key + "'");
    if (scene.contains("settings")) {
      if (!scene["settings"].is_object()) fail("/", "'settings' must be an object");
      readLook(scene["settings"]);
    }
    if (scene.contains("templates")) {
      const Json& t = scene["templates"];
      if (!t.is_array()) fail("/", "'templates' must be a list");
      for (auto& o : t) readObject(o, world_.templates(), nullptr, "");
    }
    if (scene.contains("objects")) {
      const Json& objs = scene["objects"];
      if (!objs.is_array()) fail("/", "'objects' must be a list");
      for (auto& o : objs) readObject(o, world_, nullptr, "");
    }
    bindAll();
  }

  // "settings": {"fog": true, "fogDensity": 0.02, "fogColor": "#8090A0", "ambient": ...,
  // "clearColor": ...}
  void readLook(const Json& s) {
    // A setting that is absent leaves the World's present value alone.
    SceneLook& look = world_.look();
    std::string err;
    auto color = [&](const char* key, Vec4& out) {
      if (s.contains(key) && !detail::readColor(s[key], out, err))
        fail("/settings", std::string(key) + ": " + err);
    };
    if (s.contains("fog")) {
      if (!s["fog"].is_boolean()) fail("/settings", "fog: expected true or false");
      look.fog = s["fog"].get<bool>();
    }
    if (s.contains("fogDensity")) {
      if (!s["fogDensity"].is_number()) fail("/settings", "fogDensity: expected a number");
      look.fogDensity = s["fogDensity"].get<float>();
    }
    color("fogColor", look.fogColor);
    color("ambient", look.ambient);
    color("clearColor", look.clearColor);
  }

  // Builds one object tree; fields are bound later, when every object exists.
  Object& readObject(const Json& j, ObjectHost& host, Object* parent,
                     const std::string& parentPath) {
    // Until its name is known, an object can only be located by its parent, so these first two
    // faults are reported at the parent's path, or at "/" for a root.
    if (!j.is_object())
      fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object");
    if (!j.contains("name") || !j["name"].is_string())
      fail(parentPath.empty() ? "/" : parentPath, "an object needs a text 'name'");
    const std::string name = j["name"].get<std::string>();
    const std::string path = parentPath + "/" + name;
    for (auto& [key, _] : j.items())
      if (key != "name" && key != "tag" && key != "active" && key != "position" &&
          key != "rotation" && key != "scale" && key != "components" && key != "children")
        fail(path, "unknown key '" + key + "'");

    // Three ways to make the object: the world creates roots and children by one call, a template
    // child is built here and handed to its parent, and a template root comes from the template
    // host. In the second case obj is taken before the move empties owned.
    Object* obj;
    if (&host == &world_) {
      obj = &world_.createObject(name, parent);
    } else if (parent) {
      auto owned = std::make_unique<Object>(&world_.templates(), name);
      obj = owned.get();
      parent->adoptChild(std::move(owned));
    } else {
      obj = &world_.templates().create(name);
    }

    if (j.contains("tag")) {
      if (!j["tag"].is_string()) fail(path, "'tag' must be a text");
      obj->setTag(j["tag"].get<std::string>());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) fail(path, "'active' must be true or false");
      obj->setActive(j["active"].get<bool>());
    }
    // False means the key is absent and the setter must not run; an unreadable value ends the
    // load. So v can be shared by the three calls, as it is used only after a successful read.
    auto vec = [&](const char* key, Vec3& out) {
      if (!j.contains(key)) return false;
      std::string err;
      if (!FieldCodec<Vec3>::read(out, j[key], *this, err))
        fail(path, std::string(key) + ": " + err);
      return true;
    };
    Vec3 v;
    if (vec("position", v)) obj->setLocalPosition(v);
    if (vec("rotation", v)) obj->setLocalEuler(v);
    if (vec("scale", v)) obj->setLocalScale(v);

    if (j.contains("components")) {
      const Json& comps = j["components"];
      if (!comps.is_array()) fail(path, "'components' must be a list");
      for (auto& c : comps) {
        if (!c.is_object() || !c.contains("class") || !c["class"].is_string())
          fail(path, "a component needs a text 'class'");
        const std::string cls = c["class"].get<std::string>();
        const ClassInfo* info = reg_.find(cls);
        if (!info) fail(path, "unknown class '" + cls + "'");
        auto comp = info->create();
        // The registry's infoFor asks for this before it falls back to the C++ type. If one type
        // is registered under two names, the type lookup knows only the later one, while this
        // keeps the entry the component was made from.
        comp->setClassInfo(info);
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) fail(path, cls + ".enabled: expected true or false");
          comp->setEnabled(c["enabled"].get<bool>());
        }
        // Taken before the move, as attach receives the ownership. The bind is queued before the
        // children are read, so an object's components are bound ahead of those of its children.
        Component* raw = comp.get();
        obj->attach(std::move(comp));
        pending_.push_back({raw, info, &c, obj, &host});
      }
    }
    if (j.contains("children")) {
      const Json& ch = j["children"];
      if (!ch.is_array()) fail(path, "'children' must be a list");
      for (auto& c : ch) readObject(c, host, obj, path);
    }
    return *obj;
  }

  // The assets the scene's fields name, loaded side by side where their type allows it (most of a
  // page's load is decoding its pictures one after another otherwise).
  void prefetchAssets() {
    Assets* a = assets();
    if (!a) return;
    AssetNames names;
    // At this point pending_ holds the components of the scene document itself. Those from
    // template files are added during the bind loop, so their assets are not in this batch.
    for (const PendingBind& p : pending_) collectAssetNames(*p.info, *p.fields, names);
    for (const auto& [type, list] : names) a->prefetch(type, list);
  }

  // Called after the whole tree is read and before prefetchAssets; loadPrepared uses it to hand
  // over assets loaded in the background. It does not run when reading the tree fails.
  std::function<void()> beforeBind;

  void bindAll() {
    if (beforeBind) beforeBind();
    prefetchAssets();
    // Index loop: binding a template reference may load a template file, adding pending binds.
    for (size_t i = 0; i < pending_.size(); ++i) {
      // A copy, not a reference: reading a field can reach resolveTemplate, whose push_back may
      // move the elements of pending_. current_ points at this copy and so stays valid throughout
      // the turn.
      const PendingBind p = pending_[i];
      current_ = &p;
      for (auto& [key, value] : p.fields->items()) {
        // readObject has already used these two; a remaining key must be a declared field.
        if (key == "class" || key == "enabled") continue;
        const FieldInfo* f = p.info->field(key);
        if (!f) fail(p.object->path(), p.info->name + "." + key + ": unknown field");
        std::string err;
        if (!f->read(*p.component, value, *this, err))
          fail(p.object->path(), p.info->name + "." + key + ": " + err);
      }
      // Checked once the component's given fields are read. A required field set to null counts as
      // not set.
      for (auto& f : p.info->fields)
        if (f.required && (!p.fields->contains(f.name) || (*p.fields)[f.name].is_null()))
          fail(p.object->path(), p.info->name + "." + f.name + ": required, but not set");
      // An empty text means the component is accepted. Its own fields are in place by now, but
      // components later in pending_ are still unbound, so a validator cannot rely on their
      // values.
      if (p.info->validate)
        if (const std::string why = p.info->validate(*p.component); !why.empty())
          fail(p.object->path(), p.info->name + ": " + why);
    }
    current_ = nullptr;
  }

  // BindContext
  Object* resolveObject(const std::string& path, std::string& error) override {
    // Relative paths start at the object whose component is being bound. Outside the bind loop
    // current_ is null and a relative path finds nothing.
    Object* from = current_ ? current_->object : nullptr;
    Object* found = nullptr;
    if (!path.empty() && path.front() == '/') {
      // Inside a template, its own tree first; a scene's templates may also point into the scene.
      if (current_ && current_->host != &world_) found = world_.templates().findByPath(path);
      if (!found) found = world_.findByPath(path);
    } else if (from) {
      found = from->find(path);
    }
    if (!found) error = "no object at '" + path + "'";
    return found;
  }

  // Looks among the templates held so far, then, for a leading "/", in the scene, and last for a
  // file: "orc" becomes templates/orc.json. The root exists before its fields are bound, so a
  // template file that refers to itself finds that root instead of being loaded again without end.
  Object* resolveTemplate(const std::string& name, std::string& error) override {
    if (Object* t = world_.templates().find(name)) return t;
    if (!name.empty() && name.front() == '/') {
      if (Object* o = world_.findByPath(name)) return o;  // a scene object used as a template
      error = "no object at '" + name + "'";
      return nullptr;
    }
    Assets* a = assets();
    const auto file = a ? a->resolve("templates/" + name + ".json") : std::nullopt;
    if (!file) {
      error = "no template '" + name + "' in the scene or in templates/";
      return nullptr;
    }
    const auto text = readFile(*file);
    std::string why;
    auto j = text ? parseJson(*text, why) : std::nullopt;
    if (!j) {
      error = "template file '" + file->string() + "': " + (text ? why : "cannot be read");
      return nullptr;
    }
    // Keep the parsed JSON alive: pending binds point into it.
    templateJson_.push_back(std::make_unique<Json>(std::move(*j)));
    // Faults in the file's tree are reported under the file's own name. A throw from readObject
    // skips the restore, which is harmless as it ends the load. The new components are only queued
    // here; the loop already running in bindAll reaches them later.
    const std::string saved = label_;
    const PendingBind* savedCur = current_;
    label_ = file->string();
    Object& root = readObject(*templateJson_.back(), world_.templates(), nullptr, "");
    label_ = saved;
    current_ = savedCur;
    // Later references search by the requested name, so it wins over the file's: a root "Orc"
    // asked for as "orc" becomes "orc".
    if (root.name() != name) root.setName(name);
    return &root;
  }

  const ClassInfo* classNamed(const std::string& name) const override { return reg_.find(name); }
  Assets* assets() override { return world_.services().assets; }

 private:
  const ComponentRegistry& reg_;
  World& world_;
  std::string label_;
  std::vector<PendingBind> pending_;
  // Points at the local copy in bindAll, hence null once the loop is done.
  const PendingBind* current_ = nullptr;
  // Held through unique_ptr so that each document keeps its address when the vector grows.
  std::vector<std::unique_ptr<Json>> templateJson_;
};

}  // namespace

std::unique_ptr<World> SceneLoader::loadJson(const Json& scene, const std::string& label,
                                             std::string& error,
                                             const std::function<void()>& beforeBind) const {
  // The label stands in when "name" is missing or not a text.
  std::string name = label;
  if (scene.is_object() && scene.contains("name") && scene["name"].is_string())
    name = scene["name"].get<std::string>();
  auto world = std::make_unique<World>(name, services_, registry_);
  Loader loader(registry_, *world, label);
  loader.beforeBind = beforeBind;
  try {
    loader.readScene(scene);
  } catch (const SceneError& e) {
    error = e.text;
    return nullptr;
  } catch (const std::exception& e) {
    // A reader that missed a check must cost this scene, not the game.
    error = label + ": " + e.what();
    return nullptr;
  }
  return world;
}

std::unique_ptr<World> SceneLoader::loadText(std::string_view text, const std::string& label,
                                             std::string& error) const {
  std::string why;
  const auto j = parseJson(text, why);
  if (!j) {
    error = label + ": " + why;
    return nullptr;
  }
  auto world = loadJson(*j, label, error);
  if (world) world->setSourceDigest(sourceDigest(text));
  return world;
}

std::unique_ptr<World> SceneLoader::loadFile(const std::filesystem::path& file,
                                             std::string& error) const {
  std::uint64_t digest = 0;
  const auto scene = parseSceneFile(file, error, digest, JsonThreads::One);
  auto world = scene ? loadJson(*scene, file.string(), error) : nullptr;
  // Covers the scene file only; template files pulled in while binding do not enter the digest.
  if (world) world->setSourceDigest(digest);
  return world;
}

std::shared_ptr<PreparedScene> SceneLoader::prepareFile(const std::filesystem::path& file) const {
  auto prepared = std::make_shared<PreparedScene>();
  prepared->file_ = file;
  // The work keeps the registry by reference and the assets by raw pointer, so both must outlive
  // it.
  Assets* assets = services_.assets;
  const ComponentRegistry& reg = registry_;
  std::promise<PreparedScene::Parsed> parsing;
  // The future has to be taken before the promise is moved into the work.
  prepared->parsed_ = parsing.get_future();
  // The document is handed over as soon as it is parsed; the assets its fields name load here
  // meanwhile (read-only use of the document on both threads).
  auto work = [&reg, assets, file, parsing = std::move(parsing)]() mutable {
    PreparedScene::Parsed parsed;
    if (auto scene = parseSceneFile(file, parsed.error, parsed.digest, JsonThreads::Several))
      parsed.scene = std::make_shared<const Json>(std::move(*scene));
    // A reference of its own, taken before parsed is moved away: loadPrepared may drop the
    // document while names are still being collected here.
    const std::shared_ptr<const Json> scene = parsed.scene;
    parsing.set_value(std::move(parsed));
    std::vector<Assets::Loaded> out;
    if (!assets || !scene || !scene->is_object()) return out;
    AssetNames names;
    for (const char* list : {"templates", "objects"})
      if (auto it = scene->find(list); it != scene->end() && it->is_array())
        for (const Json& o : *it) collectTreeAssetNames(reg, o, names);
    // The loaded batches travel back through assets_; adopt() is left to the thread that collects
    // them.
    for (const auto& [type, list] : names) {
      auto batch = assets->loadAside(type, list);
      std::move(batch.begin(), batch.end(), std::back_inserter(out));
    }
    return out;
  };
  prepared->assets_ = startInBackground(std::move(work));
  return prepared;
}

std::unique_ptr<World> SceneLoader::loadPrepared(PreparedScene& prepared,
                                                 std::string& error) const {
  if (!prepared.parsed_.valid()) return loadFile(prepared.file_, error);  // taken before
  // Without threads the preparation runs when first asked for, all of it.
  if (prepared.assets_.wait_for(std::chrono::seconds(0)) == std::future_status::deferred)
    prepared.assets_.wait();
  // In the deferred case the wait above has run the work, which fulfils this promise; without it
  // get() would block forever. get() also leaves parsed_ invalid, so a second call with the same
  // prepared scene reads the file anew.
  PreparedScene::Parsed parsed = prepared.parsed_.get();
  // Waits for the background loading if it is still going on. get() leaves assets_ invalid, so the
  // call at the end does nothing when the loader has already made this one before binding.
  const auto adoptAssets = [&] {
    if (!prepared.assets_.valid()) return;
    auto loaded = prepared.assets_.get();
    if (services_.assets) services_.assets->adopt(std::move(loaded));
  };
  std::unique_ptr<World> world;
  if (!parsed.scene) {
    error = parsed.error;
  } else {
    world = loadJson(*parsed.scene, prepared.file_.string(), error, adoptAssets);
    if (world) world->setSourceDigest(parsed.digest);
  }
  adoptAssets();  // when the load failed before binding
  // Freeing a large document is a walk over every node: off the way to the first frame.
  prepared.disposal_ =
      startInBackground([doc = std::move(parsed.scene)]() mutable { doc.reset(); });
  return world;
}

std::function<void()> SceneLoader::preloadAssets(const std::filesystem::path& file) const {
  Assets* assets = services_.assets;
  // Gives an empty function when there are no assets to load into, so a caller must test the
  // result before calling it.
  if (!assets) return {};
  auto prepared = prepareFile(file);
  // Sharing prepared keeps the future alive until the function is called; a second call finds it
  // invalid and does nothing. assets is a raw pointer and must outlive the function.
  return [assets, prepared] {
    if (prepared->assets_.valid()) assets->adopt(prepared->assets_.get());
  };
}

}  // namespace bc
