// "我的歌曲": the home scene's page of the player's own songs, apart from the carousel.
//
// The upper list holds the imported songs (cover, title, tempo, theme, difficulty, best record);
// a press on one plays it. The lower list holds the music files found in ~/Music and the data
// dir's import/ folder; a press on one imports it with the theme and difficulty the two buttons
// show (a press on either moves it on). A song's "节拍" opens its beat page (SongPreview: tempo
// and first beat), whose choice lays it again under its own name, keeping its record; "练习"
// opens the practice page for it. "选择文件…" opens zenity's file dialog where zenity is
// installed. An import runs on a worker thread (the decoding itself in a child
// process), so the page keeps drawing; the status line says what it is doing and why a file was
// refused.
#pragma once

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "import/song_import.h"
#include "import/song_library.h"
#include "platform/audio/mixer.h"
#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

namespace bc {
class AudioSource;
class ComponentRegistry;
}  // namespace bc
class PracticeSetup;
class SongPreview;

class SongsPage : public bc::Behaviour {
 public:
  bc::Object* Page = nullptr;
  bc::Object* SongContent = nullptr;  // the song list's content; rows become its children
  // Children by name: Cover (image), Title, Info, Record (texts), Beat, Practice, TapTurns
  // (buttons).
  bc::Template SongItem;
  bc::Object* FileContent = nullptr;
  bc::Template FileItem;          // children: name, folder texts
  bc::Text* EmptyText = nullptr;  // shown while there is no song
  bc::Text* StatusText = nullptr;
  bc::Text* ThemeText = nullptr;
  bc::Text* DifficultyText = nullptr;
  bc::Object* BrowseButton = nullptr;  // hidden without zenity
  // "Tap your song": the page over this one while the player taps the turns along the music.
  bc::Object* TapPage = nullptr;
  bc::Text* TapTitle = nullptr;
  bc::Text* TapCount = nullptr;
  bc::AudioSource* PreviewMusic = nullptr;  // the carousel's preview, paused while tapping
  SongPreview* Preview = nullptr;           // the beat page
  PracticeSetup* Practice = nullptr;        // the practice page, shared with the carousel

  static constexpr const char* kNoSongs = "还没有歌曲：从下面的列表导入一首";
  static constexpr const char* kImporting = "正在导入 %s …";
  static constexpr const char* kImported = "已导入 %s";
  static constexpr const char* kRefused = "无法导入 %s：%s";
  static constexpr const char* kCannotPlay = "这首歌无法播放";
  static constexpr double kRedoSeconds = 10;
  static constexpr const char* kNoFiles = "~/Music 和 import/ 文件夹里没有音乐文件";

  static void describe(bc::Fields<SongsPage>& f);

  ~SongsPage() override;
  void onCreate() override;
  void onUpdate() override;

  void Show();
  void Close();
  void NextTheme();
  void NextDifficulty();
  void Browse();
  // Imports a file with the page's theme and difficulty (on the worker thread).
  void importFile(const std::filesystem::path& file);
  void play(const std::string& scene);
  // Lays a stored song again on the grid chosen on its beat page.
  void regrid(const std::string& scene, double period, double firstBeat);
  void openBeatPage(const std::string& scene);
  void practise(const std::string& scene);
  // Tap your song: plays it from the start; every tap (a press anywhere on the tap page, or Space)
  // is a turn at the music's time. RedoTaps goes back kRedoSeconds and drops the taps from there;
  // FinishTaps builds the stage from the taps; CancelTaps leaves the song as it was.
  void startTapping(const std::string& scene);
  void RedoTaps();
  void FinishTaps();
  void CancelTaps();
  const std::vector<double>& taps() const { return taps_; }
  bool importing() const { return job_.valid(); }

 private:
  void refreshSongs();
  void refreshFiles();
  void refreshChoices();
  void setStatus(const std::string& text);
  songs::ImportRequest requestFor(const std::filesystem::path& file) const;
  void startJob(const songs::ImportRequest& request, const std::string& title);
  const songs::SongEntry* song(const std::string& scene) const;
  // The song's own cover, read afresh (a new lay draws a new one); null when it has none.
  std::shared_ptr<const bc::Picture> cover(const std::string& scene) const;
  template <class Row>
  void fill(bc::Object* content, bc::Template& item, std::vector<bc::Object*>& rows,
            const std::vector<Row>& data);

  std::filesystem::path dataDir_, assetDir_;
  std::vector<std::string> themes_;
  std::size_t theme_ = 0;
  songs::Difficulty difficulty_ = songs::Difficulty::Normal;
  std::vector<bc::Object*> songRows_, fileRows_;
  std::vector<songs::SongEntry> songs_;
  std::vector<std::filesystem::path> files_;
  std::future<songs::ImportResult> job_;
  std::future<std::string> browse_;
  // Tapping: the song's own voice, followed by the run clock so taps get the music's time.
  std::string tapScene_;
  bc::Mixer::VoiceId tapVoice_ = bc::Mixer::kNoVoice;
  std::vector<double> taps_;
  void stopTapping();
  void tapButtonPressed();
};

void registerSongsComponents(bc::ComponentRegistry& registry);
