/*
 * Lists the stored songs and the music files that can be imported, and starts what a press on a
 * row asks for. Slow work leaves the main thread through two futures, browse_ for the file dialog
 * and job_ for the import, and onUpdate polls both. While job_ is valid, importFile, regrid,
 * startTapping and play return at once. Laying a song again, on a new grid or from tapped turns,
 * takes the same path as a new file: startJob, then onUpdate adds the scene and refreshSongs
 * rebuilds the rows.
 */
#include "songs/SongsPage.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/StageRecords.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/run_clock.h"
#include "platform/config/config.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/task/background.h"
#include "select/LoadingCard.h"
#include "select/LoadingManager.h"
#include "select/PracticeSetup.h"
#include "songs/SongPreview.h"

// posix_spawn takes the environment as an argument; passing this one gives the dialog the game's
// own variables, the display settings among them.
extern char** environ;

namespace {

// Null when the child is missing or holds no text, so a row template may leave labels out.
bc::Text* label(const bc::Object& item, std::string_view name) {
  bc::Object* child = item.find(name);
  return child ? child->get<bc::Text>() : nullptr;
}

// Each "%s" in a source text replaced by the next value; the catalogue translates the pattern and
// keeps them.
std::string with(const char* pattern, const std::string& value, const std::string& second = {}) {
  std::string s = pattern;
  std::size_t at = s.find("%s");
  for (const std::string* v : {&value, &second}) {
    if (at == std::string::npos) break;
    s.replace(at, 2, *v);
    // The search goes on behind the inserted value, so a file named "a%s.mp3" keeps its own "%s"
    // and the second value still lands in the pattern's. A pattern with a single "%s" simply
    // leaves the second value unused.
    at = s.find("%s", at + v->size());
  }
  return s;
}

const char* difficultyLabel(songs::Difficulty d) {
  return d == songs::Difficulty::Easy ? "简单" : d == songs::Difficulty::Hard ? "困难" : "普通";
}

// "tapped" is no Difficulty value, so it is caught before parsing; a name the parser does not know
// is shown as it stands.
std::string difficultyLabel(const std::string& name) {
  if (name == "tapped") return "自己点的";
  if (auto d = songs::parseDifficulty(name)) return difficultyLabel(*d);
  return name;
}

std::string recordText(const bc::Prefs& prefs, const std::string& scene) {
  const auto r = readStageRecord(prefs, scene);
  if (!r) return "未玩过";
  std::string stars;
  // Two stars and 87 percent read "★★☆ 87%".
  for (int i = 0; i < 3; ++i) stars += i < r->stars ? "★" : "☆";
  return stars + " " + std::to_string(r->percent) + "%";
}

// The zenity program on the PATH, or empty.
std::string findZenity() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t from = 0;
  while (from <= dirs.size()) {
    // The last entry has no colon after it, so the end of the string closes it. For "/a:/b" the
    // entries are 0 to 2 and 3 to 5; from then becomes 6, past the size of 5, and the loop ends.
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(from, to - from)) / "zenity";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    from = to + 1;
  }
  return {};
}

// zenity's file dialog: the chosen path, or empty when the player cancels. No shell is involved.
std::string askForFile(const std::string& zenity, const std::string& title) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the pipe's write end becomes standard output, where zenity prints the chosen
  // path; the read end is of no use there.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string filter =
      "--file-filter=*.ogg *.oga *.wav *.flac *.mp3 *.OGG *.WAV *.FLAC *.MP3";
  const std::string titleArg = "--title=" + title;
  const char* argv[] = {zenity.c_str(), "--file-selection", titleArg.c_str(), filter.c_str(),
                        nullptr};
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, zenity.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  // The parent must also give up its write end below: while it stays open, the read loop would
  // wait for an end of file that cannot come.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  // posix_spawn returns an error number rather than -1, and pid means something only when that
  // number is 0.
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    // Blocks until the dialog closes its output, which is why Browse runs this in the background.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 && out.size() < 8192)
      out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A cancelled dialog exits with a status other than 0, and a killed one has no exit status at
    // all; both count as no choice.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  ::close(fds[0]);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

