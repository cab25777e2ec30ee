// The English catalogue covers every text a player can see: each Chinese text of the shipped
// scenes, templates and built stages, and the texts the game composes at run time; and none of
// its translations is left in Chinese.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/lang/catalogue.h"

namespace {

namespace fs = std::filesystem;

bool hasCjk(const std::string& s) {
  // The CJK blocks and full-width forms all start with these lead bytes in UTF-8.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0xE3 || (b >= 0xE4 && b <= 0xE9) || b == 0xEF) return true;
  }
  return false;
}

void collect(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_string()) {
    if (hasCjk(j.get<std::string>())) out.insert(j.get<std::string>());
  } else if (j.is_structured()) {
    for (const auto& v : j) collect(v, out);
  }
}

std::set<std::string> shippedTexts() {
  std::set<std::string> texts;
  for (const fs::path& dir :
       {fs::path(BC_ASSET_DIR) / "scenes", fs::path(BC_ASSET_DIR) / "templates",
        fs::path(BC_GENERATED_DIR) / "stages"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      std::ifstream in(e.path());
      collect(nlohmann::json::parse(in), texts);
    }
  }
  return texts;
}

bc::Catalogue english() {
  std::string error;
  auto c = bc::Catalogue::loadPo(fs::path(BC_ASSET_DIR) / "lang" / "en.po", error);
  EXPECT_TRUE(c) << error;
  return c ? std::move(*c) : bc::Catalogue();
}

TEST(EnglishCatalogue, CoversEveryShippedText) {
  const bc::Catalogue en = english();
  const std::set<std::string> texts = shippedTexts();
  ASSERT_GT(texts.size(), 60u) << "the scenes were not found";
  ASSERT_TRUE(texts.count("开 始")) << "the built stages were not read";
  for (const std::string& t : texts) EXPECT_TRUE(en.covers(t)) << "no English for '" << t << "'";
}

TEST(EnglishCatalogue, CoversTheTextsTheGameComposes) {
  const bc::Catalogue en = english();
  // One of each kind the code builds, with numbers and names put in.
  const char* composed[] = {
      "完成度:37%",
      " 需要3/10",
      "122 BPM · 晨光草原 · 困难",
      "主题：冰海航线",
      "难度：简单",
      "正在导入 Night Drive.flac …",
      "已导入 Night Drive",
      "无法导入 x.mp3：文件是空的",
      "无法导入 a b.ogg：歌曲长 12 秒，一首歌须在 30 秒到 10 分钟之间",
      "无法导入 x.wav：采样率 4000 Hz 不在 8000 到 192000 Hz 之间",
      "无法导入 x.wav：它有 12 个声道，一首歌只能有 1 到 8 个",
      "无法导入 x.flac：文件不完整（文件头写的声音比文件里的多）",
      "无法导入 x.mp3：解码器在这个文件上崩溃了（信号 11）",
      "无法导入 x.mp3：这首歌里找不到稳定的节拍",
      "无法导入 x.mp3：没有主题“stage99”（可选：stage1, stage2）",
      "这首歌无法播放",
      "第一拍 0.250 秒",
      "第一拍 0.262 秒（已点 6 下）",
      "未玩过",
      "自己点的",
      "已点 12 下 · 0:41",
      "~/Music 和 import/ 文件夹里没有音乐文件",
      "需花费1200钻石",
      "剩余复活爱心×3",
      "获得星数：2",
      "奖励视频 5 秒",
      "新关卡将于0#1开启",
      "获得体力×2",
      "获得钻石×100",
      "购买复活爱心×1",
      "语言：中文",
      "语言：English",
      "游戏名称：节奏赛车 Beatcar\n制作团队：节拍车库工作室\n客服邮箱：support@beatcar.invalid",
      "无法连接公告服务器",
      "系统通知",
      "提前",
      "延时",
      "确 定",
      "关 闭",
      "今日已达观看上限",
      "本次花费钻石不足",
      "确定解锁该车型",
      "花费200钻石复活",
      "您已购买增强道具，本关可复活1次",
      "请先解锁本关",
      "感谢您试玩",
      "体力不足",
      "请购买体力开始游戏",
      "温馨提示",
      "场景光线充足,无须打开车灯",
      "本关增加1次复活?",
      "需花费100(5折)钻石",
      "获得一次复活机会?",
      "看完视频即可领取奖励",
      "踩准节拍转弯，一路冲向终点！",
      "跳过",
      "我",
      "静音：开",
      "静音：关",
      "减少动态效果：开",
      "减少动态效果：关",
      "已导出到：/home/player/.local/share/beatcar/saves/beatcar-save-20261224-181000.json",
      "导出失败：cannot write x",
      "无法导出：没有存档文件夹",
      "无法另存当前数据，未做更改",
      "存档无法写入，未做更改",
      "没有可导入的存档：请把 beatcar-save-*.json 放进 /tmp/saves",
      "存档无法读取：beatcar-save-1.json: not a JSON object",
      "导入存档",
      "将用 beatcar-save-20261224-181000.json 替换当前数据，当前数据会另存一份",
      "重置存档",
      "将清除全部进度，当前数据会另存一份",
      "听到咔哒声时点击（5 / 24）",
      "看到闪光时点击（0 / 24）",
      "点击次数不足 16 次，请重试",
      "+37 毫秒",
      "-12 毫秒",
      "0 毫秒",
      "点击 24 次，去掉离群 2 次，取中位数",
      "平均 0 毫秒",
      "平均 +12 毫秒（偏晚）",
      "平均 -7 毫秒（偏早）",
  };
  for (const std::string t : composed) {
    const std::string& shown = en.translate(t);
    EXPECT_NE(shown, t) << "no English for '" << t << "'";
    if (t.rfind("语言：", 0) != 0) {
      EXPECT_FALSE(hasCjk(shown)) << "'" << t << "' is shown as '" << shown << "'";
    }
  }
}

TEST(EnglishCatalogue, TranslationsAreEnglish) {
  const bc::Catalogue en = english();
  for (const std::string& t : shippedTexts()) {
    const std::string& shown = en.translate(t);
    // Only a language's own name stays in its script (the language entry's label is rewritten
    // by the code in the chosen language); "＋" and "－" become ASCII.
    if (t != "中文" && t.rfind("语言：", 0) != 0) {
      EXPECT_FALSE(hasCjk(shown)) << "'" << t << "' is shown as '" << shown << "'";
    }
  }
}

}  // namespace
