// The notices page: at creation it fetches the notice list from the notice server once and adds
// one list item per notice, typed "系统通知"; pressing an item opens the notice dialog with the
// item's title and text. Items stack downward from the template's position one item height apart,
// and the content grows to exactly m item heights once m items no longer fit its first height.
// The state label says "暂无公告" when the server sent an empty list; a failed fetch or an unusable
// reply adds nothing, leaves one developer-log line, and the label says "无法连接公告服务器" with
// the retry button shown, which fetches again (a distinct state: no server is not no notices).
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
  bc::Object* stateText = nullptr;    // optional label: empty list, or no connection
  bc::Object* retryButton = nullptr;  // optional: shown while the server cannot be reached

  enum class NoticeState { Loading, Shown, Empty, Unreachable };
  NoticeState noticeState = NoticeState::Loading;

  static constexpr const char* kNoticeType = "系统通知";
  static constexpr const char* kNoNotices = "暂无公告";
  static constexpr const char* kCannotConnect = "无法连接公告服务器";

  static void describe(bc::Fields<MessageManager>& f);

  ~MessageManager() override;
  void onCreate() override;

  void addMessage(const std::string& title, const std::string& type, const std::string& time,
                  const std::string& content);
  // Fetches the list again after a failure; nothing while a fetch runs or once notices came.
  void Retry();

 private:
  bc::Routine initMessageData();
  void showState(NoticeState state);
  void AddItem(const std::string& title, const std::string& type, const std::string& time,
               const std::string& content);
};