// Only handlers without arguments are bound by name here. Those that need a scene or a file are
// attached to each row as refreshSongs and refreshFiles build it.
void SongsPage::describe(bc::Fields<SongsPage>& f) {
  f.required("Page", &SongsPage::Page);
  f.required("SongContent", &SongsPage::SongContent);
  f.required("SongItem", &SongsPage::SongItem);
  f.required("FileContent", &SongsPage::FileContent);
  f.required("FileItem", &SongsPage::FileItem);
  f("EmptyText", &SongsPage::EmptyText);
  f("StatusText", &SongsPage::StatusText);
  f("ThemeText", &SongsPage::ThemeText);
  f("DifficultyText", &SongsPage::DifficultyText);
  f("BrowseButton", &SongsPage::BrowseButton);
  f("TapPage", &SongsPage::TapPage);
  f("TapTitle", &SongsPage::TapTitle);
  f("TapCount", &SongsPage::TapCount);
  f("PreviewMusic", &SongsPage::PreviewMusic);
  f("Preview", &SongsPage::Preview);
  f("Practice", &SongsPage::Practice);
  f.method("RedoTaps", &SongsPage::RedoTaps);
  f.method("FinishTaps", &SongsPage::FinishTaps);
  f.method("CancelTaps", &SongsPage::CancelTaps);
  f.method("Show", &SongsPage::Show);
  f.method("Close", &SongsPage::Close);
  f.method("NextTheme", &SongsPage::NextTheme);
  f.method("NextDifficulty", &SongsPage::NextDifficulty);
  f.method("Browse", &SongsPage::Browse);
}

SongsPage::~SongsPage() {
  stopTapping();
  // A file chosen in the dialog as the game closes is still imported: the player asked for it.
  if (browse_.valid()) {
    // get waits for the dialog, so destruction lasts until the player closes it. The import then
    // runs on this thread and its result is dropped, as no page is left to show it.
    const std::string chosen = browse_.get();
    if (!chosen.empty() && !importing() && !dataDir_.empty())
      (void)songs::importSong(requestFor(chosen), dataDir_, assetDir_);
  }
}

songs::ImportRequest SongsPage::requestFor(const std::filesystem::path& file) const {
  songs::ImportRequest req;
  req.file = file;
  // "stage1" stands in when no themes were found, as theme_ would then index an empty list.
  req.theme = themes_.empty() ? "stage1" : themes_[theme_];
  req.difficulty = difficulty_;
  return req;
}

void SongsPage::onCreate() {
  if (services().config) dataDir_ = services().config->dataDir;
  // The asset folder is found through a known file: for "/x/assets/stages/stage1.json" two steps
  // up give "/x/assets".
  if (services().assets)
    if (auto stage = services().assets->resolve("stages/stage1.json"))
      assetDir_ = stage->parent_path().parent_path();
  themes_ = songs::themeNames(assetDir_);
  if (BrowseButton) BrowseButton->setActive(!findZenity().empty());
  refreshChoices();
  // refreshFiles writes its own hint only while the status is empty, so the line starts that way.
  setStatus("");
}

void SongsPage::Show() {
  // Both lists are read again at each opening, so files added since the last one show up.
  refreshSongs();
  refreshFiles();
  if (Page) Page->setActive(true);
}

void SongsPage::Close() {
  if (Page) Page->setActive(false);
}

void SongsPage::NextTheme() {
  // With three themes, index 2 goes back to 0. The test for empty also keeps the modulo from
  // dividing by zero.
  if (!themes_.empty()) theme_ = (theme_ + 1) % themes_.size();
  refreshChoices();
}

// The choice counts for imports started later; one already running has its own copy of the
// request.
void SongsPage::NextDifficulty() {
  difficulty_ = difficulty_ == songs::Difficulty::Easy     ? songs::Difficulty::Normal
                : difficulty_ == songs::Difficulty::Normal ? songs::Difficulty::Hard
                                                           : songs::Difficulty::Easy;
  refreshChoices();
}

void SongsPage::Browse() {
  // One dialog at a time, and none during an import, since importFile would ignore the chosen
  // file.
  if (browse_.valid() || importing()) return;
  const std::string zenity = findZenity();
  if (zenity.empty()) return;
  browse_ = bc::startInBackground([zenity] { return askForFile(zenity, "Beatcar"); });
}

void SongsPage::importFile(const std::filesystem::path& file) {
  // dataDir_ stays empty when onCreate found no config, and then there is nowhere to store a song.
  if (importing() || dataDir_.empty()) return;
  startJob(requestFor(file), file.filename().string());
}

