/*
 * Fetches the notice list in a coroutine and turns each entry into a list item, while a small
 * state machine drives the status label and retry button. Creation measures the template and
 * content first, then starts the fetch; a press of retry starts the same routine again after a
 * failure. Both the fetched entries and outside calls to addMessage end in AddItem, so they share
 * the messages vector, and its length decides where the next item goes and how tall the content
 * must be.
 */
#include "daily/MessageManager.h"

#include <memory>

#include "daily/JsonObjectModel.h"
#include "daily/MessaageDialogManager.h"
#include "daily/NoticeServer.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace {

bc::Text* label(const bc::Object& item, size_t index) {
  bc::Object* child = item.child(index);
  return child ? child->get<bc::Text>() : nullptr;
}

std::string labelText(const bc::Object& item, size_t index) {
  const bc::Text* text = label(item, index);
  return text ? text->text : std::string();
}

}  // namespace

void MessageManager::describe(bc::Fields<MessageManager>& f) {
  f.required("contentObj", &MessageManager::contentObj);
  f.required("itemObj", &MessageManager::itemObj);
  f("stateText", &MessageManager::stateText);
  f("retryButton", &MessageManager::retryButton);
}

// Clears the shared pointer only while it still names this object, so destroying an old page after
// a new one was created leaves the new one reachable.
MessageManager::~MessageManager() {
  if (instance == this) instance = nullptr;
}

void MessageManager::onCreate() {
  instance = this;
  // The measurements are taken before the fetch starts, because AddItem places each item from them
  // and compares the needed height with this first content size.
  if (auto* rect = contentObj ? contentObj->get<bc::RectTransform>() : nullptr)
    contentSize = rect->size();
  if (itemObj) {
    if (auto* rect = itemObj.root->get<bc::RectTransform>()) itemHeight = rect->size().y;
    itemLocalPos = itemObj.root->localPosition();
  }
  if (auto* button = retryButton ? retryButton->get<bc::Button>() : nullptr)
    button->addListener([this] { Retry(); });
  showState(NoticeState::Loading);
  startRoutine(initMessageData());
}

void MessageManager::Retry() {
  // Only a failed fetch may be repeated. The state turns to Loading before the routine starts, so
  // a second quick press returns here and the list is not fetched and added twice.
  if (noticeState != NoticeState::Unreachable) return;
  showState(NoticeState::Loading);
  startRoutine(initMessageData());
}

void MessageManager::showState(NoticeState state) {
  noticeState = state;
  if (stateText) {
    stateText->setActive(state == NoticeState::Empty || state == NoticeState::Unreachable);
    if (auto* text = stateText->get<bc::Text>())
      text->text = state == NoticeState::Unreachable ? kCannotConnect : kNoNotices;
  }
  if (retryButton) retryButton->setActive(state == NoticeState::Unreachable);
}

bc::Routine MessageManager::initMessageData() {
  std::string error;
  auto request = requestNoticeServer(services(), kNoticeListPath, false, error);
  if (!request) {
    logNetError(services(), error);
    showState(NoticeState::Unreachable);
    co_return;
  }
  // The routine gives control back to the frame loop here and resumes once the request has
  // completed; only then are its error and body read.
  co_await bc::waitUntil(request);
  if (!request->result().error.empty()) {
    logNetError(services(), request->result().error);
    showState(NoticeState::Unreachable);
    co_return;
  }
  JsonObjectModel reply;
  NoticeReplyGaps gaps;
  if (!readJsonObjectModel(request->result().body, reply, error, gaps)) {
    logNetError(services(), "unusable notice list: " + error);
    showState(NoticeState::Unreachable);
    co_return;
  }
  // One bad entry costs only itself: the others are shown, and the reply gets one line.
  if (gaps.skipped)
    logNetError(services(), "notice list: " + std::to_string(gaps.skipped) +
                                " unusable entries skipped (first: " + gaps.firstSkipped + ")");
  if (gaps.dropped && services().log)
    services().log->info("notice list: " + std::to_string(gaps.dropped) +
                         " notices after the first " + std::to_string(kMaxNotices) + " dropped");
  // Counts the items already present too, since addMessage may have put some in before the reply
  // came.
  messages.reserve(messages.size() + reply.datas.size());
  for (const JsonArrayModel& entry : reply.datas)
    AddItem(entry.title, kNoticeType, entry.time, entry.content);
  // Tests the items on the page and not the reply, so an empty reply after an earlier addMessage
  // still counts as Shown.
  showState(messages.empty() ? NoticeState::Empty : NoticeState::Shown);
}

void MessageManager::addMessage(const std::string& title, const std::string& type,
                                const std::string& time, const std::string& content) {
  AddItem(title, type, time, content);
}

void MessageManager::AddItem(const std::string& title, const std::string& type,
                             const std::string& time, const std::string& content) {
  // Without a template or content the message is dropped and messages stays as it was.
  if (!itemObj || !contentObj) return;
  bc::Object& item = instantiate(*itemObj.root);

  const std::string* texts[] = {&title, &type, &time, &content};
  for (size_t i = 0; i < 4; ++i)
    if (bc::Text* text = label(item, i)) text->text = *texts[i];

  // The dialog shows what the labels hold when pressed, not what they held when added.
  if (auto* button = item.get<bc::Button>()) {
    bc::Object* self = &item;
    button->addListener([self] {
      if (MessaageDialogManager::instance)
        MessaageDialogManager::instance->ShowDialog(labelText(*self, 0), labelText(*self, 3));
    });
  }

  item.setParent(contentObj, false);
  // The index is taken before the push, so the first item sits exactly at the template's position.
  // With a start y of -60 and a height of 120, the third item has k = 2 and goes to -300.
  const float k = static_cast<float>(messages.size());
  item.setLocalPosition({itemLocalPos.x, itemLocalPos.y - k * itemHeight, 0});
  messages.push_back(&item);

  const float needed = static_cast<float>(messages.size()) * itemHeight;
  // contentSize keeps the first size and is never updated here, so the content only grows past it.
  // With a first height of 500 and items of 120, four items need 480 and change nothing, while the
  // fifth sets 600.
  if (contentSize.y <= needed)
    if (auto* rect = contentObj->get<bc::RectTransform>()) rect->setSize({contentSize.x, needed});
}
