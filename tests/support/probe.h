// A behaviour that records the calls it receives, for lifecycle and physics tests.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/physics/collider.h"
#include "platform/scene/registry.h"

namespace bctest {

// Logs the callbacks a behaviour receives so that tests can check their order and number.
// describe() binds the fields a scene may set, and the methods that can be called by name, to
// their text names. Most callbacks bump a counter and pass through note(), which appends to the
// probe's own list and to a journal shared between probes if one is set.
class Probe : public bc::Behaviour {
 public:
  // Scene-set fields of every kind the loader supports.
  int number = 0;
  float speed = 0;
  bool flag = false;
  std::string text;
  bc::Vec3 vector{0};
  bc::Color colour{0};
  bc::Object* target = nullptr;
  Probe* other = nullptr;
  bc::Template prefab;
  std::vector<bc::Object*> list;
  std::vector<int> numbers;

  // What happened, in order.
  std::vector<std::string> calls;
  int updates = 0, triggers = 0, begins = 0, stays = 0, ends = 0;
  std::string lastTag;
  // Not owned: the test must keep the vector alive as long as the probe can receive calls. Null
  // means that only the probe's own list is written.
  std::vector<std::string>* journal = nullptr;  // shared record across probes

  static void describe(bc::Fields<Probe>& f) {
    f("number", &Probe::number)("speed", &Probe::speed)("flag", &Probe::flag)("text", &Probe::text)(
        "vector", &Probe::vector)("colour", &Probe::colour)("target", &Probe::target)(
        "other", &Probe::other)("prefab", &Probe::prefab)("list", &Probe::list)("numbers",
                                                                                &Probe::numbers);
    f.method("Poke", &Probe::Poke);
    f.method("Add", &Probe::Add);
  }

  void Poke() { calls.push_back("Poke"); }
  void Add(int n) { number += n; }

  void note(const std::string& s) {
    calls.push_back(s);
    // The object name tells probes apart in the shared record, as in "Car:update".
    if (journal) journal->push_back(object().name() + ":" + s);
  }
  void onCreate() override { note("create"); }
  void onUpdate() override {
    ++updates;
    note("update");
  }
  void onTriggerEnter(const bc::Contact& c) override {
    ++triggers;
    lastTag = std::string(c.tag);
    note("trigger");
  }
  void onContactBegin(const bc::Contact& c) override {
    ++begins;
    lastTag = std::string(c.tag);
    note("begin");
  }
  // Only counted, so a long contact does not fill the call list.
  void onContactStay(const bc::Contact&) override { ++stays; }
  void onContactEnd(const bc::Contact&) override {
    ++ends;
    note("end");
  }
};

inline void registerProbe(bc::ComponentRegistry& r) {
  r.add<Probe>("Probe");
}

}  // namespace bctest