void SongsPage::startJob(const songs::ImportRequest& request, const std::string& title) {
  setStatus(with(kImporting, title));
  // The worker gets copies of the request and both folders, so it does not read members of the
  // page while the main thread uses them.
  job_ = bc::startInBackground([r = request, data = dataDir_, assets = assetDir_] {
    return songs::importSong(r, data, assets);
  });
}

// The pointer leads into songs_ and dies when refreshSongs replaces that list, so use it at once
// and do not keep it.
const songs::SongEntry* SongsPage::song(const std::string& scene) const {
  for (const auto& s : songs_)
    if (s.scene == scene) return &s;
  return nullptr;
}

std::shared_ptr<const bc::Picture> SongsPage::cover(const std::string& scene) const {
  // The error text is dropped on purpose: a song without a cover is an ordinary case, and callers
  // get null.
  std::string error;
  auto image = bc::loadImageFile(songs::SongPaths(dataDir_).covers / (scene + ".png"), error, 1024);
  return image ? bc::Picture::make(std::move(*image), "icons/" + scene + ".png") : nullptr;
}

void SongsPage::regrid(const std::string& scene, double period, double firstBeat) {
  if (importing()) return;
  auto req = songs::relayRequest(dataDir_, scene);
  if (!req) return;
  // Only the grid is replaced; the rest of the request stays as relayRequest built it from the
  // stored song.
  req->grid = songs::ImportRequest::Grid{period, firstBeat};
  startJob(*req, req->title);
}

void SongsPage::openBeatPage(const std::string& scene) {
  if (importing() || !Preview) return;
  // open copies the entry, so the beat page does not depend on songs_ staying as it is.
  if (const songs::SongEntry* s = song(scene)) Preview->open(*s);
}

void SongsPage::practise(const std::string& scene) {
  if (importing() || !Practice) return;
  if (const songs::SongEntry* s = song(scene))
    Practice->openFor({.index = -1,
                       .isNormal = true,
                       .playable = true,
                       .scene = s->scene,
                       .lightControl = "0#1",
                       .title = s->title,
                       .cover = cover(s->scene)});
}

void SongsPage::startTapping(const std::string& scene) {
  if (importing() || !services().mixer || !services().assets || !TapPage) return;
  std::string why;
  auto clip = services().assets->get<bc::AudioClip>("music/" + scene + ".ogg", why);
  // A song that cannot be loaded is refused before stopTapping, so a tapping session already under
  // way goes on.
  if (!clip) {
    setStatus(kCannotPlay);
    if (services().log) services().log->error("songs: " + why);
    return;
  }
  stopTapping();
  bc::Mixer& mixer = *services().mixer;
  tapScene_ = scene;
  taps_.clear();
  if (PreviewMusic) PreviewMusic->pause();
  tapVoice_ = mixer.createVoice();
  mixer.setClip(tapVoice_, clip);
  mixer.play(tapVoice_);
  if (services().runClock) services().runClock->follow(tapVoice_);
  if (TapTitle)
    for (const auto& s : songs_)
      if (s.scene == scene) TapTitle->text = s.title;
  TapPage->setActive(true);
}

// Works when nothing is being tapped too, which the destructor and startTapping rely on. It does
// not restart the preview music; FinishTaps and CancelTaps do that themselves.
void SongsPage::stopTapping() {
  if (tapVoice_ != bc::Mixer::kNoVoice && services().mixer) {
    if (services().runClock) services().runClock->release();
    services().mixer->destroyVoice(tapVoice_);
  }
  tapVoice_ = bc::Mixer::kNoVoice;
  if (TapPage) TapPage->setActive(false);
}

// The press on a tap page button was counted as a tap; it was not meant as a turn. It came at most
// a moment before the button's click (on the release).
void SongsPage::tapButtonPressed() {
  // Reads the voice's position, so it must run before RedoTaps moves the song or FinishTaps
  // destroys the voice. At 30.0 s a tap at 29.5 is dropped and one at 29.3 stays.
  const double now = services().mixer->position(tapVoice_);
  std::erase_if(taps_, [now](double t) { return t > now - 0.6; });
}

