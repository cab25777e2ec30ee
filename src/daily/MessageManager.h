// The notices page: at creation it fetches the notice list from the notice server once and adds
// one list item per notice, typed "系统通知"; pressing an item opens the notice dialog with the
// item's title and text. Items stack downward from the template's position one item height apart,
// and the content grows to exactly m item heights once m items no longer fit its first height.
// A failed fetch or an unusable reply adds nothing and leaves one developer-log line.
//
// The item template has four text labels as children 0 to 3 (title, type, time, content) and a
// button on its root; the content object has a rectangle.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/math/vec.h"
#include "platform/scene/fields.h"

class MessageManager : public bc::Behaviour {
 public:
  static inline MessageManager* instance = nullptr;

  std::vector<bc::Object*> messages;  // the items added so far, in order
  bc::Object* contentObj = nullptr;   // the scroll list's content; items become its children
  bc::Template itemObj;               // the item template
  bc::Vec3 itemLocalPos{0};           // where the first item goes
  bc::Vec2 contentSize{0};            // the content's first size
  float itemHeight = 0;               // spacing of the items

  static constexpr const char* kNoticeType = "系统通知";

  static void describe(bc::Fields<MessageManager>& f);

  ~MessageManager() override;
  void onCreate() override;

  void addMessage(const std::string& title, const std::string& type, const std::string& time,
                  const std::string& content);

 private:
  bc::Routine initMessageData();
  void AddItem(const std::string& title, const std::string& type, const std::string& time,
               const std::string& content);
};