void SongsPage::RedoTaps() {
  if (tapVoice_ == bc::Mixer::kNoVoice) return;
  tapButtonPressed();
  bc::Mixer& mixer = *services().mixer;
  // From 42 s the song goes back to 32 s and the taps from 32 s on are dropped; from 7 s it goes
  // back to 0, not below.
  const double from = std::max(0.0, mixer.position(tapVoice_) - kRedoSeconds);
  std::erase_if(taps_, [from](double t) { return t >= from; });
  mixer.setPosition(tapVoice_, from);
  // The song may have run out before the press, so the voice is started again after the jump, and
  // the clock is told to follow it from there.
  mixer.play(tapVoice_);
  if (services().runClock) services().runClock->follow(tapVoice_);
}

void SongsPage::FinishTaps() {
  if (tapVoice_ == bc::Mixer::kNoVoice) return;
  tapButtonPressed();
  const std::string scene = tapScene_;
  // A copy, so taps() still answers with the last session's taps until startTapping clears them.
  std::vector<double> taps = taps_;
  stopTapping();
  if (PreviewMusic) PreviewMusic->play();
  auto req = songs::relayRequest(dataDir_, scene);
  if (!req) return;
  req->turnTaps = std::move(taps);
  startJob(*req, req->title);
}

void SongsPage::CancelTaps() {
  stopTapping();
  if (PreviewMusic) PreviewMusic->play();
}

void SongsPage::onUpdate() {
  if (tapVoice_ != bc::Mixer::kNoVoice) {
    // A tap is meant where the player hears it: the timing offset a run adds is taken off.
    const double offset = services().prefs->getInt(prefkey::GameTimeSpan, 0) / 1000.0;
    if (const bc::InputState* input = services().input; input && services().runClock)
      for (const double t : input->tapTimes)
        taps_.push_back(services().runClock->timeOf(t) - offset);
    if (TapCount) {
      const double at = services().mixer->position(tapVoice_);
      char clock[32];
      // 83.7 s is shown as 1:23; the cast drops the fraction.
      std::snprintf(clock, sizeof clock, " · %d:%02d", static_cast<int>(at) / 60,
                    static_cast<int>(at) % 60);
      TapCount->text = "已点 " + std::to_string(taps_.size()) + " 下" + clock;
    }
  }
  if (bc::resultReady(browse_)) {
    // get also empties the future, which lets Browse open the dialog again.
    const std::string chosen = browse_.get();
    if (!chosen.empty()) importFile(chosen);
  }
  if (!bc::resultReady(job_)) return;
  // From here importing() is false again, whether the import worked or not, so the buttons answer
  // once more.
  const songs::ImportResult r = job_.get();
  if (!r.ok) {
    setStatus(with(kRefused, r.file, r.error));
    if (services().log) services().log->info("songs: import refused: " + r.file + ": " + r.error);
    return;
  }
  // The new stage is a scene from now on, without a restart.
  services().scenes->addScene(r.scene, songs::SongPaths(dataDir_).stages / (r.scene + ".json"));
  std::string title = r.scene;
  // The list is read from disk because songs_ does not hold the new song until refreshSongs below.
  // If no entry matches, the scene name serves as title.
  for (const auto& s : songs::listSongs(dataDir_))
    if (s.scene == r.scene) title = s.title;
  setStatus(with(kImported, title));
  if (services().log)
    services().log->info("songs: imported " + r.scene + " (" + std::to_string(r.turns) + " turns)");
  refreshSongs();
}

void SongsPage::play(const std::string& scene) {
  if (importing()) return;  // the worker must finish before the scene (and this page) goes
  // The start state, the card's title and cover and the next scene's name are all set before
  // "Loading" is loaded, since they are left in shared state for it to pick up.
  setStageStartState(-1, true, "0#1", 0);
  const songs::SongEntry* s = song(scene);
  LoadingCard::nextStageTitle = s ? s->title : scene;
  LoadingCard::nextStageCover = cover(scene);
  LoadingManager::nextSceneName = scene;
  services().scenes->load("Loading");
}

// Replaces the old rows with one copy of the template for each entry, in the same order, so that
// rows[i] belongs to data[i]. The callers count on that when they fill in texts and listeners.
template <class Row>
void SongsPage::fill(bc::Object* content, bc::Template& item, std::vector<bc::Object*>& rows,
                     const std::vector<Row>& data) {
  for (bc::Object* row : rows) row->destroy();
  rows.clear();
  if (!content || !item) return;
  auto* rect = item.root->get<bc::RectTransform>();
  // A template 90 high gives a step of 104, so the third row sits 208 below the first; 100 is
  // assumed when the template has no rectangle.
  const float height = (rect ? rect->size().y : 100) + 14;  // a gap between the cards
  const bc::Vec3 first = item.root->localPosition();
  for (std::size_t i = 0; i < data.size(); ++i) {
    bc::Object& row = instantiate(*item.root);
    row.setParent(content, false);
    row.setLocalPosition({first.x, first.y - static_cast<float>(i) * height, 0});
    rows.push_back(&row);
  }
  // The content grows to hold the rows, five of them needing 520 at that step, and keeps its
  // present height when they need less.
  if (auto* c = content->get<bc::RectTransform>())
    c->setSize({c->size().x, std::max(c->size().y, static_cast<float>(data.size()) * height)});
}

void SongsPage::refreshSongs() {
  songs_ = songs::listSongs(dataDir_);
  fill(SongContent, SongItem, songRows_, songs_);
  for (std::size_t i = 0; i < songs_.size(); ++i) {
    const songs::SongEntry& s = songs_[i];
    bc::Object& row = *songRows_[i];
    if (auto* t = label(row, "Title")) t->text = s.title;
    char bpm[32];
    std::snprintf(bpm, sizeof bpm, "%.0f BPM", s.bpm);
    if (auto* t = label(row, "Info"))
      t->text = std::string(bpm) + " · " + songs::themeTitle(s.theme, assetDir_) + " · " +
                difficultyLabel(s.difficulty);
    if (auto* t = label(row, "Record")) t->text = recordText(*services().prefs, s.scene);
    if (bc::Object* o = row.find("Cover"))
      if (auto* image = o->get<bc::UiImage>())
        if (auto picture = cover(s.scene)) image->sprite = picture;
    // The scene name is captured by value: songs_ is replaced at the next refresh, so a reference
    // or an index could point at another song.
    if (auto* b = row.get<bc::Button>()) b->addListener([this, scene = s.scene] { play(scene); });
    // Child names paired with the handler each one calls. A child that is missing, or is not a
    // button, is passed over.
    const std::pair<const char*, void (SongsPage::*)(const std::string&)> actions[] = {
        {"TapTurns", &SongsPage::startTapping},
        {"Beat", &SongsPage::openBeatPage},
        {"Practice", &SongsPage::practise}};
    for (const auto& [name, action] : actions)
      if (bc::Object* o = row.find(name))
        if (auto* b = o->get<bc::Button>())
          b->addListener([this, scene = s.scene, a = action] { (this->*a)(scene); });
  }
  if (EmptyText) EmptyText->object().setActive(songs_.empty());
  if (services().log) {
    std::string line = "songs: the page lists " + std::to_string(songs_.size()) + " song(s)";
    // The log line names at most 20 songs, though the count before them covers the whole list.
    for (std::size_t i = 0; i < songs_.size() && i < 20; ++i)
      line += (i ? ", " : ": ") + songs_[i].scene + " " + label(*songRows_[i], "Record")->text;
    services().log->info(line);
  }
}

void SongsPage::refreshFiles() {
  const char* home = std::getenv("HOME");
  // HOME may be unset, and a null pointer cannot be turned into a string or a path.
  files_ = songs::importCandidates(dataDir_, home ? home : "");
  fill(FileContent, FileItem, fileRows_, files_);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    bc::Object& row = *fileRows_[i];
    if (auto* t = label(row, "Name")) t->text = files_[i].filename().string();
    if (auto* t = label(row, "Folder")) t->text = files_[i].parent_path().string();
    if (auto* b = row.get<bc::Button>()) b->addListener([this, f = files_[i]] { importFile(f); });
  }
  // Only an empty status is replaced, so the outcome of the last import stays readable when the
  // page is shown again.
  if (files_.empty() && StatusText && StatusText->text.empty()) setStatus(kNoFiles);
}

void SongsPage::refreshChoices() {
  // Without themes the label keeps its text, as there is no entry to index.
  if (ThemeText && !themes_.empty())
    ThemeText->text = with("主题：%s", songs::themeTitle(themes_[theme_], assetDir_));
  if (DifficultyText) DifficultyText->text = with("难度：%s", difficultyLabel(difficulty_));
}

void SongsPage::setStatus(const std::string& text) {
  if (StatusText) StatusText->text = text;
}

// One call registers both pages, which refer to each other through Preview and Songs.
void registerSongsComponents(bc::ComponentRegistry& registry) {
  registry.add<SongsPage>("SongsPage");
  registry.add<SongPreview>("SongPreview");
}
